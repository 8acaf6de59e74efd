#pragma once

#include <cstddef>
#include <unordered_map>

class QTreeView;

namespace corvane {

class TickedPreviewModel;

// Which groups of a preview the user had open, kept across a new plan (another rule, other
// protected folders, ties first) so that the tree does not close on each change. A group is known
// by its place among the model's groups.
class ExpandedGroups {
 public:
  // Takes what the view shows now; a view with no rows leaves the last taken as it was.
  void Take(const QTreeView& view, const TickedPreviewModel& model);
  // Opens the rows of the groups that were open; a group not seen before opens when the preview
  // has no more than `openedGroups` rows.
  void Restore(QTreeView& view, const TickedPreviewModel& model, int openedGroups) const;

 private:
  std::unordered_map<std::size_t, bool> expanded_;
};

}  // namespace corvane
