// The finish area on the real templates of the first level: the rows' build, the finish blocks'
// coin flights and payouts, the end of a won run (at a whole block, a closed safe, or the end
// piece once every block has broken), the safe's hits and opening, and the high-score marker.
#include "engine/content/content.h"
#include "engine/core/services.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/render/animator.h"
#include "engine/render/particle_effect.h"
#include "game/breakable_obstacle.h"
#include "game/create_level.h"
#include "game/finish_level.h"
#include "game/finish_run.h"
#include "game/game_manager.h"
#include "game/generate_breakable_finish.h"
#include "game/gun_controller.h"
#include "game/high_score.h"
#include "game/player_controller.h"
#include "game/safe_level.h"
#include "support/game_fixture.h"
#include "ui/ui_manager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace crewgun {
namespace {

constexpr float finish_z = 212.0f;  // where level 1 places its finish section

// The first level index past the authored levels: the first level's track again, built with the
// difficulty pass, so its rows keep their authored block numbers.
int first_track_again() {
  // Files count from level_1 while level indexes count from 0, so the first missing number is
  // found one step late on purpose: with level_1 to level_3 present, the probe for level_4 fails
  // at n = 3, and index 3 is the first without a file of its own. The numbering must have no gap,
  // or the count stops there.
  int n = 0;
  while (std::filesystem::exists(std::filesystem::path(CREWGUN_CONTENT_DIR) / "resources/_levels" /
                                 ("level_" + std::to_string(n + 1) + ".json")))
    ++n;
  return n;
}

// The game scene at `level` (by default the first level's track past the authored ones) with
// the stored damage upgrade at 1.
class Finish : public test_support::StoredScene {
 public:
  explicit Finish(int level = first_track_again())
      : StoredScene([=](GameManager& gm) {
          gm.setLevel(level);
          // The safe tests count on this 1: it is added to the damage passed to each
          // decrease_health call.
          gm.set_damage(1);
        }) {
    run().frames(2);  // the level was built in the first frame; its rows build in the next
  }

  eng::GameObject& at(const std::string& path) {
    // A wrong path is reported by name before the dereference below, which the expectation does
    // not prevent. Callers must therefore pass a path that exists, and use find_child when absence
    // is what they test.
    eng::GameObject* o = world().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::vector<BreakableObstacle*> row_blocks(const std::string& row) {
    std::vector<BreakableObstacle*> out;
    // The path leads to the level's own finish section; blocks of a section that a test adds
    // itself have to be collected from that section's root.
    at("level_1/Finish/" + row + "/blocks").get_in_children(out);
    return out;
  }
  std::vector<BreakableObstacle*> all_blocks() {
    std::vector<BreakableObstacle*> out;
    for (const char* r : {"x2", "x4", "x6"})
      for (BreakableObstacle* b : row_blocks(r)) out.push_back(b);
    return out;
  }
  int coins() { return GameManager::instance->getcoin(); }
  int count(const std::string& line) const {
    // Compares whole lines, so "collect" does not also count the "collect_finish" lines.
    return int(std::count(run().lines.begin(), run().lines.end(), line));
  }
  HighScore& marker() { return *world().find_by_type<HighScore>(); }
  /// The player runs from z without aiming at anything (so nothing breaks on the way).
  void run_blind_from(float x, float z) {
    // Nothing puts the layer back, so the player stays blind for the rest of the test. Blocks that
    // should be out of the way have to be broken by hand beforehand.
    player().breakable_layer = 0;
    player().transform().set_position({x, 0, z});
    player().game_run = true;
  }
  // Hides the base's run() so that the const count() can read the log. Casting const away is sound
  // because the tests create each Finish as a non-const local, and the StoredScene:: qualifier
  // keeps the function from calling itself.
  test_support::GameRun& run() const { return const_cast<Finish*>(this)->StoredScene::run(); }
};

TEST(FinishRows, EachRowBuildsItsBlocksAndItsMultiplierLabel) {
  struct Case {
    const char* row;
    int health;
  };
  // The same rows are checked under both rules for block numbers: past the authored levels they
  // keep the number in Case::health, at index 0 they only have to lie between 1 and 4. Each pass
  // builds a fresh scene.
  for (int level : {first_track_again(), 0}) {
    Finish f(level);
    for (const Case c : {Case{"x2", 5}, Case{"x4", 8}, Case{"x6", 12}}) {
      SCOPED_TRACE(testing::Message() << c.row << " on level index " << level);
      eng::GameObject& row = f.at(std::string("level_1/Finish/") + c.row);
      EXPECT_EQ(row.find_child("label_at"), nullptr) << "the label's mark is gone";
      EXPECT_EQ(row.find_child("sketch"), nullptr) << "the editing placeholder is gone";
      eng::GameObject* label = row.find_child("multiplier");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->get<eng::TextMesh>()->text, c.row);
      const std::vector<BreakableObstacle*> blocks = f.row_blocks(c.row);
      // Stops the test on a wrong count, which also guarantees that front() and back() below have
      // something to return.
      ASSERT_EQ(blocks.size(), 4u) << "one block per placeholder";
      EXPECT_EQ(row.find_child("blocks")->child_count(), 4u) << "the placeholders are gone";
      for (BreakableObstacle* b : blocks) {
        // c.row + 1 steps the pointer past the "x", so "x4" gives "4" and the expected name is
        // finish_block_4.
        EXPECT_EQ(b->object().name, std::string("finish_block_") + (c.row + 1));
        EXPECT_TRUE(b->in_end);
        if (level == 0) {
          EXPECT_GE(b->total_count, 1) << "the first level's blocks draw their own 1 to 4";
          EXPECT_LE(b->total_count, 4);
        } else {
          EXPECT_EQ(b->total_count, c.health);
          EXPECT_EQ(b->txt_count->text, std::to_string(c.health));
        }
      }
      // Four blocks side by side leave the player no way past a whole row.
      std::vector<float> xs;
      for (BreakableObstacle* b : blocks) xs.push_back(b->transform().position().x);
      // The blocks come in hierarchy order; sorted by x, each one's true neighbour stands next to
      // it in the list.
      std::sort(xs.begin(), xs.end());
      // Neighbouring centres must be less than 1.6 + 1.8 - 0.1 = 3.3 apart. The two checks after
      // the loop do the same for the edges: the outermost centres may lie less than 0.8 inside the
      // player's x limits, so there is no way round the row either.
      for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i] - xs[i - 1], 1.6f + 1.8f - 0.1f);
      EXPECT_LT(xs.front(), f.player().min_x + 0.8f);
      EXPECT_GT(xs.back(), f.player().max_x - 0.8f);
    }
  }
}

