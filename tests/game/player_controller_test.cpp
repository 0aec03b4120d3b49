// A run on the real game scene: moving and steering, the firing cadence, the bullet pools, bullet
// flight and contacts, and the hit effect pools.
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_effect.h"
#include "game/blood_effect.h"
#include "game/breakable_effect.h"
#include "game/breakable_obstacle.h"
#include "game/bullet.h"
#include "game/bullets_controller.h"
#include "game/effects_controller.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/muzzle_flash.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace crewgun {
namespace {

using test_support::GameRun;

class RunScene : public test_support::StoredScene {
 public:
  explicit RunScene(int stored_crew = 1)
      : StoredScene(stored_crew == 1 ? std::function<void(GameManager&)>{}
                                     : [stored_crew](GameManager& gm) { gm.set_count_stickman(stored_crew); }) {}

  Bullets_Controller& pool(int k) { return *player().list_bullets_type[std::size_t(k)].get(); }
  EffectsController& effects() { return *EffectsController::instance; }
  eng::Physics& physics() { return *world().services().get<eng::Physics>(); }
  void step(double dt, int n = 1) {
    for (int i = 0; i < n; ++i) run().rt().step(dt);
  }
};

std::vector<Bullet*> bullets_of(Bullets_Controller& pool) {
  std::vector<Bullet*> out;
  pool.object().get_in_children(out, true);
  return out;
}

// Watches a pool across frames: a bullet was fired in the frame just run when it went into
// flight, or when it is in flight again with a timer that started over.
class ShotWatch {
 public:
  explicit ShotWatch(Bullets_Controller& pool) : bullets_(bullets_of(pool)), last_(bullets_.size()) { take(); }
  /// The bullets fired since the last call.
  std::vector<Bullet*> fired() {
    std::vector<Bullet*> out;
    for (std::size_t i = 0; i < bullets_.size(); ++i) {
      const Bullet& b = *bullets_[i];
      if (b.active && (!last_[i].active || b.timer < last_[i].timer)) out.push_back(bullets_[i]);
    }
    take();
    return out;
  }

