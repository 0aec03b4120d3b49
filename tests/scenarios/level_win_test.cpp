// A scripted run of the first level from a fresh store, through real frames: a tap on the
// pre-run screen, then a held drag that steers along a planned line — through the first gate's
// "+3", over the coins, around the hazards, into the money and stickman blocks' spills and the
// track's stickmen, and straight into the finish rows — until the run ends as a win.
// It plays the whole level, about 30 s of game time (a few seconds under the sanitizers).
#include "game/breakable_obstacle.h"
#include "game/create_level.h"
#include "game/finish_level.h"
#include "game/game_manager.h"
#include "game/gate_operation.h"
#include "game/high_score.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"
#include "support/level_one_line.h"
#include "support/steering.h"
#include "ui/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace crewgun {
namespace {


int count(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

TEST(LevelOne, AScriptedRunFromAFreshStoreWinsTheLevel) {
  test_support::StoredScene s;
  test_support::GameRun& run = s.run();
  PlayerController& p = s.player();
  auto& input = run.rt().scripted_input();
  eng::World& w = s.world();
  GateOperation& first_gate = *w.find_path("level_1/TrackObjects/gate_0")->get<GateOperation>();
  const eng::ObjectId money_block = w.find_path("level_1/TrackObjects/block_money_0")->id();
  HighScore& marker = *w.find_by_type<HighScore>();
  const int coins = GameManager::instance->getcoin();
  ASSERT_EQ(p.count_stickman, 1) << "a fresh store";

  // The tap on the pre-run screen starts the run; then the finger goes down again and steers.
  input.press({540, 1200});
  run.frames(1);
  input.release();
  run.frames(1);
  ASSERT_TRUE(p.game_run);
  test_support::Finger finger(input, p, test_support::GameRun::dt);
  run.frames(1);
  int most_crew = 0, frames = 0;
  while (p.game_run && frames < 40 * 60) {
    finger.steer(test_support::level_one_x);
    run.frames(1);
    ++frames;
    most_crew = std::max(most_crew, p.count_stickman);
  }
  input.release();
  const float stopped = p.transform().position().z;
  run.seconds(1.5);  // the marker's glide and the last coin flights

  const std::vector<std::string>& lines = run.lines;
  EXPECT_FALSE(p.game_run);
  EXPECT_TRUE(p.is_finish) << "over the finish line";
  EXPECT_EQ(p.current_anim, "dance") << "the run was won";
  EXPECT_EQ(count(lines, "show_win"), 1);
  EXPECT_EQ(count(lines, "show_lose"), 0);
  ASSERT_NE(UiManager::instance, nullptr);
  EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  EXPECT_EQ(UiManager::instance->endings_shown(), 1);
  EXPECT_LT(frames, 40 * 60) << "it ended";
  EXPECT_GT(stopped, 212.0f) << "in the finish area";
  // The gates: the first one's +3 gave the runner a crew.
  EXPECT_FALSE(first_gate.active);
  EXPECT_GE(most_crew, 4);
  // Hits and spills: the money block broke and is gone, its coins thrown out.
  EXPECT_GE(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("damage = ", 0) == 0; }), 15);
  EXPECT_EQ(w.resolve(money_block), nullptr);
  // Pick-ups: coins (placed and spilled) and stickmen (placed and spilled).
  const int picked_coins = count(lines, "animate_coin_game");
  EXPECT_GE(picked_coins, 10);
  EXPECT_GE(count(lines, "stickman_0"), 1);
  // The finish: broken blocks paid when their coin stacks landed.
  const int paid = count(lines, "collect_finish");
  EXPECT_GE(paid, 2);
  EXPECT_GT(GameManager::instance->getcoin(), coins + 2 * picked_coins);
  // The marker went to where the player stopped.
  EXPECT_NEAR(marker.transform().position().z, stopped, 7.0f);
  EXPECT_GT(marker.transform().position().z, 212.0f);
}

}  // namespace
}  // namespace crewgun

namespace crewgun {
namespace {

// A first player who never steers: the tap starts the run and the runner holds the middle of
// the track to the end. The first level is laid out to take such a player over the finish line
// and into the rows with a crew.
TEST(LevelOne, HoldingTheCentreFromTheStartReachesTheFinishAndWins) {
  test_support::StoredScene s;
  test_support::GameRun& run = s.run();
  PlayerController& p = s.player();
  auto& input = run.rt().scripted_input();
  input.press({540, 1200});
  run.frames(1);
  input.release();
  run.frames(1);
  ASSERT_TRUE(p.game_run);
  int frames = 0, least_crew_after_gate = 1 << 20;
  float widest = 0;
  while (p.game_run && frames < 45 * 60) {
    run.frames(1);
    ++frames;
    widest = std::max(widest, std::abs(p.transform().position().x));
    if (p.transform().position().z > 20.0f) least_crew_after_gate = std::min(least_crew_after_gate, p.count_stickman);
  }
  EXPECT_LT(widest, 0.01f) << "nobody steered";
  EXPECT_TRUE(p.is_finish) << "over the finish line, at z " << p.transform().position().z;
  EXPECT_EQ(count(run.lines, "show_lose"), 0);
  ASSERT_NE(UiManager::instance, nullptr);
  EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  EXPECT_GT(least_crew_after_gate, 1) << "the crew that the first gate gave came through";
  EXPECT_EQ(count(run.lines, "obstcale"), 1) << "only the touch that ended the run in the finish rows";
}

}  // namespace
}  // namespace crewgun
