/*
 * Builds a collapsible command bar. GroupBar stacks groups above a stretch. Each group places its
 * caption band and item rows at fixed heights, and a left click on the band toggles the group. An
 * item runs its action on a left click that starts and ends inside it, or on Space, Return or
 * Enter. A group's open state decides the chevron, whether its other children are visible, and its
 * fixed height.
 */
#include "ui/widgets/group_bar.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace corvane {
namespace {

constexpr int kTextIndent = 8;
constexpr int kImageSide = 16;
// Text starts 8 pixels in; beside an image it starts after the 16-pixel image and a 6-pixel gap,
// at 30.
constexpr int kCaptionWithImageIndent = kTextIndent + kImageSide + 6;
const QColor kGroupBody(250, 252, 255);
const QColor kCaptionTop(255, 255, 255);
const QColor kCaptionBottom(214, 228, 247);

QFont CaptionFont(const QFont& base) {
  QFont font(base);
  font.setFamily(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

}  // namespace

// The band at the top of a group; a click on it opens or closes the group.
class GroupBarCaption : public QWidget {
 public:
  GroupBarCaption(const QString& text, GroupBarGroup& group)
      : QWidget(&group), text_(text), group_(group) {
    setCursor(Qt::PointingHandCursor);
  }
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, kCaptionTop);
    gradient.setColorAt(1, kCaptionBottom);
    painter.fillRect(rect(), gradient);

    painter.setFont(CaptionFont(font()));
    painter.setPen(palette().color(QPalette::Highlight));
    // The right 24 pixels are kept clear of text for the chevron, which is centred 14 pixels from
    // the right edge.
    const QRect textArea = rect().adjusted(kTextIndent, 0, -24, 0);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text_);
    DrawChevron(painter);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left release inside the band toggles; SetOpen then repaints the band.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      group_.Toggle();
    }
  }

 private:
  // Two stacked arrowheads: up when the group can be closed, down when it can be opened.
  void DrawChevron(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() - 14, height() / 2.0);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.6, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Y grows downward, so -1 puts the tips above the bases: up while open, down while closed.
    const double direction = group_.IsOpen() ? -1.0 : 1.0;
    for (const double offset : {-2.5, 2.5}) {
      // On the 24-pixel band, centre y is 12. While open, the first arrow has its tip at 7 and its
      // base at 12, and the second has its tip at 12 and its base at 17.
      const double tipY = centre.y() + offset + direction * 2.5;
      const double baseY = centre.y() + offset - direction * 2.5;
      QPainterPath arrow;
      arrow.moveTo(centre.x() - 4, baseY);
      arrow.lineTo(centre.x(), tipY);
      arrow.lineTo(centre.x() + 4, baseY);
      painter.drawPath(arrow);
    }
  }

  QString text_;
  GroupBarGroup& group_;
};

GroupBarItem::GroupBarItem(const QString& caption, Style style, const QIcon& image,
                           const QString& hint, QWidget* parent)
    : QWidget(parent), caption_(caption), style_(style), image_(image) {
  setToolTip(hint);
  setAttribute(Qt::WA_Hover);
  UpdateCursor();
}

void GroupBarItem::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void GroupBarItem::SetImage(const QIcon& image) {
  image_ = image;
  update();
}

void GroupBarItem::OnClick(std::function<void()> action) {
  action_ = std::move(action);
  // Tab reaches it; a click leaves the focus where it was, as on a link.
  setFocusPolicy(action_ ? Qt::TabFocus : Qt::NoFocus);
  // The cursor, focus policy and highlight all hang on whether an action exists, and an empty
  // function makes the item a plain label again.
  UpdateCursor();
  update();
}

