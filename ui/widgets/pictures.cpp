/*
 * Renders SVG pictures from the embedded resources into transparent pixmaps and builds icons from
 * them. A picture icon holds renders at device ratios 1 and 2, and the application icon holds
 * seven square sizes. Each item picture is a 16 by 16 picture icon. Every render first makes sure
 * the resource table is registered, once per process.
 */
#include "ui/widgets/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures live in a static library, whose resource table nothing else would pull in.
static void LoadPictureResources() {
  // The static's initialiser runs Q_INIT_RESOURCE on the first call only, and later calls find it
  // already done.
  static const bool loaded = [] {
    Q_INIT_RESOURCE(corvane);
    return true;
  }();
  (void)loaded;
}

namespace corvane {

QPixmap RenderPicture(const QString& name, const QSize& size, qreal devicePixelRatio) {
  LoadPictureResources();
  QSvgRenderer renderer(QStringLiteral(":/pictures/") + name);
  // The pixmap is sized in device pixels. A 16 by 16 picture at ratio 2 is 32 by 32, and setting
  // the ratio afterwards makes it paint as 16 by 16 again.
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.fill(Qt::transparent);
  // A missing or unreadable file gives a fully transparent pixmap of the requested size rather
  // than an error.
  if (renderer.isValid()) {
    QPainter painter(&pixmap);
    renderer.render(&painter);
  }
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon PictureIcon(const QString& name, const QSize& size) {
  QIcon icon;
  icon.addPixmap(RenderPicture(name, size, 1.0));
  icon.addPixmap(RenderPicture(name, size, 2.0));
  return icon;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(RenderPicture(QStringLiteral("corvane.svg"), QSize(side, side)));
  }
  return icon;
}

QIcon ItemIcon(ItemPicture picture) {
  const QSize size(16, 16);
  switch (picture) {
    case ItemPicture::Exit:
      return PictureIcon(QStringLiteral("exit.svg"), size);
    case ItemPicture::StartScanning:
      return PictureIcon(QStringLiteral("start.svg"), size);
    case ItemPicture::StopScanning:
      return PictureIcon(QStringLiteral("stop.svg"), size);
    case ItemPicture::Drive:
      return PictureIcon(QStringLiteral("drive.svg"), size);
    case ItemPicture::AddFolder:
      return PictureIcon(QStringLiteral("add_folder.svg"), size);
    case ItemPicture::Information:
      return PictureIcon(QStringLiteral("info.svg"), size);
    case ItemPicture::Warning:
      return PictureIcon(QStringLiteral("warning.svg"), size);
    case ItemPicture::SaveList:
      return PictureIcon(QStringLiteral("save_list.svg"), size);
    case ItemPicture::ForgetPrints:
      return PictureIcon(QStringLiteral("delete.svg"), size);
  }
  // Reached only for a value outside the enumeration, which gets an empty icon.
  return {};
}

}  // namespace corvane
