#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QToolButton;
class QWidget;

namespace corvane {

inline constexpr QSize kStripButtonSize(125, 25);
inline constexpr QPoint kStripButtonPlace(4, 2);
inline constexpr QSize kViewButtonSize(60, 25);

// A flat button with a picture on one of the strips under the lists.
QToolButton* MakeStripButton(const QString& caption, const QString& picture, const QString& hint,
                             QWidget* strip);
// One side of the view switch: a flat button that stays down while its view is shown.
QToolButton* MakeViewButton(const QString& caption, const QString& hint, int left, QWidget* strip);

}  // namespace corvane