void GroupBarItem::UpdateCursor() {
  setCursor(Reacts() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GroupBarItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  int textLeft = kTextIndent;
  if (!image_.isNull()) {
    const QRect imageRect(kTextIndent, (height() - kImageSide) / 2, kImageSide, kImageSide);
    image_.paint(&painter, imageRect, Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
    textLeft = kCaptionWithImageIndent;
  }
  // An image-only row stops here, so it never draws the focus frame either.
  if (caption_.isEmpty()) return;

  QFont captionFont = font();
  captionFont.setBold(style_ == Style::Bold);
  // The underline and highlight colour show on hover or focus, but only on an item that reacts, so
  // labels stay plain.
  const bool highlighted = Reacts() && (hovered_ || hasFocus());
  captionFont.setUnderline(highlighted);
  painter.setFont(captionFont);
  QColor colour =
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
  if (highlighted) colour = palette().color(QPalette::Highlight);
  painter.setPen(colour);
  const QRect textArea = rect().adjusted(textLeft, 0, -2, 0);
  painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(caption_, Qt::ElideRight, textArea.width()));
  if (hasFocus()) {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(2, 1, -2, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }
}

void GroupBarItem::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (Reacts()) action_();
    // These keys are accepted even on an item that doesn't react, so they never go on to the
    // parent.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void GroupBarItem::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void GroupBarItem::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void GroupBarItem::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void GroupBarItem::leaveEvent(QEvent* event) {
  hovered_ = false;
  // Leaving also drops a pending press, so the release that follows is not taken as a click.
  pressed_ = false;
  update();
  QWidget::leaveEvent(event);
}

void GroupBarItem::mousePressEvent(QMouseEvent* event) {
  // A press counts only as the left button on a reacting item. The event is accepted either way,
  // so the release comes back here too.
  pressed_ = Reacts() && event->button() == Qt::LeftButton;
  event->accept();
}

void GroupBarItem::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  // Re-checked at release: the action may have been taken away or the item disabled meanwhile.
  if (click && Reacts()) action_();
}

void GroupBarItem::changeEvent(QEvent* event) {
  // Enabling or disabling changes Reacts(), so the pending press, cursor and highlight are brought
  // in line with it.
  if (event->type() == QEvent::EnabledChange) {
    pressed_ = false;
    UpdateCursor();
    update();
  }
  QWidget::changeEvent(event);
}

GroupBarGroup::GroupBarGroup(const QString& caption, int openedHeight, bool showDivider,
                             QWidget* parent)
    : QWidget(parent),
      caption_(new GroupBarCaption(caption, *this)),
      openedHeight_(openedHeight),
      showDivider_(showDivider) {
  setFixedHeight(openedHeight_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString GroupBarGroup::Caption() const { return caption_->Text(); }

QWidget* GroupBarGroup::CaptionBand() const { return caption_; }

GroupBarItem* GroupBarGroup::AddItem(const QString& caption, GroupBarItem::Style style,
                                     const QIcon& image, const QString& hint) {
  auto* item = new GroupBarItem(caption, style, image, hint, this);
  items_.push_back(item);
  // Each new item takes the next 20-pixel row under the 24-pixel band, so item 2 spans y 64 to 83.
  // Its width is redone in resizeEvent.
  item->setGeometry(ItemRect(ItemCount() - 1));
  // An item added to a closed group starts hidden, as SetOpen would have left it.
  item->setVisible(open_);
  return item;
}

QRect GroupBarGroup::ItemRect(int index) const {
  return {0, kCaptionHeight + index * kItemHeight, width(), kItemHeight};
}

void GroupBarGroup::SetOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  // Hidden rather than clipped, so that nothing on a closed group can take the focus.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // All direct children but the band are switched, so controls placed on the group by hand
    // follow its items.
    if (child != caption_) child->setVisible(open_);
  }
  // A closed group shrinks to its band. An open one returns to the height its creator gave, not
  // one worked out from its rows.
  setFixedHeight(open_ ? openedHeight_ : kCaptionHeight);
  caption_->update();
}

void GroupBarGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kGroupBody);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (showDivider_ && open_) {
    painter.drawLine(0, kCaptionHeight, width() - 1, kCaptionHeight);
  }
}

void GroupBarGroup::resizeEvent(QResizeEvent*) {
  caption_->setGeometry(0, 0, width(), kCaptionHeight);
  for (int index = 0; index < ItemCount(); ++index) {
    items_[static_cast<std::size_t>(index)]->setGeometry(ItemRect(index));
  }
}

GroupBar::GroupBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // Margins and spacing alike are a border's width, so groups lie 4 pixels from the edges and from
  // each other.
  layout->setContentsMargins(kGroupBorder, kGroupBorder, kGroupBorder, kGroupBorder);
  layout->setSpacing(kGroupBorder);
  // The stretch keeps the groups at the top, and it stays last because AddGroup inserts before it.
  layout->addStretch(1);
}

GroupBarGroup* GroupBar::AddGroup(const QString& caption, int openedHeight, bool showDivider) {
  auto* group = new GroupBarGroup(caption, openedHeight, showDivider, this);
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Index count()-1 puts the new group below the others and just above the stretch.
  column->insertWidget(column->count() - 1, group);
  return group;
}

void GroupBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, palette().color(QPalette::Button));
  gradient.setColorAt(1, palette().color(QPalette::Dark));
  painter.fillRect(rect(), gradient);
}

}  // namespace corvane
