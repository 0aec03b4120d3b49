// The crew of a run on the real game scene: the starting crew, growing and shrinking across the
// rack of guns, the arrival and departure animations, the loss, the end pose and the developer keys.
#include "engine/gui/text.h"
#include "engine/render/animator.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/player_controller.h"
#include "game/stickman.h"
#include "ui/ui_manager.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace crewgun {
namespace {

using test_support::GameRun;

// The game scene with a fresh store; `progress` edits the stored progress before the scene that
// is tested is built.
class CrewScene : public test_support::StoredScene {
 public:
  explicit CrewScene(const std::function<void(GameManager&)>& progress = {}) : StoredScene(progress) {}

  GunController& gun(int k) { return *player().gun(k); }
  eng::GameObject& skin() { return *player().character_skin.get(); }
};

auto crew(int stored, std::initializer_list<int> skins = {}) {
  return [stored, skins = std::vector<int>(skins)](GameManager& gm) {
    gm.set_count_stickman(stored);
    for (int k : skins) gm.setskin(k, 1);
  };
}

int shown(const GunController& g) {
  return int(std::count_if(g.stickman_list.begin(), g.stickman_list.end(),
                           [](const eng::ObjectRef& s) { return s->active_self(); }));
}

bool slot_shown(const GunController& g, int i) { return g.stickman_list[std::size_t(i)]->active_self(); }

// Slot i stands at its home placement (within float noise of the tweens' end values).
void expect_home(const GunController& g, int i) {
  eng::GameObject& s = *g.stickman_list[std::size_t(i)].get();
  const Stickman& home = *s.get<Stickman>();
  EXPECT_NEAR(glm::distance(s.transform.local_position, home.pos), 0.0f, 1e-4f) << "slot " << i;
  const glm::quat q = eng::euler_to_quat(home.rot);
  EXPECT_NEAR(std::abs(glm::dot(s.transform.local_rotation, q)), 1.0f, 1e-4f) << "slot " << i;
}

// ---------------------------------------------------------------- start-up

TEST(RunStartUp, RackOfFourteenGunsGrowingInCapacityWithTheirPools) {
  CrewScene s;
  PlayerController& p = s.player();
  ASSERT_EQ(p.gun_list.size(), 14u);
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(p.gun(k), nullptr);
    EXPECT_EQ(&p.gun(k)->object(), p.object().find_child("rack")->child(std::size_t(k)));
    if (k > 0) {
      EXPECT_GT(p.gun(k)->capacity(), p.gun(k - 1)->capacity());
    }
    EXPECT_EQ(shown(*p.gun(k)), 0);
    ASSERT_TRUE(p.list_bullets_type[std::size_t(k)]);
  }
  EXPECT_GE(p.gun(0)->capacity(), 3);
  EXPECT_GT(p.gun(1)->capacity(), 3);
  EXPECT_EQ(p.actual_fire_point.get(), p.gun(0)->fire_point.get());
  EXPECT_EQ(p.distance_ray, 20);  // the stored range
  EXPECT_FLOAT_EQ(p.timer, p.time_between_shoot);
  EXPECT_FLOAT_EQ(p.horizontal_speed, 1.3f);
  EXPECT_EQ(p.current_anim, "idle");
  EXPECT_FALSE(p.game_run);
}

struct StartCase {
  int stored;
  int count_stickman;
  int gun0_shown;
  bool runner_shown;
};

class RunStartingCrew : public testing::TestWithParam<StartCase> {};

TEST_P(RunStartingCrew, StoredCrewBuildsTheCrewOnGunZero) {
  const StartCase c = GetParam();
  CrewScene s(crew(c.stored));
  EXPECT_EQ(s.player().count_stickman, c.count_stickman);
  EXPECT_EQ(s.gun(0).count_active_stickman, c.gun0_shown);
  EXPECT_EQ(shown(s.gun(0)), c.gun0_shown);
  EXPECT_EQ(s.skin().active_self(), c.runner_shown);
  EXPECT_EQ(s.player().current_gun_index, 0);
  s.run().seconds(0.5);
  for (int i = 0; i < c.gun0_shown; ++i) expect_home(s.gun(0), i);
}

INSTANTIATE_TEST_SUITE_P(Crews, RunStartingCrew,
                         testing::Values(StartCase{1, 1, 0, true},  // the runner alone, gun 0 empty
                                         StartCase{2, 3, 3, false}));

