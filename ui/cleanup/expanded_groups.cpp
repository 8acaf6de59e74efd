/*
 * Keeps the open or closed state of a ticked preview's top rows across a refill, keyed by each
 * row's GroupAt value rather than its row number. Take reads the view before the model changes,
 * and Restore reopens rows in the refilled model, calling expandAll when every row is to open.
 */
#include "ui/cleanup/expanded_groups.h"

#include <QTreeView>
#include <vector>

#include "ui/cleanup/ticked_preview_model.h"

namespace corvane {

void ExpandedGroups::Take(const QTreeView& view, const TickedPreviewModel& model) {
  const int rows = model.rowCount();
  if (rows == 0) return;
  expanded_.clear();
  expanded_.reserve(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    expanded_[model.GroupAt(row)] = view.isExpanded(model.index(row, 0));
  }
}

void ExpandedGroups::Restore(QTreeView& view, const TickedPreviewModel& model,
                             int openedGroups) const {
  const int rows = model.rowCount();
  // Example: with 5 rows and openedGroups 10, groups missing from the map open; with 12 rows they
  // stay closed.
  const bool openNew = rows <= openedGroups;
  if (expanded_.empty()) {
    // Opened at once: the view lays out its rows once, not once for each.
    if (openNew) view.expandAll();
    return;
  }
  std::vector<int> opened;
  for (int row = 0; row < rows; ++row) {
    const auto known = expanded_.find(model.GroupAt(row));
    if (known != expanded_.end() ? known->second : openNew) opened.push_back(row);
  }
  if (static_cast<int>(opened.size()) == rows) {
    view.expandAll();
    return;
  }
  for (const int row : opened) view.setExpanded(model.index(row, 0), true);
}

}  // namespace corvane