TEST(FinishRows, AMultipleOtherThanTwoFourOrSixIsATemplateErrorAndBuildsNoBlocks) {
  Finish f;
  eng::World& w = f.world();
  // A row put together by hand with the child names a real one has, so that the multiple is the
  // only thing wrong with it.
  eng::GameObject& row = w.create_object("x3");
  w.create_object("floor", &row);
  eng::GameObject& holder = w.create_object("blocks", &row);
  w.create_object("place", &holder);
  w.create_object("label_at", &row);
  w.create_object("sketch", &row);
  auto& gen = row.add<GenerateBreakableFinish>();
  gen.multiple = 3;
  // Three valid templates are supplied, so the error has to come from 3 matching none of them and
  // not from an empty list.
  gen.breakable_obstacle_prefs = {{"track/finish_block_2"}, {"track/finish_block_4"}, {"track/finish_block_6"}};
  gen.multipilier_pref = {"track/multiplier_label"};
  f.run().frames(2);
  std::vector<BreakableObstacle*> built;
  row.get_in_children(built);
  EXPECT_TRUE(built.empty());
  // The one placeholder is still there: a row that cannot be built leaves its holder as it was.
  EXPECT_EQ(holder.child_count(), 1u);
  EXPECT_TRUE(std::any_of(f.run().lines.begin(), f.run().lines.end(), [](const std::string& l) {
    return l.find("no block template for multiple 3") != std::string::npos;
  }));
}

TEST(FinishBlock, ABrokenBlockPaysItsCoinsOnceWhenItsStackReachesTheRunner) {
  Finish f;
  BreakableObstacle& b = *f.row_blocks("x4").front();
  ASSERT_EQ(b.total_money, 20);
  eng::GameObject& stack = *b.money_finish.get();
  const int before = f.coins();
  // Two bullets land in the frame it breaks.
  b.decrease_count(b.total_count);
  // The count has already reached 0, so this hit must not start a second flight. If it did, the
  // last check would find before + 40 instead of before + 20.
  b.decrease_count(1);
  EXPECT_FALSE(b.object().get<eng::CapsuleCollider>()->enabled()) << "the player passes a broken block";
  EXPECT_FALSE(b.txt_count->enabled());
  EXPECT_FALSE(b.object().child(0)->active_self());
  EXPECT_EQ(stack.parent(), &f.player().object()) << "the stack flies with the player";
  // The two waits bracket the landing: nothing is paid at 0.45 s and everything by 0.6 s. Other
  // tests wait 0.6 s after breaking blocks for the same reason.
  f.run().seconds(0.45);
  EXPECT_EQ(f.coins(), before) << "paid when the flight ends";
  f.run().seconds(0.15);
  EXPECT_EQ(f.coins(), before + 20);
  EXPECT_EQ(f.count("collect_finish"), 1);
  EXPECT_FALSE(stack.active_self());
  f.run().seconds(1.0);
  EXPECT_EQ(f.coins(), before + 20) << "once";
}

