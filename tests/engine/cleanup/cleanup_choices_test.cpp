// The user's changes to a clean-up's plan, as the preview keeps them between plans.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/cleanup/cleanup_choices.h"

namespace corvane::testing {
namespace {

std::vector<bool> SparedCopies(const CleanupChoices& choices, std::size_t group,
                               std::size_t count) {
  std::vector<bool> spared;
  const GroupChoices* found = choices.Of(group);
  for (std::size_t i = 0; i < count; ++i) spared.push_back(found != nullptr && found->Spares(i));
  return spared;
}

// A whole group unticked spares every copy, also the one the rule keeps now and may let go under
// another rule; ticking one copy back leaves all the others spared.
TEST(CleanupChoices, TickingOneCopyOfAnUntickedGroupLeavesTheOthersUnticked) {
  CleanupChoices choices;
  choices.SetGroupGoing(7, false);
  EXPECT_EQ(SparedCopies(choices, 7, 4), (std::vector<bool>{true, true, true, true}));
  choices.SetCopyGoing(7, 2, 4, true);
  EXPECT_EQ(SparedCopies(choices, 7, 4), (std::vector<bool>{true, true, false, true}));
  choices.SetCopyGoing(7, 0, 4, true);
  EXPECT_EQ(SparedCopies(choices, 7, 4), (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(SparedCopies(choices, 8, 4), (std::vector<bool>(4, false)));
}

// Choices taken back leave nothing behind; a copy kept stays chosen through any tick.
TEST(CleanupChoices, ChoicesTakenBackLeaveNothing) {
  CleanupChoices choices;
  choices.SetCopyGoing(3, 1, 3, false);
  choices.SetCopyGoing(3, 1, 3, false);
  choices.SetCopyGoing(3, 1, 3, true);
  EXPECT_EQ(choices.Of(3), nullptr);
  choices.SetGroupGoing(3, false);
  choices.SetGroupGoing(3, true);
  EXPECT_EQ(choices.Of(3), nullptr);

  choices.Keep(3, 2);
  choices.SetGroupGoing(3, false);
  choices.SetGroupGoing(3, true);
  ASSERT_NE(choices.Of(3), nullptr);
  EXPECT_EQ(choices.Of(3)->kept, 2u);
  EXPECT_EQ(SparedCopies(choices, 3, 3), (std::vector<bool>(3, false)));
}

}  // namespace
}  // namespace corvane::testing
