#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace corvane {

// Which item each row of a list shows: the items in the order they were found until the list is
// sorted, then a permutation of them. Items and rows are counted from 0.
class RowOrder {
 public:
  // Back to the found order.
  void Reset() {
    items_.clear();
    rows_.clear();
  }
  bool IsSorted() const { return !items_.empty(); }

  // Orders `count` items by `less`; equal items keep their found order, in either direction.
  template <typename Less>
  void Sort(int count, Less less, bool descending) {
    items_.resize(static_cast<std::size_t>(count));
    std::iota(items_.begin(), items_.end(), 0);
    if (descending) {
      std::stable_sort(items_.begin(), items_.end(), [&](int a, int b) { return less(b, a); });
    } else {
      std::stable_sort(items_.begin(), items_.end(), less);
    }
    IndexRows();
  }

  int ItemAt(int row) const {
    return IsSorted() && row >= 0 && row < Size() ? items_[static_cast<std::size_t>(row)] : row;
  }
  int RowOf(int item) const {
    return IsSorted() && item >= 0 && item < Size() ? rows_[static_cast<std::size_t>(item)] : item;
  }

  // The item has left the list: the rows behind its row move up by one, and the items found
  // after it are counted down by one, as the list they come from does.
  void RemoveItem(int item);

 private:
  int Size() const { return static_cast<int>(items_.size()); }
  void IndexRows();

  std::vector<int> items_;  // by row
  std::vector<int> rows_;   // by item
};

}  // namespace corvane
