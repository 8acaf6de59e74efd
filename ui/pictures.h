#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace corvane {

// Our own pictures, drawn as SVG in resources/pictures and rendered at the size asked for.
QPixmap RenderPicture(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);
// A picture at one logical size, sharp on screens of ratio 1 and 2.
QIcon PictureIcon(const QString& name, const QSize& size);
// The application icon, two overlapping blank pages, at the sizes desktops ask for.
QIcon ApplicationIcon();

// The command bar's item images, 16 by 16, by their index in the window's image list. An index
// without a picture gives a null icon.
class ItemImageList {
 public:
  static constexpr int kExit = 3;
  static constexpr int kStartScanning = 5;
  static constexpr int kStopScanning = 10;
  static constexpr int kDrive = 11;
  static constexpr int kInformation = 12;
  static constexpr int kImageCount = 14;

  QIcon Image(int index) const;
};

}  // namespace corvane
