// The level-progress bar under the level badge, on the real game scene through real frames:
// hidden before the run, then the share of the way from the start to the finish line.
#include "engine/gui/rect.h"
#include "game/finish_level.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"
#include "ui/level_progress.h"

namespace crewgun {
namespace {

TEST(LevelProgress, ReadsZeroAtTheStartHalfWayAtHalfTheTrackAndOneAtTheFinishLine) {
  test_support::StoredScene s;
  eng::World& w = s.world();
  LevelProgress& bar = *w.find_path("Canvas/level_parent/progress")->get<LevelProgress>();
  eng::GameObject& drawn = *bar.bar.get();
  const FinishLevel& line = *w.find_by_type<FinishLevel>();
  PlayerController& p = s.player();
  const float start = p.transform().position().z;
  const float finish = line.transform().position().z;
  ASSERT_GT(finish - start, 100.0f);
  EXPECT_FALSE(drawn.active_self()) << "hidden on the pre-run screen";
  EXPECT_EQ(bar.progress(), 0.0f);

  // A drag on the pre-run screen starts the run.
  auto& input = s.run().rt().scripted_input();
  input.press({540, 1200});
  s.run().frames(1);
  input.move({560, 1200});
  s.run().frames(2);
  ASSERT_TRUE(p.game_run);
  EXPECT_TRUE(drawn.active_self()) << "shown during the run";
  EXPECT_NEAR(bar.progress(), 0.0f, 0.005f);
  input.release();

  const auto at = [&](float z) {
    p.transform().set_position({3.0f, 0.0f, z});  // by the rail, clear of the track's objects
    s.run().frames(1);
    return bar.progress();
  };
  EXPECT_NEAR(at(start + (finish - start) / 2), 0.5f, 0.005f);
  EXPECT_FLOAT_EQ(bar.fill->anchor_max.x, bar.progress()) << "the fill shows it";
  EXPECT_LT(at(finish - 3.0f), 1.0f);
  for (int f = 0; f < 60 && !line.active; ++f) s.run().frames(1);
  ASSERT_TRUE(line.active) << "over the finish line";
  EXPECT_EQ(bar.progress(), 1.0f);
  EXPECT_EQ(bar.fill->anchor_max.x, 1.0f);
  s.run().seconds(1.0);
  EXPECT_EQ(bar.progress(), 1.0f) << "full from the line on";
  EXPECT_TRUE(drawn.active_self());
}

}  // namespace
}  // namespace crewgun
