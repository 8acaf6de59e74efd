/*
 * Shows a read-only file's bytes as characters, a fixed number to a line, with a caret on one
 * byte. topLine_ and caret_ hold the state. ScrollToLine clamps the top line and syncs the scroll
 * bar. MoveCaret clamps the caret and scrolls just enough to keep it on screen. paintEvent reads
 * only the lines on screen. The scroll bar maps lines one to one, or in proportion for very long
 * files, and its signals are blocked while the view sets it so its value does not feed back.
 */
#include "ui/content/character_viewer.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "ui/content/byte_glyphs.h"

namespace corvane {
namespace {

constexpr int kMargin = 8;
// One notch of a standard wheel, in Qt's angle-delta units.
constexpr int kWheelNotch = 120;
// Files of more lines than a scroll bar can count are mapped onto this many steps.
constexpr std::int64_t kScaledBarRange = std::int64_t{1} << 30;

// value * numerator / denominator without overflow, for value <= denominator.
std::int64_t Scale(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  // Splits numerator into quotient and remainder by denominator so no product exceeds its bounds.
  // For example, Scale(3, 10, 4) = 2·3 + (2·3)/4 = 6 + 1 = 7, the floor of 30/4.
  return numerator / denominator * value + numerator % denominator * value / denominator;
}

// Courier, or the font made to its measure where it is not installed.
QFont CourierOfPixelSize(int pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"),
                    QStringLiteral("Courier")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setKerning(false);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

CharacterViewer::CharacterViewer(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(CourierOfPixelSize(13));
  const QFontMetricsF metrics(font());
  cellWidth_ = metrics.horizontalAdvance(QLatin1Char('0'));
  // The line height is the pixel size times kLineHeightPercent, rounded to the nearest pixel. The
  // baseline centres the font's height within that line.
  lineHeight_ = (font().pixelSize() * kLineHeightPercent + 50) / 100;
  baseline_ =
      static_cast<int>(std::lround((lineHeight_ - metrics.height()) / 2 + metrics.ascent()));

  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setCursor(Qt::IBeamCursor);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CharacterViewer::ScrollBarMoved);
  // Sets the bar to match the empty content before any file arrives.
  SyncScrollBar();
}

void CharacterViewer::SetContent(platform::ReadOnlyFile bytes) {
  // A new file always starts at its first line with the caret on its first byte.
  bytes_ = std::move(bytes);
  topLine_ = 0;
  caret_ = 0;
  SyncScrollBar();
  viewport()->update();
}

std::int64_t CharacterViewer::LineCount() const {
  // Rounds up, so a short last line still counts and an empty file has 0 lines.
  return (ByteCount() + kBytesPerLine - 1) / kBytesPerLine;
}

int CharacterViewer::VisibleLineCount() const {
  // At least one line, so paging and caret scrolling still move when the viewport is shorter than
  // a line.
  return std::max(1, viewport()->height() / lineHeight_);
}

std::int64_t CharacterViewer::MaxTopLine() const {
  // The top line at which the last line sits at the bottom, or 0 when everything fits.
  return std::max<std::int64_t>(0, LineCount() - VisibleLineCount());
}

QString CharacterViewer::LineText(std::int64_t line) const {
  if (line < 0 || line >= LineCount()) return {};
  std::array<std::byte, kBytesPerLine> bytes{};
  // The last line may read fewer bytes and then yields a shorter string.
  const std::size_t count = bytes_.Read(line * kBytesPerLine, bytes);
  QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
  for (std::size_t i = 0; i < count; ++i) {
    text[static_cast<qsizetype>(i)] = ByteGlyph(static_cast<std::uint8_t>(bytes[i]));
  }
  return text;
}

void CharacterViewer::ScrollToLine(std::int64_t line) {
  const std::int64_t top = std::clamp<std::int64_t>(line, 0, MaxTopLine());
  // An unchanged line skips the bar update and the repaint.
  if (top == topLine_) return;
  topLine_ = top;
  SyncScrollBar();
  viewport()->update();
}

// The scroll bar counts lines while they fit into its range; beyond that, it shows the position
// in proportion and the view keeps the exact line.
void CharacterViewer::SyncScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  // Without this block, setValue would call ScrollBarMoved, and in scaled mode that would replace
  // the exact topLine_ with a rounded one.
  const QSignalBlocker quiet(bar);
  const std::int64_t maxTop = MaxTopLine();
  if (maxTop <= INT_MAX) {
    bar->setRange(0, static_cast<int>(maxTop));
    bar->setPageStep(VisibleLineCount());
    bar->setValue(static_cast<int>(topLine_));
  } else {
    bar->setRange(0, static_cast<int>(kScaledBarRange));
    bar->setPageStep(static_cast<int>(
        std::max<std::int64_t>(1, Scale(VisibleLineCount(), kScaledBarRange, maxTop))));
    const long double share = static_cast<long double>(topLine_) / maxTop;
    bar->setValue(static_cast<int>(std::llround(share * kScaledBarRange)));
  }
  bar->setSingleStep(1);
}

void CharacterViewer::ScrollBarMoved(int value) {
  const std::int64_t maxTop = MaxTopLine();
  topLine_ = maxTop <= INT_MAX ? value : Scale(value, maxTop, kScaledBarRange);
  viewport()->update();
}

void CharacterViewer::MoveCaret(std::int64_t offset) {
  // An empty file has no byte to mark.
  if (ByteCount() == 0) return;
  caret_ = std::clamp<std::int64_t>(offset, 0, ByteCount() - 1);
  const std::int64_t caretLine = caret_ / kBytesPerLine;
  // Scrolls only when the caret's line is off screen: to the top when it is above, or so that it
  // becomes the bottom line when it is below.
  if (caretLine < topLine_) {
    ScrollToLine(caretLine);
  } else if (caretLine >= topLine_ + VisibleLineCount()) {
    ScrollToLine(caretLine - VisibleLineCount() + 1);
  }
  viewport()->update();
}

void CharacterViewer::keyPressEvent(QKeyEvent* event) {
  const std::int64_t page = std::int64_t{VisibleLineCount()} * kBytesPerLine;
  const std::int64_t lineStart = caret_ - caret_ % kBytesPerLine;
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  switch (event->key()) {
    case Qt::Key_Left:
      MoveCaret(caret_ - 1);
      break;
    case Qt::Key_Right:
      MoveCaret(caret_ + 1);
      break;
    case Qt::Key_Up:
      // Up does nothing on the first line, and Down does nothing on the last, so the caret keeps
      // its column instead of clamping to the file's ends.
      if (caret_ >= kBytesPerLine) MoveCaret(caret_ - kBytesPerLine);
      break;
    case Qt::Key_Down:
      if (lineStart + kBytesPerLine < ByteCount()) MoveCaret(caret_ + kBytesPerLine);
      break;
    case Qt::Key_PageUp:
      ScrollToLine(topLine_ - VisibleLineCount());
      // Near the start, PageUp lands on the same column of the first line.
      MoveCaret(caret_ >= page ? caret_ - page : caret_ % kBytesPerLine);
      break;
    case Qt::Key_PageDown:
      ScrollToLine(topLine_ + VisibleLineCount());
      MoveCaret(caret_ + page);
      break;
    case Qt::Key_Home:
      MoveCaret(control ? 0 : lineStart);
      break;
    case Qt::Key_End:
      // On a short last line, lineStart plus a line's width passes the end, and MoveCaret clamps
      // it to the last byte.
      MoveCaret(control ? ByteCount() - 1 : lineStart + kBytesPerLine - 1);
      break;
    default:
      // Nothing typed changes the content; the key goes on to the window (Escape, Tab, ...).
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void CharacterViewer::wheelEvent(QWheelEvent* event) {
  // High-resolution wheels send fractions of a notch; the remainder keeps them, sign included,
  // until a whole notch adds up. Turning away from the user scrolls up.
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / kWheelNotch;
  wheelRemainder_ %= kWheelNotch;
  if (notches != 0) {
    ScrollToLine(topLine_ - std::int64_t{notches} * QApplication::wheelScrollLines());
  }
  event->accept();
}

void CharacterViewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || ByteCount() == 0) return;
  const QPointF at = event->position();
  const std::int64_t line = topLine_ + static_cast<std::int64_t>(at.y()) / lineHeight_;
  const int column =
      std::clamp(static_cast<int>((at.x() - kMargin) / cellWidth_), 0, kBytesPerLine - 1);
  MoveCaret(std::min(line * kBytesPerLine + column, ByteCount() - 1));
}

void CharacterViewer::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Repaints so the caret switches between its active and inactive colours.
  viewport()->update();
}

