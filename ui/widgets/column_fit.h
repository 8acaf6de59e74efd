#pragma once

#include <span>

class QHeaderView;
class QAbstractScrollArea;

namespace corvane {

// The width that lets the first column take what the others leave, keeping a scroll bar's
// width free whether or not a scroll bar shows.
int FirstColumnWidth(int clientWidth, std::span<const int> otherColumnWidths, int scrollBarWidth);

// Applies the rule to a list: its area inside the frame, its header's other sections.
void FitFirstColumn(const QAbstractScrollArea& list, QHeaderView& header, int scrollBarWidth);

}  // namespace corvane