 private:
  struct Seen {
    bool active;
    float timer;
  };
  void take() {
    for (std::size_t i = 0; i < bullets_.size(); ++i) last_[i] = {bullets_[i]->active, bullets_[i]->timer};
  }
  std::vector<Bullet*> bullets_;
  std::vector<Seen> last_;
};

int in_flight(Bullets_Controller& pool) {
  int n = 0;
  for (Bullet* b : bullets_of(pool)) n += b->active;
  return n;
}

bool listed(const Bullets_Controller& pool, const Bullet& b) {
  return std::any_of(pool.list_bullets.begin(), pool.list_bullets.end(),
                     [&](const eng::Ref<Bullet>& r) { return r.get() == &b; });
}

// ---------------------------------------------------------------- moving and steering

TEST(RunMove, RunsForwardOnlyDuringARun) {
  RunScene s;
  const glm::vec3 start = s.player().transform().position();
  s.run().frames(30);
  EXPECT_EQ(s.player().transform().position(), start);
  s.player().game_run = true;
  s.run().frames(60);
  const glm::vec3 p = s.player().transform().position();
  EXPECT_NEAR(p.z - start.z, s.player().speed_player * 1.0f, 1e-3f);
  EXPECT_EQ(p.x, start.x);
  EXPECT_EQ(p.y, start.y);
}

TEST(RunSteer, DragSlidesByThePointersTravelTimesGain) {
  RunScene s;
  PlayerController& p = s.player();
  p.game_run = true;
  auto& in = s.run().rt().scripted_input();
  in.press({500, 900});
  s.run().frames(1);
  EXPECT_EQ(p.transform().position().x, 0.0f);  // held from the press: no travel yet
  EXPECT_EQ(p.presspos, glm::vec2(500, 900));
  in.move({530, 880});
  s.run().frames(1);
  const float dt = float(GameRun::dt);
  EXPECT_NEAR(p.transform().position().x, 30.0f * dt * 1.3f, 1e-5f);
  EXPECT_EQ(p.presspos, glm::vec2(530, 880));
  s.run().frames(3);  // held still: no further slide
  EXPECT_NEAR(p.transform().position().x, 30.0f * dt * 1.3f, 1e-5f);
  in.release();
  s.run().frames(1);
  EXPECT_EQ(p.presspos, glm::vec2(0.0f));
  EXPECT_EQ(p.actualpos, glm::vec2(0.0f));
}

struct ScreenCase {
  const char* name;
  double fps;
  int width;  // screen pixels
};

class RunSteerScreen : public testing::TestWithParam<ScreenCase> {};

// The same fraction of the screen's width dragged moves the player the same distance at any frame
// rate on any screen: at 60 fps on the 1080-wide screen, exactly pixels x frame time x gain.
TEST_P(RunSteerScreen, TheSameFractionOfTheWidthMovesTheSameDistance) {
  const ScreenCase c = GetParam();
  RunScene s;
  PlayerController& p = s.player();
  s.run().rt().device().screen = {c.width, 1920};
  p.game_run = true;
  auto& in = s.run().rt().scripted_input();
  const double dt = 1.0 / c.fps;
  const float w = float(c.width);
  in.press({0.5f * w, 900});
  s.step(dt, 20);  // the smoothed frame time settles on the new rate
  in.move({0.55f * w, 900});
  s.step(dt);
  in.move({0.575f * w, 890});
  s.step(dt, 3);
  const float dt60 = float(1.0 / 60.0);
  const float today = ((54.0f * dt60) * 1.3f) + ((27.0f * dt60) * 1.3f);  // 5 % then 2.5 % of 1080
  EXPECT_NEAR(p.transform().position().x, today, 1e-5f);
  if (c.fps == 60 && c.width == 1080) {
    EXPECT_EQ(p.transform().position().x, today);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunSteerScreen,
                         testing::Values(ScreenCase{"Fps30", 30, 1080}, ScreenCase{"Fps60", 60, 1080},
                                         ScreenCase{"Fps120", 120, 1080}, ScreenCase{"Width540", 60, 540},
                                         ScreenCase{"Width1440", 60, 1440}, ScreenCase{"Fps30Width540", 30, 540},
                                         ScreenCase{"Fps120Width1440", 120, 1440}),
                         [](const testing::TestParamInfo<ScreenCase>& i) { return std::string(i.param.name); });

struct DragCase {
  const char* name;
  float travel_px;  // in one frame, 0: press and release only
};

class RunDragBounds : public testing::TestWithParam<DragCase> {};

TEST_P(RunDragBounds, StopsExactlyAtTheBoundOrStaysPut) {
  const DragCase c = GetParam();
  RunScene s;
  PlayerController& p = s.player();
  p.game_run = true;
  auto& in = s.run().rt().scripted_input();
  in.press({540, 900});
  s.run().frames(1);
  if (c.travel_px != 0.0f) {
    in.move({540 + c.travel_px, 900});
    s.run().frames(1);
  }
  in.release();
  s.run().frames(1);
  const float expected = c.travel_px > 0 ? p.max_x : c.travel_px < 0 ? p.min_x : 0.0f;
  EXPECT_EQ(p.transform().position().x, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunDragBounds,
                         testing::Values(DragCase{"FarRight", 5000}, DragCase{"FarLeft", -5000},
                                         DragCase{"PressAndRelease", 0}),
                         [](const testing::TestParamInfo<DragCase>& i) { return std::string(i.param.name); });

TEST(RunSteer, PressAndReleaseInOneFrameMovesNothing) {
  RunScene s;
  s.player().game_run = true;
  auto& in = s.run().rt().scripted_input();
  in.press({100, 100});
  in.release();
  s.run().frames(2);
  EXPECT_EQ(s.player().transform().position().x, 0.0f);
}

// ---------------------------------------------------------------- firing

TEST(RunFire, TheRunnerAloneNeverFires) {
  RunScene s;  // crew 1
  s.player().transform().set_position({0, 0, 14});  // past the first gate, the first block in range
  s.player().game_run = true;
  s.run().seconds(2.0);
  EXPECT_EQ(in_flight(s.pool(0)), 0);
  EXPECT_EQ(s.pool(0).list_bullets.size(), std::size_t(s.pool(0).total_bullets));
}

TEST(RunFire, FirstShotLeavesWhenATargetComesIntoRangeThenEveryIntervalOverFrameTimePlusOne) {
  // Frame times whose multiples stay clear of the interval, so the expected cadence does not
  // hang on the last bit of a float sum.
  for (const double dt : {1.0 / 60.0, 1.0 / 48.0}) {
    SCOPED_TRACE(dt);
    RunScene s(2);
    PlayerController& p = s.player();
    s.run().frames(1);  // the level's blocks, made in the first frame, draw their health in this one
    // The first block of the track, straight ahead, made to last the whole measurement.
    eng::GameObject* first = s.world().find_path("level_1/TrackObjects/block_0");
    ASSERT_TRUE(first && first->get<BreakableObstacle>());
    first->get<BreakableObstacle>()->set_total_count_from_generate_finish(1'000'000);
    p.game_run = true;
    ASSERT_GT(p.time_between_shoot, 0.0f);
    // The timer counts up to the interval, then the next frame fires and starts it over.
    const int interval = int(std::ceil(double(p.time_between_shoot) / dt)) + 1;
    int first_in_range = -1;
    std::vector<int> shots;
    ShotWatch watch(s.pool(0));
    for (int f = 0; f < int(std::lround(2.5 / dt)); ++f) {
      // The ray the player casts this frame, from where its muzzle is before the frame moves it.
      const bool in_range = s.physics()
                                .raycast(p.actual_fire_point->transform.position(), p.transform().forward(),
                                         float(p.distance_ray), std::uint32_t(p.breakable_layer))
                                .has_value();
      if (in_range && first_in_range < 0) first_in_range = f;
      if (!in_range) {
        ASSERT_LT(first_in_range, 0) << "the target left the range at frame " << f;
      }
      const glm::vec3 muzzle = p.actual_fire_point->transform.position();
      s.step(dt);
      const std::vector<Bullet*> fired = watch.fired();
      ASSERT_LE(fired.size(), 1u);
      if (fired.empty()) continue;
      shots.push_back(f);
      const Bullet& b = *fired.front();
      EXPECT_EQ(b.damage, s.player().gun(0)->damage);
      EXPECT_NEAR(glm::distance(b.transform().position(), muzzle), 0.0f, 1e-4f);
      EXPECT_EQ(b.rb->velocity, glm::vec3(0, 0, b.rb_force));
      EXPECT_TRUE(b.object().active_self());
    }
    ASSERT_GT(first_in_range, 0) << "a target must come into range during the run";
    ASSERT_GE(shots.size(), 12u);  // the pool's bullets each fly more than once
    EXPECT_EQ(shots.front(), first_in_range);
    for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i] - shots[i - 1], interval) << i;
  }
}

TEST(RunFire, AnEmptyPoolSkipsTheShotAndTheCadenceStillRestarts) {
  RunScene s(2);
  PlayerController& p = s.player();
  Bullets_Controller& pool = s.pool(0);
  const int total = pool.total_bullets;
  p.transform().set_position({0, 0, 10});  // the first target in range at once
  p.time_between_shoot = 0.0f;             // a shot every frame
  p.game_run = true;
  ShotWatch watch(pool);
  for (int f = 0; f < total; ++f) {
    s.run().frames(1);
    EXPECT_EQ(watch.fired().size(), 1u) << f;
  }
  EXPECT_TRUE(pool.list_bullets.empty());
  EXPECT_EQ(pool.get_bullet(), nullptr);
  s.run().frames(1);
  EXPECT_TRUE(watch.fired().empty());
  EXPECT_EQ(in_flight(pool), total);
  EXPECT_EQ(p.timer, 0.0f);
  // Bullets come back as they hit the target, and the player fires them again.
  std::size_t again = 0;
  for (int f = 0; f < 30; ++f) {
    s.run().frames(1);
    again += watch.fired().size();
    EXPECT_EQ(int(pool.list_bullets.size()) + in_flight(pool), total);
  }
  EXPECT_GT(again, 0u);
  EXPECT_EQ(bullets_of(pool).size(), std::size_t(total));  // nothing was made on the way
}

TEST(RunFire, EachShotFlashesAtTheMuzzleForAFewFramesAndTheFlashRunsWithTheGun) {
  RunScene s(2);
  PlayerController& p = s.player();
  std::vector<MuzzleFlash*> flashes;
  p.object().get_in_children(flashes, true);
  ASSERT_EQ(flashes.size(), 1u);
  const MuzzleFlash& flash = *flashes.front();
  eng::GameObject& look = *flash.object().child(0);
  EXPECT_FALSE(look.active_self()) << "no shot, no flash";
  p.transform().set_position({0, 0, 10});  // the first target in range at once
  p.game_run = true;
  ShotWatch watch(s.pool(0));
  int shots = 0, shown_since_shot = 0;
  for (int f = 0; f < 60; ++f) {
    s.run().frames(1);
    if (!watch.fired().empty()) {
      ++shots;
      shown_since_shot = 0;
      EXPECT_TRUE(look.active_self()) << f;
    }
    if (look.active_self()) {
      ++shown_since_shot;
      // Both under the moving player: the flash stays on the muzzle as the gun runs on.
      EXPECT_NEAR(glm::distance(flash.transform().position(), p.actual_fire_point->transform.position()), 0.0f, 1e-4f);
    }
    EXPECT_LE(shown_since_shot, int(std::ceil(flash.time_max * 60.0f)) + 1) << "brief: " << f;
  }
  EXPECT_GE(shots, 4);
}

// ---------------------------------------------------------------- bullet flight

TEST(RunBullet, ExpiresOnTheFirstFrameItsTimerHasReachedTheLifetime) {
  RunScene s;
  Bullets_Controller& pool = s.pool(3);
  Bullet& b = *pool.get_bullet();
  const std::size_t free = pool.list_bullets.size();
  b.shoot_bullet({30, 5, 0});  // off the track: nothing in its way
  EXPECT_TRUE(b.active);
  EXPECT_FALSE(listed(pool, b));
  EXPECT_EQ(pool.list_bullets.size(), free - 1);
  // 0.03 s frames: the timer first reaches the lifetime after `flying` frames (no multiple of
  // 0.03 lies close to it), and the next frame returns the bullet.
  const double frame = 0.03;
  const int flying = int(std::ceil(double(b.time_max) / frame));
  ASSERT_GT(flying, 1);
  s.step(frame, flying);
  EXPECT_TRUE(b.active);
  EXPECT_NEAR(b.transform().position().z, b.rb_force * float(flying * frame), 1.0f);
  s.step(frame);
  EXPECT_FALSE(b.active);
  EXPECT_FALSE(b.object().active_self());
  EXPECT_EQ(b.timer, 0.0f);
  EXPECT_EQ(b.rb->velocity, glm::vec3(0.0f));
  ASSERT_EQ(pool.list_bullets.size(), free);
  EXPECT_EQ(pool.list_bullets.back().get(), &b);  // at the end of the free list
  const glm::vec3 where = b.transform().position();
  s.step(frame, 3);
  EXPECT_EQ(b.transform().position(), where);  // stands still
}

TEST(RunBullet, TheTemplatesLifetimeIsReplacedByTheShotLifetime) {
  RunScene s;
  Bullet& b = *s.pool(0).get_bullet();
  b.time_max = 3.0f;  // before its first frame
  b.shoot_bullet({30, 5, 0});
  s.run().seconds(0.5);
  EXPECT_FALSE(b.active);
}

// ---------------------------------------------------------------- contacts

// A target that records the damage it takes and where its hit effect should show.
class TargetProbe final : public eng::Component, public BulletTarget {
 public:
  std::vector<int> hits;
  eng::ObjectRef point;
  void bullet_hit(int damage) override { hits.push_back(damage); }
  eng::GameObject* bullet_effect_point() override { return point.get(); }
};

struct Placed {
  eng::GameObject* object;
  TargetProbe* probe;  // nullptr: a plain collider
};

// A solid box collider with the tag at `at`; with a probe whose effect point sits above it.
Placed place(eng::World& w, const std::string& tag, glm::vec3 at, bool with_probe) {
  eng::GameObject& o = w.create_object("target_" + tag);
  o.tag = test_support::tag_named(w, tag);
  o.transform.set_position(at);
  TargetProbe* probe = nullptr;
  if (with_probe) {
    probe = &o.add<TargetProbe>();
    eng::GameObject& point = w.create_object("effect_point", &o);
    point.transform.local_position = {0, 1, 0};
    probe->point = &point;
  }
  o.add<eng::BoxCollider>();
  return {&o, probe};
}

int playing_debris(EffectsController& fx) {
  std::vector<BreakableEffect*> all;
  fx.object().get_in_children(all, true);
  return int(std::count_if(all.begin(), all.end(), [](auto* e) { return e->active_breakable_effect; }));
}
int playing_blood(EffectsController& fx) {
  std::vector<BloodEffect*> all;
  fx.object().get_in_children(all, true);
  return int(std::count_if(all.begin(), all.end(), [](auto* e) { return e->active_bool_effect; }));
}

struct ContactCase {
  const char* name;
  const char* tag;
  bool with_probe;
  bool stops;
  bool damages;
  int debris, blood;
};

class RunContact : public testing::TestWithParam<ContactCase> {};

TEST_P(RunContact, TheTagDecidesDamageEffectAndReturn) {
  const ContactCase c = GetParam();
  RunScene s;
  Placed t = place(s.world(), c.tag, {40, 1, 4}, c.with_probe);
  Bullets_Controller& pool = s.pool(0);
  Bullet& b = *pool.get_bullet();
  b.damage = 7;
  b.shoot_bullet({40, 1, 0});
  s.run().frames(10);  // 10 units of flight: through the box, well within the lifetime
  EXPECT_EQ(b.active, !c.stops);
  EXPECT_EQ(listed(pool, b), c.stops);
  if (t.probe) {
    EXPECT_EQ(t.probe->hits, c.damages ? std::vector<int>{7} : std::vector<int>{});
  }
  EXPECT_EQ(playing_debris(s.effects()), c.debris);
  EXPECT_EQ(playing_blood(s.effects()), c.blood);
  if (c.debris + c.blood > 0) {
    std::vector<BreakableEffect*> d;
    std::vector<BloodEffect*> bl;
    s.effects().object().get_in_children(d);
    s.effects().object().get_in_children(bl);
    const glm::vec3 at = t.probe->point->transform.position();
    for (auto* e : d) {
      if (e->active_breakable_effect) {
        EXPECT_NEAR(glm::distance(e->transform().position(), at), 0.0f, 1e-5f);
      }
    }
    for (auto* e : bl) {
      if (e->active_bool_effect) {
        EXPECT_NEAR(glm::distance(e->transform().position(), at), 0.0f, 1e-5f);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tags, RunContact,
    testing::Values(ContactCase{"Obstacle", "Obstacle", true, true, false, 0, 0},
                    ContactCase{"Breakable", "BreakableObstacle", true, true, true, 1, 0},
                    ContactCase{"BreakableWithoutTarget", "BreakableObstacle", false, true, false, 0, 0},
                    ContactCase{"Barrel", "barell", true, true, true, 0, 0},
                    ContactCase{"Giant", "giant", true, true, true, 0, 1},
                    ContactCase{"Safe", "safe_level", true, true, true, 1, 0},
                    ContactCase{"OtherTag", "Player", true, false, false, 0, 0},
                    ContactCase{"Untagged", "", true, false, false, 0, 0}),
    [](const testing::TestParamInfo<ContactCase>& i) { return std::string(i.param.name); });

TEST(RunContactOrder, OnlyTheFirstContactOfAStepCounts) {
  for (bool block_first : {true, false}) {
    SCOPED_TRACE(block_first ? "block joined first" : "obstacle joined first");
    RunScene s;
    // Both at the same place: the bullet meets them in the same step, in the order they joined.
    Placed first = place(s.world(), block_first ? "BreakableObstacle" : "Obstacle", {40, 1, 4}, true);
    Placed second = place(s.world(), block_first ? "Obstacle" : "BreakableObstacle", {40, 1, 4}, true);
    TargetProbe* block = block_first ? first.probe : second.probe;
    Bullet& b = *s.pool(0).get_bullet();
    b.damage = 2;
    b.shoot_bullet({40, 1, 0});
    s.run().frames(10);
    EXPECT_FALSE(b.active);
    EXPECT_EQ(block->hits.size(), block_first ? 1u : 0u);
  }
}

TEST(RunContact, AHitWithNoFreeEffectStillDamagesAndReturnsTheBullet) {
  RunScene s;
  EffectsController& fx = s.effects();
  while (!fx.list_breakable_effects.empty()) fx.show_breakable_effect({0, -10, 0});
  Placed t = place(s.world(), "BreakableObstacle", {40, 1, 4}, true);
  Bullet& b = *s.pool(0).get_bullet();
  b.damage = 3;
  b.shoot_bullet({40, 1, 0});
  s.run().frames(10);
  EXPECT_EQ(t.probe->hits, std::vector<int>{3});
  EXPECT_FALSE(b.active);
  EXPECT_TRUE(listed(s.pool(0), b));
}

// ---------------------------------------------------------------- hit effects

TEST(RunEffects, PoolsHoldTheirOwnSizesOfHiddenEffects) {
  RunScene s;
  EffectsController& fx = s.effects();
  EXPECT_EQ(fx.list_breakable_effects.size(), std::size_t(fx.total_breakable_effects));
  EXPECT_EQ(fx.list_blood_effects.size(), std::size_t(fx.total_blood_effects));
  EXPECT_NE(fx.total_breakable_effects, fx.total_blood_effects);
  for (auto& e : fx.list_breakable_effects) {
    EXPECT_FALSE(e->object().active_self());
    EXPECT_EQ(e->effectController_script.get(), &fx);
    EXPECT_NE(e->effect.get(), nullptr);
  }
  for (auto& e : fx.list_blood_effects) EXPECT_FALSE(e->object().active_self());
}

TEST(RunEffects, HitsBeyondThePoolShowNothingAndEachReturnsAfterItsTime) {
  RunScene s;
  EffectsController& fx = s.effects();
  const int n = fx.total_breakable_effects;
  BreakableEffect* first = fx.list_breakable_effects.front().get();
  for (int i = 0; i <= n; ++i) fx.show_breakable_effect({float(i), 0, 50});  // one too many
  EXPECT_EQ(playing_debris(fx), n);
  EXPECT_TRUE(fx.list_breakable_effects.empty());
  EXPECT_EQ(playing_blood(fx), 0);
  EXPECT_TRUE(first->object().active_self());
  EXPECT_TRUE(first->effect->is_playing());
  EXPECT_EQ(first->transform().position(), glm::vec3(0, 0, 50));
  // 0.03 s frames: the timer first reaches the time maximum after `shown` frames, and the next
  // frame returns the effect.
  const int shown = int(std::ceil(double(first->time_max_breakable_effect) / 0.03));
  ASSERT_GT(shown, 1);
  s.step(0.03, shown);
  EXPECT_TRUE(first->active_breakable_effect);
  s.step(0.03);
  EXPECT_FALSE(first->active_breakable_effect);
  EXPECT_FALSE(first->object().active_self());
  EXPECT_EQ(first->timer_breakable_effect, 0.0f);
  EXPECT_EQ(fx.list_breakable_effects.size(), std::size_t(n));
  EXPECT_EQ(fx.list_breakable_effects.front().get(), first);  // all returned in the order shown

  BloodEffect* blood = fx.list_blood_effects.front().get();
  fx.show_blood_effect({1, 2, 3});
  EXPECT_TRUE(blood->active_bool_effect);
  EXPECT_EQ(fx.list_blood_effects.size(), std::size_t(fx.total_blood_effects - 1));
  s.run().seconds(blood->time_max_bool_effect + 0.1);
  EXPECT_FALSE(blood->active_bool_effect);
  EXPECT_EQ(fx.list_blood_effects.back().get(), blood);
}

// ---------------------------------------------------------------- pools

// Lends every free member of a pool once, each to a different use; each must be a different one.
template <class T, class Lend>
void expect_each_lent_once(std::vector<eng::Ref<T>>& free, int total, Lend lend) {
  ASSERT_EQ(free.size(), std::size_t(total));
  std::set<T*> lent;
  for (int i = 0; i < total; ++i) {
    ASSERT_FALSE(free.empty()) << i;
    T* next = free.front().get();
    EXPECT_TRUE(lent.insert(next).second) << "lent twice at " << i;
    lend(*next, i);
  }
  EXPECT_TRUE(free.empty());
}

TEST(RunPools, ABulletOrEffectReturnedTwiceIsLentOnce) {
  RunScene s;
  {
    SCOPED_TRACE("bullets");
    Bullets_Controller& pool = s.pool(0);
    Bullet& b = *pool.get_bullet();
    b.shoot_bullet({30, 5, 0});
    b.reset_bullet();
    b.reset_bullet();
    pool.list_bullets.back()->reset_bullet();  // one that was never lent
    expect_each_lent_once(pool.list_bullets, pool.total_bullets,
                          [](Bullet& x, int i) { x.shoot_bullet({30, 5, 2.0f * float(i)}); });
    EXPECT_EQ(pool.get_bullet(), nullptr);
  }
  EffectsController& fx = s.effects();
  {
    SCOPED_TRACE("debris");
    BreakableEffect& e = *fx.list_breakable_effects.front().get();
    fx.show_breakable_effect({0, 0, 50});
    e.reset_breakable_effect();
    e.reset_breakable_effect();
    expect_each_lent_once(fx.list_breakable_effects, fx.total_breakable_effects,
                          [&](BreakableEffect&, int i) { fx.show_breakable_effect({float(i), 0, 50}); });
    EXPECT_EQ(playing_debris(fx), fx.total_breakable_effects);
  }
  {
    SCOPED_TRACE("blood");
    BloodEffect& e = *fx.list_blood_effects.front().get();
    fx.show_blood_effect({0, 0, 50});
    e.reset_breakable_effect();
    e.reset_breakable_effect();
    expect_each_lent_once(fx.list_blood_effects, fx.total_blood_effects,
                          [&](BloodEffect&, int i) { fx.show_blood_effect({float(i), 0, 50}); });
    EXPECT_EQ(playing_blood(fx), fx.total_blood_effects);
  }
}

}  // namespace
}  // namespace crewgun
