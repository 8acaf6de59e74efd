#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>

#include "engine/platform/read_only_file.h"

namespace corvane {

// A read-only view of a file's bytes as characters, 64 to a line, with a caret, a vertical
// scroll bar, the keyboard and the wheel. Only the lines on screen are read from the file, so a
// file of any size shows at once and the memory used stays the same.
class CharacterViewer : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kBytesPerLine = 64;
  static constexpr int kLineHeightPercent = 130;

  explicit CharacterViewer(QWidget* parent = nullptr);

  // Shows the file from its first line, the caret on its first byte.
  void SetContent(platform::ReadOnlyFile bytes);

  std::int64_t ByteCount() const { return bytes_.Size(); }
  std::int64_t LineCount() const;
  std::int64_t TopLine() const { return topLine_; }
  // The caret's byte, or -1 while there is no byte.
  std::int64_t CaretOffset() const { return ByteCount() > 0 ? caret_ : -1; }
  // Lines that fit wholly on the screen.
  int VisibleLineCount() const;
  int LineHeight() const { return lineHeight_; }
  // The characters a line shows.
  QString LineText(std::int64_t line) const;
  // Scrolls so that a line is the first on screen, as far as the end of the file allows.
  void ScrollToLine(std::int64_t line);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::int64_t MaxTopLine() const;
  void SyncScrollBar();
  void ScrollBarMoved(int value);
  void MoveCaret(std::int64_t offset);
  void PaintLine(QPainter& painter, std::int64_t line, const std::byte* bytes, int count,
                 int top) const;
  QRectF CellRect(int column, int top) const;

  platform::ReadOnlyFile bytes_;
  std::int64_t topLine_ = 0;
  std::int64_t caret_ = 0;
  int wheelRemainder_ = 0;
  qreal cellWidth_ = 0;
  int lineHeight_ = 0;
  int baseline_ = 0;
};

}  // namespace corvane
