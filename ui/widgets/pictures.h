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

// The command bar's item pictures.
enum class ItemPicture {
  Exit,
  StartScanning,
  StopScanning,
  Drive,
  AddFolder,
  Information,
  Warning,
  SaveList,
  ForgetPrints
};

// An item picture, 16 by 16.
QIcon ItemIcon(ItemPicture picture);

}  // namespace corvane
