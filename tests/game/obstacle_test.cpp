// The five hazards and the turning platform as the level creator holds them, on the real
// templates beside the game scene's runner and crew: one touch acts once (however many of its
// volumes the player meets), knocks 30 % of the shown crew off and, for the loose pipe, takes the
// hazard away; the turning ones turn at their speed and their arms sweep into a player who
// stands still; a player steering past in the free lane, as the levels leave it, passes
// untouched.
#include "engine/content/content.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "game/create_level.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/obstacle.h"
#include "game/player_controller.h"
#include "game/rotate_obstacle.h"
#include "support/game_fixture.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace crewgun {
namespace {

struct Kind {
  const char* name;                // the hazard name level authors use
  eng::TemplateRef CreateLevel::*ref;
  bool breakable;
  float speed;        // degrees per second; 0: standing still
  float half_width;   // the ground it denies across the track (a turning one: its swept radius)
};

constexpr Kind kinds[] = {
    {"Obstacle Double Pipe", &CreateLevel::pref_obstacle_double_pipe, false, 0.0f, 1.95f},
    {"Obstacle Pipe", &CreateLevel::pref_obstacle_pipe, true, 0.0f, 1.35f},
    {"SpikesObstacle", &CreateLevel::pref_spike_obstacle, false, 0.0f, 1.3f},
    {"PipeObstacle", &CreateLevel::pref_pipe_obstacle, false, 0.0f, 0.6f},
    {"Spinning Sticks With Spikes", &CreateLevel::pref_spinning_sticks, false, 120.0f, 2.27f},
    {"turning platform", &CreateLevel::pref_turn_platform, false, 60.0f, 2.66f},
};

// The game scene with a crew of 10 (gun 3 shows 9), the runner standing still on the first
// level's start line.
class Scene : public test_support::StoredScene {
 public:
  Scene()
      : StoredScene([](GameManager& gm) {
          gm.set_count_stickman(9);
          for (int k = 1; k <= 4; ++k) gm.setskin(k, 1);
        }) {}

  eng::GameObject& place(const Kind& k, glm::vec3 at) {
    EXPECT_NE(CreateLevel::instance, nullptr);
    const eng::TemplateRef& ref = CreateLevel::instance->*k.ref;
    eng::GameObject* o = world().services().get<eng::Content>()->instantiate(ref, world());
    EXPECT_NE(o, nullptr) << k.name << ": " << ref.path;
    o->transform.set_position(at);
    return *o;
  }
  int touches() const {
    const auto& lines = const_cast<Scene*>(this)->run().lines;
    return int(std::count(lines.begin(), lines.end(), "obstcale"));
  }
};

// Each hazard of game/level_kinds.h goes by one name: the level creator holds track/<name> as
// pref_<name>, which is a hazard, and the table above has a row for it.
TEST(Hazards, EachListedHazardIsTheTemplateOfItsOneName) {
  Scene s;
  ASSERT_NE(CreateLevel::instance, nullptr);
  struct Row {
    const char* name;
    eng::TemplateRef CreateLevel::*ref;
  };
#define CREWGUN_HAZARD_ROW(name, placeholder, tried) Row{#name, &CreateLevel::pref_##name},
  for (const Row& row : {CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_ROW)}) {
#undef CREWGUN_HAZARD_ROW
    SCOPED_TRACE(row.name);
    EXPECT_EQ((CreateLevel::instance->*row.ref).path, std::string("track/") + row.name);
    EXPECT_TRUE(std::any_of(std::begin(kinds), std::end(kinds), [&](const Kind& k) { return k.ref == row.ref; }));
  }
}

