#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace corvane {

// One row of a group: an image, a caption, a hint, and an optional click action. A row without
// an action is a heading, a label or a spacer and does not react to the mouse. A row with one is
// reached with Tab, shows that it has the focus, and runs its action on Space or Return.
class GroupBarItem : public QWidget {
  Q_OBJECT
 public:
  enum class Style { Regular, Bold };

  GroupBarItem(const QString& caption, Style style, const QIcon& image, const QString& hint,
               QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  void SetImage(const QIcon& image);
  Style CaptionStyle() const { return style_; }
  void OnClick(std::function<void()> action);
  bool HasAction() const { return static_cast<bool>(action_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool Reacts() const { return HasAction() && isEnabled(); }
  void UpdateCursor();

  QString caption_;
  Style style_;
  QIcon image_;
  std::function<void()> action_;
  bool hovered_ = false;
  bool pressed_ = false;
};

class GroupBarCaption;

// A collapsible group: a bold caption band that opens and closes it, then its rows. Other
// controls may lie on a group at fixed places, as on a form.
class GroupBarGroup : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCaptionHeight = 24;
  static constexpr int kItemHeight = 20;

  GroupBarGroup(const QString& caption, int openedHeight, bool showDivider,
                QWidget* parent = nullptr);

  QString Caption() const;
  GroupBarItem* AddItem(const QString& caption = {},
                        GroupBarItem::Style style = GroupBarItem::Style::Regular,
                        const QIcon& image = {}, const QString& hint = {});
  GroupBarItem* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  QRect ItemRect(int index) const;

  bool IsOpen() const { return open_; }
  void SetOpen(bool open);
  void Toggle() { SetOpen(!open_); }
  QWidget* CaptionBand() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  GroupBarCaption* caption_;
  std::vector<GroupBarItem*> items_;
  int openedHeight_;
  bool showDivider_;
  bool open_ = true;
};

// The command bar: groups stacked from the top on a gradient, a border's width apart.
class GroupBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kGroupBorder = 4;

  explicit GroupBar(QWidget* parent = nullptr);

  GroupBarGroup* AddGroup(const QString& caption, int openedHeight, bool showDivider);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
