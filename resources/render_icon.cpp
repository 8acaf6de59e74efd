// Renders the program's SVG icon as a square PNG of the given size, for the icon theme's fixed
// sizes that software centres and older desktops look up.
//
//   render_icon SVG SIZE PNG

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("Usage: render_icon SVG SIZE PNG\n", stderr);
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  bool sizeValid = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&sizeValid);
  if (!svg.isValid() || !sizeValid || size <= 0) {
    std::fprintf(stderr, "render_icon: cannot render %s at %s\n", argv[1], argv[2]);
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter);
  }
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "render_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