TEST(Hazards, EachIsAnObstacleOnTheTrackThatActsOnceAndKnocksThirtyPercentOff) {
  Scene s;
  PlayerController& p = s.player();
  p.game_run = true;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(p.current_gun()->count_active_stickman, 9);
    const int crew = p.count_stickman, touched = s.touches();
    // Centred on the runner: the player meets every volume of the hazard at once (the crossed
    // sticks, the platform's pillar and arm).
    eng::GameObject& h = s.place(k, p.transform().position());
    EXPECT_EQ(test_support::tag_name(h), "Obstacle");
    Obstacle* obstacle = h.get<Obstacle>();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->is_breakable, k.breakable);
    EXPECT_EQ(h.get<RotateObstacle>() != nullptr, k.speed > 0.0f);
    const eng::ObjectId id = h.id();
    s.run().frames(2);
    EXPECT_EQ(s.touches() - touched, 1);
    EXPECT_EQ(crew - p.count_stickman, 2) << "30 % of 9 shown, rounded down";
    EXPECT_TRUE(p.game_run);
    eng::GameObject* still = s.world().resolve(id);
    EXPECT_EQ(still == nullptr, k.breakable) << "only the loose pipe is taken away";
    if (still) {
      EXPECT_FALSE(obstacle->active);
      // Away and back again: it acts no more.
      still->transform.set_position({40, 0, 0});
      s.run().frames(2);
      still->transform.set_position(p.transform().position());
      s.run().frames(2);
      EXPECT_EQ(s.touches() - touched, 1);
      EXPECT_EQ(crew - p.count_stickman, 2);
      s.world().destroy(*still);
    }
    p.increase_stickman_gun();  // the crew back to 9 shown for the next one
    p.increase_stickman_gun();
    s.run().frames(1);
  }
}

TEST(Hazards, TheTurningOnesTurnAboutTheirUprightAxisAtTheirSpeed) {
  for (const Kind& k : kinds) {
    if (k.speed == 0.0f) continue;
    SCOPED_TRACE(k.name);
    Scene s;
    eng::GameObject& h = s.place(k, {40, 0, 0});
    EXPECT_FLOAT_EQ(h.get<RotateObstacle>()->speed_rotate, k.speed);
    const glm::quat before = h.transform.local_rotation;
    s.run().frames(30);  // half a second
    const glm::quat expected = before * glm::angleAxis(glm::radians(k.speed * 0.5f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(std::abs(glm::dot(h.transform.local_rotation, expected)), 1.0f, 1e-4f);
  }
}

TEST(Hazards, TheTurningPlatformsArmSweepsIntoAPlayerStandingBesideIt) {
  Scene s;
  PlayerController& p = s.player();
  const int crew = p.count_stickman;
  // The pillar 1.6 to the runner's right, the arm pointing away from it: nothing touches yet.
  const Kind& platform = kinds[5];
  eng::GameObject& h = s.place(platform, p.transform().position() + glm::vec3(1.6f, 0, 0));
  s.run().frames(90);  // a quarter turn and more: the arm points along the track, still clear
  EXPECT_EQ(s.touches(), 0);
  EXPECT_EQ(p.count_stickman, crew);
  s.run().frames(100);  // past half a turn: the arm has swept across the runner's place
  EXPECT_EQ(s.touches(), 1);
  EXPECT_EQ(crew - p.count_stickman, 2);
  EXPECT_FALSE(h.get<Obstacle>()->active);
}

TEST(Hazards, APlayerSteeringPastInTheFreeLaneIsNotTouched) {
  struct Side {
    float sign;
    float clearance;  // between the player's side and the denied ground
    bool touched;
  };
  Scene s;
  PlayerController& p = s.player();
  const glm::vec3 start = p.transform().position();
  p.game_run = true;
  for (const Kind& k : kinds) {
    for (const Side side : {Side{1, 0.15f, false}, Side{-1, 0.15f, false}, Side{1, -0.3f, true}}) {
      // A turning one touches a player pressed in past its reach only when its arm comes round.
      if (side.touched && k.speed > 0.0f) continue;
      SCOPED_TRACE(testing::Message() << k.name << ", clearance " << side.clearance << " on side " << side.sign);
      p.transform().set_position(start);
      s.run().frames(1);
      const int touched = s.touches();
      // Ahead of the runner, offset so that the player's side (0.8 from its centre) keeps the
      // clearance from the ground the hazard denies.
      const float dx = side.sign * (k.half_width + 0.8f + side.clearance);
      eng::GameObject& h = s.place(k, start + glm::vec3(dx, 0, 6.0f));
      const eng::ObjectId id = h.id();
      s.run().seconds(1.6);  // past it
      EXPECT_GT(p.transform().position().z, start.z + 6.0f + 3.0f);
      EXPECT_EQ(s.touches() - touched, side.touched ? 1 : 0);
      if (eng::GameObject* still = s.world().resolve(id)) s.world().destroy(*still);
      s.run().frames(1);
    }
  }
}

}  // namespace
}  // namespace crewgun
