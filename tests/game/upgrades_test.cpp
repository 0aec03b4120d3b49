// The upgrade table's price model: the prices a level implies, bought with coins or by videos,
// from the first-start prices, saturating at the int limit for any level a store can hold.
#include "game/upgrades.h"

#include <gtest/gtest.h>

#include <climits>

namespace crewgun {
namespace {

using upgrades::Kind;

TEST(UpgradeTable, APriceFollowsTheLevelAndSaturatesAndALevelBelowOneCountsAsTheFirst) {
  struct Case {
    Kind kind;
    int level;
    int bought, lowest, value;  ///< price_after, lowest_price, value_after
  };
  const Case cases[] = {
      {Kind::stickman, 1, 75, 75, 1},  {Kind::stickman, 3, 445, 95, 3}, {Kind::damage, 3, 405, 75, 5},
      {Kind::range, 2, 230, 65, 22},   {Kind::range, 0, 55, 55, 20},    {Kind::damage, INT_MIN, 55, 55, 1},
      {Kind::stickman, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    const upgrades::Upgrade& u = upgrades::of(c.kind);
    SCOPED_TRACE(testing::Message() << u.name << " at level " << c.level);
    EXPECT_EQ(u.price_after(c.level), c.bought);
    EXPECT_EQ(u.lowest_price(c.level), c.lowest);
    EXPECT_EQ(u.value_after(c.level), c.value);
  }
}

}  // namespace
}  // namespace crewgun
