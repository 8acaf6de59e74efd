/*
 * Records the user's changes to a clean-up plan in a map from group index to GroupChoices that
 * holds only groups with some change. Keep, SetCopyGoing and SetGroupGoing each write a group's
 * entry, and the last two drop it again once it holds nothing; Of and Spares read the choices back
 * when a plan is applied.
 */
#include "engine/cleanup/cleanup_choices.h"

#include <algorithm>

namespace corvane {

bool GroupChoices::Spares(std::size_t location) const {
  return groupSpared || std::binary_search(sparedCopies.begin(), sparedCopies.end(), location);
}

const GroupChoices* CleanupChoices::Of(std::size_t group) const {
  const auto found = groups_.find(group);
  return found == groups_.end() ? nullptr : &found->second;
}

void CleanupChoices::Keep(std::size_t group, std::size_t location) {
  groups_[group].kept = location;
}

void CleanupChoices::SetCopyGoing(std::size_t group, std::size_t location,
                                  std::size_t locationCount, bool going) {
  GroupChoices& choices = groups_[group];
  std::vector<std::size_t>& spared = choices.sparedCopies;
  // This turns a whole-group untick into per-copy unticks: with 4 copies and copy 2 ticked, spared
  // becomes {0,1,3}. It is built in ascending order so the binary searches below and in Spares
  // hold.
  if (going && choices.groupSpared) {
    // The others stay unticked, whatever the rule keeps next.
    choices.groupSpared = false;
    spared.clear();
    for (std::size_t i = 0; i < locationCount; ++i) {
      if (i != location) spared.push_back(i);
    }
  }
  const auto place = std::lower_bound(spared.begin(), spared.end(), location);
  const bool listed = place != spared.end() && *place == location;
  if (going && listed) spared.erase(place);
  if (!going && !listed) spared.insert(place, location);
  ForgetIfEmpty(group);
}

void CleanupChoices::SetGroupGoing(std::size_t group, bool going) {
  GroupChoices& choices = groups_[group];
  choices.groupSpared = !going;
  choices.sparedCopies.clear();
  ForgetIfEmpty(group);
}

void CleanupChoices::ForgetIfEmpty(std::size_t group) {
  const auto found = groups_.find(group);
  if (found != groups_.end() && found->second.IsEmpty()) groups_.erase(found);
}

}  // namespace corvane