// A damaged stored crew (the largest int) starts at once: it is clamped to the biggest gun, past
// which more stickmen show nothing more, and the stored value is left as it is.
TEST(RunStartUp, HugeStoredCrewIsClampedToTheBiggestGun) {
  struct Case {
    const char* name;
    std::vector<int> skins;
    int gun;  // where the crew ends up
  };
  const Case cases[] = {
      {"no skin: gun 0 full", {}, 0},
      {"every skin: the last gun full", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrewScene s([&](GameManager& gm) {
      gm.set_count_stickman(2147483647);
      for (int k : c.skins) gm.setskin(k, 1);
    });
    PlayerController& p = s.player();
    int most = 0;
    for (int k = 0; k < 14; ++k) most = std::max(most, s.gun(k).capacity());
    EXPECT_EQ(p.count_stickman, most + 1);
    EXPECT_EQ(p.current_gun_index, c.gun);
    EXPECT_EQ(shown(s.gun(c.gun)), s.gun(c.gun).capacity());
    EXPECT_FALSE(s.skin().active_self());
    EXPECT_EQ(GameManager::instance->get_count_stickman(), 2147483647);
  }
}

// ---------------------------------------------------------------- growing and shrinking

TEST(RunCrew, FirstIncreaseShowsTwoStickmenAndHidesTheRunner) {
  CrewScene s;
  s.run().key(eng::Key::W);
  EXPECT_EQ(s.player().count_stickman, 2);
  EXPECT_EQ(s.gun(0).count_active_stickman, 2);
  EXPECT_TRUE(slot_shown(s.gun(0), 0));
  EXPECT_TRUE(slot_shown(s.gun(0), 1));
  EXPECT_FALSE(slot_shown(s.gun(0), 2));
  EXPECT_FALSE(s.skin().active_self());
  EXPECT_FALSE(s.gun(0).is_full);
  // They leap in from in front of the gun and settle in their slots.
  EXPECT_GT(s.gun(0).stickman_list[0]->transform.local_position.z, 0.0f);
  s.run().seconds(0.45);
  expect_home(s.gun(0), 0);
  expect_home(s.gun(0), 1);
}

TEST(RunCrew, WithoutTheSkinTheCrewCountsOnWhileGunZeroStaysFull) {
  CrewScene s(crew(2));  // crew 3: gun 0 full
  eng::GameObject* muzzle = s.player().actual_fire_point.get();
  for (int i = 0; i < 4; ++i) s.run().key(eng::Key::W);  // past gun 1's capacity of 5
  EXPECT_EQ(s.player().count_stickman, 7);
  EXPECT_EQ(s.player().current_gun_index, 0);
  EXPECT_TRUE(s.gun(0).is_full);
  EXPECT_EQ(s.gun(0).count_active_stickman, 3);
  EXPECT_EQ(shown(s.gun(0)), 3);
  EXPECT_EQ(shown(s.gun(1)), 0);
  EXPECT_EQ(s.player().actual_fire_point.get(), muzzle);
}

TEST(RunCrew, WithTheSkinTheCrewMovesUpAndBackDownTheRack) {
  CrewScene s(crew(2, {1}));  // crew 3 on gun 0 (capacity 3); gun 1 holds 5
  PlayerController& p = s.player();
  const int c1 = s.gun(1).capacity();
  ASSERT_EQ(c1, 5);

  s.run().key(eng::Key::W);  // 4: not gun 1's capacity yet
  EXPECT_EQ(p.current_gun_index, 0);
  s.run().key(eng::Key::W);  // 5: moves up
  EXPECT_EQ(p.count_stickman, 5);
  EXPECT_EQ(p.current_gun_index, 1);
  EXPECT_EQ(p.current_bullet_index, 1);
  EXPECT_EQ(p.actual_fire_point.get(), s.gun(1).fire_point.get());
  EXPECT_EQ(shown(s.gun(0)), 0);
  EXPECT_EQ(s.gun(0).count_active_stickman, 0);
  EXPECT_EQ(shown(s.gun(1)), c1);
  EXPECT_EQ(s.gun(1).count_active_stickman, c1);
  EXPECT_FALSE(s.gun(1).is_full);  // filled all at once, not one by one
  s.run().seconds(0.45);
  for (int i = 0; i < c1; ++i) expect_home(s.gun(1), i);

  s.run().key(eng::Key::C);  // 4 left: one leaves gun 1
  EXPECT_EQ(p.current_gun_index, 1);
  EXPECT_EQ(s.gun(1).count_active_stickman, 4);
  s.run().seconds(0.55);
  EXPECT_FALSE(slot_shown(s.gun(1), 4));
  expect_home(s.gun(1), 4);

  s.run().key(eng::Key::C);  // 4 before the call, gun 0's capacity + 1: back down
  EXPECT_EQ(p.count_stickman, 3);
  EXPECT_EQ(p.current_gun_index, 0);
  EXPECT_EQ(p.current_bullet_index, 0);
  EXPECT_EQ(p.actual_fire_point.get(), s.gun(0).fire_point.get());
  EXPECT_EQ(shown(s.gun(1)), 0);
  EXPECT_EQ(s.gun(1).count_active_stickman, -1);  // left with 4 of 5: the count drifts
  EXPECT_EQ(s.gun(0).count_active_stickman, 3);
  EXPECT_EQ(shown(s.gun(0)), 3);

  s.run().key(eng::Key::W);  // 4: gun 0 is still marked full
  EXPECT_EQ(p.current_gun_index, 0);
  s.run().key(eng::Key::W);  // 5: up again; the drifted count comes back to 4, every slot shown
  EXPECT_EQ(p.current_gun_index, 1);
  EXPECT_EQ(shown(s.gun(1)), c1);
  EXPECT_EQ(s.gun(1).count_active_stickman, 5);  // 4 after the return, then the addition
}

TEST(RunCrew, OnTheLastGunTheCrewCountsOnAndTheGunStaysFull) {
  std::initializer_list<int> all_skins = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  CrewScene s([&](GameManager& gm) {
    for (int k : all_skins) gm.setskin(k, 1);
  });
  PlayerController& p = s.player();
  const int last = s.gun(13).capacity();
  while (p.count_stickman < last) s.run().key(eng::Key::W);
  ASSERT_EQ(p.current_gun_index, 13);
  EXPECT_EQ(shown(s.gun(13)), last);
  for (int i = 0; i < 3; ++i) s.run().key(eng::Key::W);
  EXPECT_EQ(p.count_stickman, last + 3);
  EXPECT_EQ(p.current_gun_index, 13);
  EXPECT_EQ(p.current_bullet_index, 13);
  EXPECT_EQ(s.gun(13).count_active_stickman, last);
  EXPECT_EQ(shown(s.gun(13)), last);
  EXPECT_FLOAT_EQ(p.get_percent_from_gun(30), float(last) * 30.0f / 100.0f);
}

TEST(RunCrew, PercentOfTheCurrentGunsCrew) {
  CrewScene s;
  s.gun(0).count_active_stickman = 7;
  EXPECT_FLOAT_EQ(s.player().get_percent_from_gun(30), 2.1f);
}

TEST(RunCrew, AStickmanThatRejoinsWhileLeavingEndsUpShownInItsSlot) {
  CrewScene s(crew(2));  // 3 on gun 0
  s.run().key(eng::Key::C);  // slot 2 starts leaving
  s.run().frames(5);
  s.run().key(eng::Key::W);  // and comes back before it has landed
  s.run().seconds(1.0);
  EXPECT_EQ(s.gun(0).count_active_stickman, 3);
  EXPECT_TRUE(slot_shown(s.gun(0), 2));
  expect_home(s.gun(0), 2);
}

// ---------------------------------------------------------------- losing

struct LossCase {
  const char* name;
  int stored;
  bool running;
  bool lost;
};

class RunLoss : public testing::TestWithParam<LossCase> {};

TEST_P(RunLoss, RemovingFromAGunOfTwoOrFewerLosesOnlyDuringARun) {
  const LossCase c = GetParam();
  CrewScene s(crew(c.stored));
  PlayerController& p = s.player();
  GunController& g = s.gun(0);
  if (c.stored == 2) {
    s.run().key(eng::Key::C);  // 3 -> 2 shown, never a loss
    s.run().seconds(0.6);
    ASSERT_EQ(g.count_active_stickman, 2);
  }
  const int before = g.count_active_stickman;
  p.game_run = c.running;
  s.run().key(eng::Key::C);
  EXPECT_EQ(s.logged("lose"), c.lost);
  ASSERT_NE(UiManager::instance, nullptr);
  EXPECT_EQ(UiManager::instance->ending(), c.lost ? UiManager::Ending::lose : UiManager::Ending::none);
  EXPECT_EQ(UiManager::instance->endings_shown(), c.lost ? 1 : 0);
  EXPECT_EQ(p.game_run, c.running && !c.lost);
  EXPECT_EQ(p.is_finish, c.lost);
  EXPECT_EQ(g.count_active_stickman, before);  // a loss leaves the count as it is
  if (!c.lost) {
    EXPECT_EQ(shown(g), before);
    return;
  }
  if (before == 0) {
    EXPECT_FALSE(s.skin().active_self());
    return;
  }
  // The whole row is thrown off, hidden slots included, and lands hidden at home.
  EXPECT_EQ(shown(g), g.capacity());
  s.run().seconds(0.85);
  EXPECT_EQ(shown(g), 0);
  for (int i = 0; i < g.capacity(); ++i) expect_home(g, i);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunLoss,
                         testing::Values(LossCase{"TwoShownDuringARun", 2, true, true},
                                         LossCase{"EmptyGunDuringARun", 1, true, true},
                                         LossCase{"TwoShownWithoutARun", 2, false, false},
                                         LossCase{"EmptyGunWithoutARun", 1, false, false}),
                         [](const testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- guns off the rack

// A gun built in the test, with `n` slots.
GunController& small_gun(GameRun& run, int n) {
  eng::GameObject& o = run.world().create_object("small_gun");
  GunController& g = o.add<GunController>();
  for (int i = 0; i < n; ++i) {
    eng::GameObject& slot = run.world().create_object("slot", &o);
    slot.add<Stickman>();
    slot.set_active(false);
    g.stickman_list.emplace_back(&slot);
  }
  return g;
}

TEST(RunGun, SmallGunsFillWithoutReadingPastTheirSlots) {
  CrewScene s;
  GunController& two = small_gun(s.run(), 2);
  two.active_stickman();
  EXPECT_EQ(two.count_active_stickman, 2);
  EXPECT_FALSE(two.is_full);
  two.active_stickman();
  EXPECT_EQ(two.count_active_stickman, 2);
  EXPECT_EQ(shown(two), 2);

  GunController& one = small_gun(s.run(), 1);
  one.active_stickman();
  EXPECT_EQ(one.count_active_stickman, 2);
  EXPECT_EQ(shown(one), 1);
  one.lose_stickman_in_game();  // two counted, one slot: only the slot there is
  s.run().seconds(0.85);
  EXPECT_EQ(shown(one), 0);
}

// ---------------------------------------------------------------- end of the run and debug

TEST(RunEnd, FinalLoseThrowsTheCrewOffAndTheRunnerDances) {
  CrewScene s(crew(2));
  PlayerController& p = s.player();
  p.change_animation("run");
  p.change_animation("run");  // the same state is not restarted
  p.final_lose();
  EXPECT_EQ(shown(s.gun(0)), s.gun(0).capacity());
  EXPECT_TRUE(s.skin().active_self());
  const glm::vec3 e = s.skin().transform.local_euler();
  EXPECT_NEAR(e.y, 180.0f, 1e-3f);
  EXPECT_EQ(p.current_anim, "dance");
  const auto& played = s.skin().get<eng::Animator>()->played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].state, "run");
  EXPECT_EQ(played[1].state, "dance");
  s.run().seconds(0.85);
  EXPECT_EQ(shown(s.gun(0)), 0);
}

TEST(RunDebug, SteeringGainStepsUpOnItsLabelAndRetryReloads) {
  CrewScene s;
  eng::Text& label = s.run().world().create_object("speed").add<eng::Text>();
  s.player().txt = &label;
  s.player().increase_speed_horizontal();
  EXPECT_FLOAT_EQ(s.player().horizontal_speed, 1.4f);
  EXPECT_EQ(label.text, "1.4");

  const std::size_t loads = s.run().scenes.size();
  s.player().retrygame();
  s.run().frames(2);
  EXPECT_EQ(s.run().scenes.size(), loads + 1);
  EXPECT_EQ(s.run().scene(), "levels");
  EXPECT_EQ(s.player().count_stickman, 1);  // a new player
}

}  // namespace
}  // namespace crewgun