TEST(FinishEnd, TouchingAWholeBlockEndsTheRunAsAWinAndMovesTheMarkerToItsRow) {
  Finish f;
  PlayerController& p = f.player();
  FinishLevel& line = *f.at("level_1/Finish/line").get<FinishLevel>();
  // Break the middle column of the first row: the player passes it and meets the x4 row.
  for (BreakableObstacle* b : f.row_blocks("x2"))
    if (std::abs(b->transform().position().x - 0.9f) < 0.1f) b->decrease_count(b->total_count);
  f.run().seconds(0.6);
  // x = 0.9 is the column just broken, so the first whole block in the way belongs to the x4 row.
  f.run_blind_from(0.9f, finish_z - 3.0f);
  const float row_z = f.at("level_1/Finish/x4").transform.position().z;
  HighScore& marker = f.marker();
  const float marker_start = marker.transform().position().z;
  // Negative means not touched yet. The loop leaves in the very frame the run ends, which lets the
  // marker's 1 s below be counted from the touch; 240 frames is only a limit.
  float touched_at = -1.0f;
  for (int i = 0; i < 60 * 4 && touched_at < 0; ++i) {
    f.run().frames(1);
    if (!p.game_run) touched_at = float(i);
  }
  ASSERT_GE(touched_at, 0.0f) << "the run ended";
  EXPECT_TRUE(line.active);
  EXPECT_TRUE(p.is_finish);
  EXPECT_EQ(p.current_anim, "dance");
  EXPECT_EQ(f.count("show_win"), 1);
  EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  EXPECT_NEAR(p.transform().position().z, row_z - 0.8f - 0.8f, 0.5f) << "stopped at the x4 row";
  // Counts only blocks that have lost both model and coin stack, so exactly 1 also shows that the
  // three untouched blocks keep at least one of them.
  int hidden = 0;
  for (BreakableObstacle* b : f.row_blocks("x4"))
    if (!b->object().child(0)->active_self() && !b->money_finish.get()->active_self()) ++hidden;
  EXPECT_EQ(hidden, 1) << "the touched block's model and coin stack go";
  // At 60 frames a second, 59 frames fall just short of the marker's 1 s and the two that follow
  // go just past it. The marker must still be on its way at the first check and exactly in place
  // at the second.
  f.run().frames(59);
  EXPECT_LT(marker.transform().position().z, row_z + 5.0f);
  EXPECT_GT(marker.transform().position().z, marker_start);
  f.run().frames(2);
  EXPECT_FLOAT_EQ(marker.transform().position().z, row_z + 5.0f) << "the row's place + 5, 1 s after the touch";
}

TEST(FinishEnd, WhenEveryBlockHasBrokenTheEndPieceEndsTheRun) {
  Finish f;
  const int before = f.coins();
  for (BreakableObstacle* b : f.all_blocks()) b->decrease_count(b->total_count);
  f.run().seconds(0.6);
  // Four blocks in each row at 10, 20 and 30 coins make 40 + 80 + 120 = 240.
  EXPECT_EQ(f.coins(), before + 4 * 10 + 4 * 20 + 4 * 30);
  f.run_blind_from(0.0f, finish_z - 3.0f);
  // A generous limit rather than an expected duration; the run only has to be over by then.
  f.run().seconds(8.0);
  PlayerController& p = f.player();
  EXPECT_FALSE(p.game_run) << "the player does not run on for ever";
  EXPECT_EQ(f.count("show_win"), 1);
  EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  eng::GameObject& end = f.at("level_1/Finish/end");
  const float end_z = end.transform.position().z;
  EXPECT_LT(p.transform().position().z, end_z);
  // The flag stands in front of the wall it stopped at, not in it, and past the last row.
  const float wall_front = end_z - end.get<eng::BoxCollider>()->size.z / 2;
  // A block or a safe puts the marker 5 beyond its place, which here would be beyond the end
  // piece's centre. The marker is instead measured back from the collider's front face, half its
  // depth before that centre.
  EXPECT_FLOAT_EQ(f.marker().transform().position().z, wall_front - marker_wall_clearance);
  EXPECT_GT(f.marker().transform().position().z, f.at("level_1/Finish/x6").transform.position().z + 1.0f);
}

