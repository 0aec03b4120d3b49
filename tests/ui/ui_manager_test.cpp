// The game screen's controller on the saved progress: the coin total it adds to.
#include "ui/ui_manager.h"

#include "game/game_manager.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace crewgun {
namespace {

TEST(UiManagerCoins, AnAmountIsAddedToTheStoredTotalWhichSaturatesAtTheIntegerBounds) {
  struct Case {
    int stored, added, total;
  };
  for (const Case c : {Case{100, 25, 125}, Case{100, -30, 70}, Case{INT_MAX - 5, 10, INT_MAX},
                       Case{INT_MAX, INT_MAX, INT_MAX}, Case{INT_MAX, -1, INT_MAX - 1},
                       Case{INT_MIN + 3, -10, INT_MIN}, Case{INT_MIN, INT_MIN, INT_MIN}}) {
    SCOPED_TRACE(testing::Message() << c.stored << " + " << c.added);
    test::ProgressWorld w([&](GameManager& gm) { gm.setcoin(c.stored); });
    ASSERT_NE(UiManager::instance, nullptr);
    UiManager::instance->increase_money(c.added);
    EXPECT_EQ(w.run().prefs().get_int("coin"), c.total) << "in the store at once";
  }
}

}  // namespace
}  // namespace crewgun
