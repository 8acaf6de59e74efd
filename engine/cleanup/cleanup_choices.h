#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace corvane {

// What the user changed in one group of a clean-up's plan.
struct GroupChoices {
  std::optional<std::size_t> kept;        // the copy chosen to stay in place of the rule's
  bool groupSpared = false;               // the whole group unticked: nothing in it goes
  std::vector<std::size_t> sparedCopies;  // copies unticked one by one, ascending

  // Whether the copy at `location` is left alone by the user's word.
  bool Spares(std::size_t location) const;
  bool IsEmpty() const { return !kept && !groupSpared && sparedCopies.empty(); }
};

// The user's changes to a clean-up's plan: the copies chosen to stay, the copies and groups
// unticked. A group is known by its place in the index and a copy by its place in its group; both
// hold while the index does not change, so the choices outlast any change of rule, action or
// protected folders and are applied afresh to each plan. A group is found by hashing, so a plan
// of any size asks at no cost per copy.
class CleanupChoices {
 public:
  // The group's choices; nothing when the user made none.
  const GroupChoices* Of(std::size_t group) const;

  // The copy at `location` stays in place of the one the rule names.
  void Keep(std::size_t group, std::size_t location);
  // Ticks or unticks one copy of a group of `locationCount` copies. Ticking one copy of a group
  // unticked whole leaves its other copies unticked.
  void SetCopyGoing(std::size_t group, std::size_t location, std::size_t locationCount, bool going);
  // Unticks the whole group, or ticks it again with every copy in it.
  void SetGroupGoing(std::size_t group, bool going);

 private:
  void ForgetIfEmpty(std::size_t group);

  std::unordered_map<std::size_t, GroupChoices> groups_;
};

}  // namespace corvane