void CharacterViewer::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void CharacterViewer::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A taller viewport lowers the maximum top line, so the top line is pulled back before the bar
  // is synced.
  topLine_ = std::min(topLine_, MaxTopLine());
  SyncScrollBar();
}

QRectF CharacterViewer::CellRect(int column, int top) const {
  return {kMargin + column * cellWidth_, static_cast<qreal>(top), cellWidth_,
          static_cast<qreal>(lineHeight_)};
}

void CharacterViewer::PaintLine(QPainter& painter, std::int64_t line, const std::byte* bytes,
                                int count, int top) const {
  // The pen is restored after the caret cell, so later cells draw in the normal text colour.
  const bool caretHere = caret_ / kBytesPerLine == line;
  for (int column = 0; column < count; ++column) {
    const QRectF cell = CellRect(column, top);
    const QChar glyph = ByteGlyph(static_cast<std::uint8_t>(bytes[column]));
    if (caretHere && caret_ % kBytesPerLine == column) {
      // The caret stays marked while the viewer does not have the focus, in a quieter colour.
      const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
      painter.fillRect(cell, palette().color(group, QPalette::Highlight));
      painter.setPen(palette().color(group, QPalette::HighlightedText));
      painter.drawText(QPointF(cell.left(), top + baseline_), QString(glyph));
      painter.setPen(palette().color(QPalette::Text));
    } else {
      painter.drawText(QPointF(cell.left(), top + baseline_), QString(glyph));
    }
  }
}

void CharacterViewer::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  if (ByteCount() == 0) return;
  painter.setPen(palette().color(QPalette::Text));

  // The whole lines on screen and the one cut off at the bottom, in one read.
  const std::int64_t lines =
      std::min<std::int64_t>(viewport()->height() / lineHeight_ + 1, LineCount() - topLine_);
  std::vector<std::byte> window(static_cast<std::size_t>(lines * kBytesPerLine));
  const std::size_t read = bytes_.Read(topLine_ * kBytesPerLine, window);
  for (std::int64_t i = 0; i < lines; ++i) {
    const std::int64_t start = i * kBytesPerLine;
    // The read can return fewer bytes than asked for at the end of the file. Drawing stops there,
    // and the last line may be short.
    if (start >= static_cast<std::int64_t>(read)) break;
    const std::int64_t left = static_cast<std::int64_t>(read) - start;
    const int count = static_cast<int>(std::min<std::int64_t>(kBytesPerLine, left));
    PaintLine(painter, topLine_ + i, window.data() + start, count,
              static_cast<int>(i) * lineHeight_);
  }
}

}  // namespace corvane
