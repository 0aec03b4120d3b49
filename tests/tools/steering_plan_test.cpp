// The autoplayer's line and its spending, on small hand-made views of the track: what it keeps
// clear of, what it goes through, and what it buys.
#include "tools/autoplay/steering_plan.h"
#include "tools/autoplay/upgrade_policy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace crewgun::autoplay {
namespace {

// A runner at the start of a 6-wide track, 8 m/s, a crew that survives one removal.
Runner runner(float x = 0, int crew = 5, int spare = 1) {
  Runner r;
  r.x = x;
  r.crew = crew;
  r.spare_removals = spare;
  r.hit = 3;
  return r;
}

TrackView empty_view() {
  TrackView v;
  v.finish_z = 1000;
  return v;
}

// The line's x where the runner's box would meet something at z.
float line_at(const TrackView& v, const Runner& r, float z) {
  SteeringPlan p;
  p.plan(v, r, 30, 6);
  return p.x_at(z);
}

TEST(SteeringPlan, KeepsClearOfHazardsAndTakesTheBetterPanel) {
  {  // a hazard over the left and middle of the track, 15 m ahead: the line passes on its right
    TrackView v = empty_view();
    v.boxes.push_back({-3.2f, 0.5f, 14.7f, 15.3f});
    const float x = line_at(v, runner(), 15);
    EXPECT_GT(x - 0.8f, 0.5f) << x;
  }
  {  // a turning hazard's disc on the right
    TrackView v = empty_view();
    v.discs.push_back({1.9f, 15, 2.0f});
    EXPECT_LT(line_at(v, runner(), 15) + 0.8f, 1.9f - 2.0f + 0.05f);
  }
  {  // a gate: +1 on the left, +3 on the right; its panels leave no gap the runner fits through
    TrackView v = empty_view();
    v.gates.push_back({{-3.95f, -0.05f, 14.8f, 15.2f}, +1});
    v.gates.push_back({{0.05f, 3.95f, 14.8f, 15.2f}, +3});
    EXPECT_GT(line_at(v, runner(-1.5f), 15) - 0.8f, -0.05f) << "clear of the left panel";
  }
  {  // a panel that takes more than the crew can lose is worse than a hazard's touch
    TrackView v = empty_view();
    v.gates.push_back({{-3.95f, -0.05f, 14.8f, 15.2f}, -2});
    v.gates.push_back({{0.05f, 3.95f, 14.8f, 15.2f}, +2});
    v.boxes.push_back({0.05f, 3.95f, 13.0f, 13.4f});  // in front of the good side
    Runner r = runner(-1.5f, 5, 1);
    r.hazard_removals = 1;
    const float x = line_at(v, r, 15);
    EXPECT_GT(x, 0.85f) << "through the hazard to the panel that adds, not into the one that loses the run";
  }
}

TEST(SteeringPlan, RunsIntoABlockOnlyWhenTheGunBreaksItFirst) {
  struct Case {
    const char* what;
    int crew, health;
    bool through;  // the line stays in the block's lane
  } cases[] = {
      {"a weak block the gun breaks in time", 5, 6, true},
      {"a block too strong to break before the runner is there", 5, 400, false},
      {"a crew of one does not fire", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackView v = empty_view();
    v.targets.push_back({Target::Kind::money_block, 0, 16, 0.9f, 0.75f, c.health, true});
    const float x = line_at(v, runner(0, c.crew, c.crew > 1 ? 1 : 0), 16);
    if (c.through) {
      EXPECT_LT(std::abs(x), 0.72f) << x;
    } else {
      EXPECT_GT(std::abs(x), 0.8f + 0.9f) << x;
    }
  }
}

TEST(UpgradePolicy, BuysTheCheapestOfferTheCoinsCover) {
  struct Case {
    Prices prices;
    int coins;
    std::optional<Offer> buy;
  } cases[] = {
      {{55, 55, 75}, 75, Offer::damage},     // a tie: damage first
      {{230, 55, 75}, 75, Offer::range},
      {{230, 230, 75}, 100, Offer::stickman},
      {{230, 230, 260}, 229, std::nullopt},  // nothing covered
      {{0, -5, 75}, 75, Offer::stickman},    // a price below 1 is never bought
      {{55, 55, 75}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins");
    EXPECT_EQ(next_purchase(c.prices, c.coins), c.buy);
  }
}

}  // namespace
}  // namespace crewgun::autoplay
