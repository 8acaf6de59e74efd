/*
 * Sets two tooltip timings for the whole application. A proxy style supplies the delay before the
 * first hint, and an application event filter shows each hint itself with a display time. The
 * filter's object name marks the timings as installed, so a second call changes nothing.
 */
#include "ui/window/hint_timing.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace corvane {
namespace {

// The delay before the first hint is a style hint in Qt.
class HintDelayStyle : public QProxyStyle {
 public:
  HintDelayStyle(const QString& baseStyle, int pauseMs)
      : QProxyStyle(baseStyle), pauseMs_(pauseMs) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Every other hint is passed on, so the base style's look is kept.
    if (hint == SH_ToolTip_WakeUpDelay) return pauseMs_;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  int pauseMs_;
};

// Shows each widget's hint itself, so that it can say how long the hint stays up.
class HintDurationFilter : public QObject {
 public:
  HintDurationFilter(int hidePauseMs, QObject* parent)
      : QObject(parent), hidePauseMs_(hidePauseMs) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Returning false for an empty tooltip leaves Qt's own handling of the event.
    if (widget->toolTip().isEmpty()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // Passing the widget's rect hides the hint once the pointer leaves the widget, and
    // hidePauseMs_ is the display time.
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, widget->rect(), hidePauseMs_);
    // Returning true stops Qt from showing its own hint as well.
    return true;
  }

 private:
  int hidePauseMs_;
};

const QString kInstalledName = QStringLiteral("corvane-hint-timing");

}  // namespace

void ApplyHintTiming(QApplication& application, const HintTiming& timing) {
  // Looks for a direct child of the application with the filter's name, so repeated calls add no
  // second filter or style.
  if (application.findChild<QObject*>(kInstalledName, Qt::FindDirectChildrenOnly) != nullptr)
    return;
  auto* filter = new HintDurationFilter(timing.hidePauseMs, &application);
  filter->setObjectName(kInstalledName);
  application.installEventFilter(filter);
  // The current style's name is given to the proxy, so only the delay changes. QApplication takes
  // ownership of the new style.
  QApplication::setStyle(new HintDelayStyle(QApplication::style()->name(), timing.pauseMs));
}

}  // namespace corvane
