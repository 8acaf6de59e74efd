/*
 * Keeps a sorted order's two index vectors consistent when an item leaves.
 */
#include "ui/widgets/row_order.h"

namespace corvane {

void RowOrder::RemoveItem(int item) {
  if (!IsSorted() || item < 0 || item >= Size()) return;
  items_.erase(items_.begin() + RowOf(item));
  for (int& other : items_) {
    // For example, removing item 2 from rows [3,2,0,1] leaves [3,0,1], which is renumbered to
    // [2,0,1].
    if (other > item) --other;
  }
  IndexRows();
}

void RowOrder::IndexRows() {
  rows_.resize(items_.size());
  for (std::size_t row = 0; row < items_.size(); ++row) {
    rows_[static_cast<std::size_t>(items_[row])] = static_cast<int>(row);
  }
}

}  // namespace corvane
