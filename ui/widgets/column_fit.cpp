/*
 * Sizes a list's first column to the width left inside its frame once the other header sections
 * and one scroll bar's width are taken off.
 */
#include "ui/widgets/column_fit.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <numeric>
#include <vector>

namespace corvane {

int FirstColumnWidth(int clientWidth, std::span<const int> otherColumnWidths, int scrollBarWidth) {
  const int others = std::accumulate(otherColumnWidths.begin(), otherColumnWidths.end(), 0);
  // For example, a 500-pixel area with other columns of 80 and 120 and a 17-pixel scroll bar gives
  // 283.
  return clientWidth - others - scrollBarWidth;
}

void FitFirstColumn(const QAbstractScrollArea& list, QHeaderView& header, int scrollBarWidth) {
  if (header.count() == 0) return;
  std::vector<int> others;
  for (int column = 1; column < header.count(); ++column) {
    others.push_back(header.sectionSize(column));
  }
  header.resizeSection(0, FirstColumnWidth(list.contentsRect().width(), others, scrollBarWidth));
}

}  // namespace corvane
