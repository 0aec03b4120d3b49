// Runs on the real first level: the pre-run screen's play control, then the track's own blocks,
// barrel, money block and hazards meeting the gun, and a whole block met by the crew, through
// real frames.
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/animator.h"
#include "engine/render/particle_effect.h"
#include "game/barell_explosive.h"
#include "game/breakable_effect.h"
#include "game/breakable_obstacle.h"
#include "game/effects_controller.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/obstacle.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace crewgun {
namespace {

// The game scene on the first level with a stored crew of 4 (5 on the rack, gun 0 showing 3).
class Level : public test_support::StoredScene {
 public:
  Level() : StoredScene([](GameManager& gm) { gm.set_count_stickman(4); }) {}

  eng::GameObject& object(const std::string& path) {
    eng::GameObject* o = world().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  BreakableObstacle& block(const std::string& name) { return *object("level_1/TrackObjects/" + name).get<BreakableObstacle>(); }
  /// Starts the run from `at` (x, z) with the player's own speed.
  void run_from(float x, float z) {
    player().transform().set_position({x, 0, z});
    player().game_run = true;
  }
};

bool broken(BreakableObstacle& b) {
  return b.total_count <= 0 && !b.object().child(0)->active_self() && !b.txt_count->enabled() &&
         !b.object().get<eng::CapsuleCollider>()->enabled();
}

TEST(TrackRun, ADragOnThePreRunScreenStartsTheRun) {
  Level l;
  ASSERT_FALSE(l.player().game_run);
  eng::GameObject& screen = l.object("Canvas/ingame");
  ASSERT_TRUE(screen.active_in_hierarchy());
  auto& input = l.run().rt().scripted_input();
  input.press({540, 1200});
  l.run().frames(1);
  input.move({700, 1180});
  l.run().frames(1);
  EXPECT_TRUE(l.player().game_run) << "the run starts as the finger drags, before it lifts";
  input.release();
  l.run().frames(1);
  EXPECT_TRUE(l.player().game_run);
  EXPECT_FALSE(screen.active_self());
  EXPECT_EQ(l.player().character_skin->get<eng::Animator>()->current_state(), "run");
  const float z = l.player().transform().position().z;
  l.run().seconds(1.0);
  EXPECT_NEAR(l.player().transform().position().z - z, l.player().speed_player, 0.2f);
}

TEST(TrackRun, TheFirstBlocksCountDownAndBreakUnderFireEachHitWithADebrisBurst) {
  Level l;
  BreakableObstacle& first = l.block("block_0");
  const int health = first.total_count;
  ASSERT_GE(health, 1);
  ASSERT_LE(health, 4) << "first-level blocks draw 1 to 4";
  EXPECT_EQ(first.txt_count->text, std::to_string(health));
  const glm::vec3 burst_at = first.effect_pos->transform.position();
  l.run_from(0, 0);
  // Watch the debris pool for a burst at the block's effect point.
  std::vector<BreakableEffect*> debris;
  EffectsController::instance->object().get_in_children(debris, true);
  bool burst_seen = false;
  for (int f = 0; f < 60 * 3 && !broken(first); ++f) {
    l.run().frames(1);
    for (BreakableEffect* e : debris)
      burst_seen |= e->active_breakable_effect && glm::distance(e->transform().position(), burst_at) < 1e-4f;
  }
  EXPECT_TRUE(broken(first));
  EXPECT_TRUE(burst_seen);
  EXPECT_TRUE(l.logged("damage = " + std::to_string(l.player().current_gun()->damage)));
  l.run().seconds(1.0);
  EXPECT_TRUE(broken(l.block("block_1"))) << "the next block straight ahead goes too";
}

TEST(TrackRun, TheBarrelsExplosionBreaksTheBlocksAroundIt) {
  Level l;
  eng::GameObject& barrel = l.object("level_1/TrackObjects/barrel_0");
  const glm::vec3 at = barrel.transform.position();
  BarellExplosive& b = *barrel.get<BarellExplosive>();
  std::vector<BreakableObstacle*> around;
  std::vector<BreakableObstacle*> all;
  l.object("level_1/TrackObjects").get_in_children(all);
  for (BreakableObstacle* block : all)
    if (glm::distance(block->transform().position(), at) < b.radius + 0.5f) around.push_back(block);
  ASSERT_GE(around.size(), 2u);
  l.run_from(at.x, at.z - 14.0f);
  l.run().seconds(1.0);
  EXPECT_LE(b.total_count, 0);
  EXPECT_GE(b.effect_explosion->play_count(), 1);
  for (BreakableObstacle* block : around) EXPECT_TRUE(broken(*block)) << block->object().name;
}

TEST(TrackRun, AMoneyBlockSpillsItsCoinsWhichComeToRestOnTheTrack) {
  Level l;
  BreakableObstacle& money = l.block("block_money_0");
  ASSERT_TRUE(money.has_money);
  std::vector<eng::RigidBody*> coins;
  for (const auto& r : money.rb_money) coins.push_back(r.get());
  ASSERT_FALSE(coins.empty());
  const eng::ObjectId block_id = money.object().id();
  const glm::vec3 at = money.transform().position();
  l.run_from(at.x, at.z - 10.0f);  // past the wall of blocks at 12 m before it
  l.run().seconds(1.0);
  EXPECT_EQ(l.world().resolve(block_id), nullptr) << "the spilling block is gone";
  l.player().game_run = false;
  l.run().seconds(3.0);
  for (eng::RigidBody* coin : coins) {
    EXPECT_EQ(coin->object().parent(), nullptr);
    EXPECT_FALSE(coin->is_kinematic);
    EXPECT_GT(coin->transform().position().z, at.z) << "thrown forward";
    const eng::BoxCollider& box = *coin->object().get<eng::BoxCollider>();
    const float bottom = coin->transform().position().y + box.center.y - box.size.y / 2;
    EXPECT_NEAR(bottom, 0.0f, 0.02f) << "resting on the track, not through it";
    EXPECT_LT(glm::length(coin->velocity), 0.05f) << "at rest";
  }
}

TEST(TrackRun, EachKindOfHazardActsOnceOnTheCrew) {
  struct Case {
    const char* name;
    bool destroyed;
  };
  for (const Case c : {Case{"hazard_0", false}, Case{"hazard_rotating_0", false}, Case{"hazard_breakable_0", true}}) {
    SCOPED_TRACE(c.name);
    Level l;
    eng::GameObject& hazard = l.object(std::string("level_1/TrackObjects/") + c.name);
    const eng::ObjectId id = hazard.id();
    const glm::vec3 at = hazard.transform.position();
    const int crew = l.player().count_stickman;
    // Steer into it: the player's lane is its centre, clamped to the player's bounds.
    l.run_from(std::clamp(at.x, l.player().min_x, l.player().max_x), at.z - 6.0f);
    l.run().seconds(1.0);  // into it, and not yet through the next gate
    EXPECT_TRUE(l.logged("obstcale"));
    EXPECT_EQ(l.player().count_stickman, crew - 1) << "3 shown: 30 % is 0.9, so one goes";
    eng::GameObject* still = l.world().resolve(id);
    EXPECT_EQ(still == nullptr, c.destroyed);
    if (still) {
      EXPECT_FALSE(still->get<Obstacle>()->active);
    }
  }
}

// A numbered block the gun has not broken harms the crew that runs into it, as a hazard does,
// and goes: it breaks no spill loose and pays nothing.
TEST(TrackRun, AWholeBlockRunIntoKnocksAStickmanOffAndIsGone) {
  Level l;
  l.run().frames(1);  // the level's blocks have drawn their health
  BreakableObstacle& block = l.block("block_money_0");
  block.total_count = 100000;  // more than the gun wears down before the runner is there
  const eng::ObjectId id = block.object().id();
  const glm::vec3 at = block.transform().position();
  const int crew = l.player().count_stickman, coins = GameManager::instance->getcoin();
  l.run_from(at.x, at.z - 6.0f);
  l.run().seconds(1.0);
  EXPECT_TRUE(l.logged("obstcale"));
  EXPECT_EQ(l.player().count_stickman, crew - 1);
  EXPECT_TRUE(l.player().game_run) << "one stickman off a gun showing 3";
  EXPECT_EQ(l.world().resolve(id), nullptr);
  EXPECT_EQ(GameManager::instance->getcoin(), coins) << "its coins were not spilled";
}

}  // namespace
}  // namespace crewgun