// A win is celebrated, a loss is not: the crew stays on its gun and dances with the runner, and
// every confetti burst goes off.
TEST(FinishEnd, AWinKeepsTheCrewOnItsGunCheeringUnderConfetti) {
  Finish f;
  PlayerController& p = f.player();
  for (int i = 0; i < 3; ++i) p.increase_stickman_gun();
  f.run().seconds(0.5);  // the crew has leapt on
  // Fetched after the crew has grown and settled, so it is the gun the run is won with.
  GunController& gun = *p.current_gun();
  auto shown = [&] {
    int n = 0;
    // An empty slot counts as 0, and so does a filled one whose figure is switched off.
    for (const eng::ObjectRef& slot : gun.stickman_list) n += slot.get() && slot.get()->active_self();
    return n;
  };
  const int crew = shown();
  ASSERT_GE(crew, 3);
  f.run_blind_from(0.9f, finish_z - 3.0f);
  for (int i = 0; i < 60 * 4 && p.game_run; ++i) f.run().frames(1);
  ASSERT_FALSE(p.game_run);
  ASSERT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  f.run().seconds(1.0);  // longer than a throw-off takes
  EXPECT_EQ(shown(), crew) << "nobody is thrown off a won run";
  // The gun's own tally has to agree with the figures that can be seen, not just stay unchanged.
  EXPECT_EQ(gun.count_active_stickman, crew);
  EXPECT_EQ(p.current_anim, "dance");
  EXPECT_EQ(p.character_skin->get<eng::Animator>()->current_state(), "dance") << "the crew's figures follow it";
  std::vector<eng::ParticleEffect*> bursts;
  UiManager::instance->confetti->object().get_in_children(bursts);
  // Without a minimum, the loop below would pass on an empty list.
  ASSERT_GE(bursts.size(), 4u);
  for (eng::ParticleEffect* b : bursts) EXPECT_TRUE(b->is_playing()) << b->object().name;
}

// ---------------------------------------------------------------- the safe

// A finish section ending in a safe, placed ahead of the level's own.
struct SafeFinish {
  // Needs a Finish that is already built, and f must outlive this struct: root and safe are plain
  // pointers into its world.
  explicit SafeFinish(Finish& f) {
    auto* content = f.world().services().get<eng::Content>();
    root = content->instantiate("track/finish_safe", f.world());
    // Far past the level's own section at 212, so a run started just before 400 meets only this
    // one.
    root->transform.set_position({0, 0, 400});
    safe = root->find_child("safe_at/safe")->get<SafeLevel>();
    // The new section's rows need frames of their own to build, as the level's did in the Finish
    // constructor.
    f.run().frames(2);
  }
  eng::GameObject* root = nullptr;
  SafeLevel* safe = nullptr;
};

TEST(Safe, StartsOnTheBreakableLayerAndEachHitTakesDamageAndTurnsTheDial) {
  Finish f;
  SafeFinish s(f);
  SafeLevel& safe = *s.safe;
  EXPECT_EQ(safe.object().layer, f.world().layers().index("breakable_obstacle"));
  EXPECT_EQ(test_support::tag_name(safe.object()), "safe_level");
  EXPECT_EQ(safe.health_text->text, std::to_string(safe.health));
  // Replaces the template's health, so the sums below do not change when the template does.
  safe.health = 10;
  eng::GameObject& dial = *safe.valve_rotate.get();
  const float z0 = dial.transform.local_euler().z;
  safe.decrease_health(2);
  EXPECT_EQ(safe.health, 7) << "the bullet's 2 plus the stored 1";
  EXPECT_EQ(safe.health_text->text, "7");
  f.run().seconds(0.4);
  EXPECT_NEAR(dial.transform.local_euler().z, z0 + 30.0f, 0.01f);
  EXPECT_TRUE(safe.object().get<eng::BoxCollider>()->enabled());
}

TEST(Safe, OneHealthLeftKeepsItClosedAndExactlyNoneOpensIt) {
  Finish f;
  SafeFinish s(f);
  SafeLevel& safe = *s.safe;
  safe.health = 10;
  // 10 - (8 + 1) = 1.
  safe.decrease_health(8);  // with the stored damage of 1: 1 left
  EXPECT_EQ(safe.health, 1);
  EXPECT_TRUE(safe.object().get<eng::BoxCollider>()->enabled()) << "still closed";
  EXPECT_TRUE(safe.health_text->object().active_self());
  // A hit of 0 still takes the stored 1, which brings the safe from 1 to exactly 0.
  safe.decrease_health(0);
  EXPECT_EQ(safe.health, 0);
  EXPECT_FALSE(safe.object().get<eng::BoxCollider>()->enabled()) << "opened at exactly 0";
  EXPECT_FALSE(safe.health_text->object().active_self());
}

TEST(Safe, BreakingItOpensItInSequenceAndItsMoneyFliesWithoutPaying) {
  Finish f;
  SafeFinish s(f);
  SafeLevel& safe = *s.safe;
  const int before = f.coins();
  eng::GameObject& door = *safe.pivot_rotate.get();
  eng::GameObject& money = *safe.money.get();
  eng::GameObject& body = *safe.model.get();
  // With the stored 1 added, this hit takes one more than the safe has, so overshooting has to
  // open it just as landing on 0 does.
  safe.decrease_health(safe.health);
  EXPECT_FALSE(safe.health_text->object().active_self());
  EXPECT_FALSE(safe.object().get<eng::BoxCollider>()->enabled()) << "the player passes an open safe";
  f.run().seconds(0.55);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared:
  // 1 means the door stands at -90 degrees about y, whichever sign it carries.
  EXPECT_NEAR(std::abs(glm::dot(door.transform.rotation(), eng::euler_to_quat({0, -90, 0}))), 1.0f, 1e-4f) << "the door swings in the first half second";
  EXPECT_TRUE(money.active_self());
  EXPECT_EQ(f.count("collect"), 0);
  // The waits add up: this check is 1.05 s after the break, and the last ones are at 2.15 s.
  f.run().seconds(0.5);
  EXPECT_FALSE(money.active_self()) << "landed on the runner by 1 s";
  EXPECT_EQ(f.count("collect"), 1);
  EXPECT_EQ(f.coins(), before) << "the safe pays no coins";
  f.run().seconds(1.1);
  EXPECT_NEAR(body.transform.local_scale.x, 0.0f, 1e-4f) << "shrunk to nothing by 2 s";
  EXPECT_GT(body.transform.position().z, safe.transform().position().z + 20.0f) << "leaping away";
}

TEST(Safe, TouchingAClosedSafeEndsTheRunAndMovesTheMarkerToItsPlace) {
  Finish f;
  SafeFinish s(f);
  // Clears the x2 row of the added section so that the closed safe is what ends the run. It is
  // searched from s.root because row_blocks() would return the level's own x2 row.
  for (BreakableObstacle* b : [&] {
         std::vector<BreakableObstacle*> v;
         s.root->find_child("x2")->get_in_children(v);
         return v;
       }())
    b->decrease_count(b->total_count);
  f.run().seconds(0.6);
  f.run_blind_from(0.0f, 400.0f - 3.0f);
  // Has to cover the run-up, the touch and the marker's 1 s move, since the marker is compared
  // with its final place below.
  f.run().seconds(5.0);
  PlayerController& p = f.player();
  EXPECT_FALSE(p.game_run);
  EXPECT_EQ(f.count("show_win"), 1);
  EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  EXPECT_FALSE(s.safe->model.get()->active_self());
  EXPECT_FALSE(s.safe->money.get()->active_self());
  EXPECT_FLOAT_EQ(f.marker().transform().position().z, s.root->find_child("safe_at")->transform.position().z + 5.0f);
}

TEST(HighScoreMarker, ShowsItsCaptionInTheScreensFont) {
  Finish f;
  // The caption is found by position, so the order of the marker's children matters here.
  eng::GameObject& caption = *f.marker().object().child(1);
  EXPECT_EQ(caption.get<eng::TextMesh>()->text, "最高分数") << "whatever the scene wrote";
  EXPECT_TRUE(std::any_of(f.run().lines.begin(), f.run().lines.end(), [](const std::string& l) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test; whatever follows the caption's path is left open.
    return l.rfind("HighScore label: HighScore/caption", 0) == 0;
  }));
}

}  // namespace
}  // namespace crewgun
