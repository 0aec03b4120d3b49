// ProceduralPose: the Animator's state and the game clock pose a figure's named limbs.
#include "engine/render/procedural_pose.h"

#include "engine/host/runtime.h"
#include "engine/render/animator.h"
#include "support/content_fixture.h"
#include "support/content_runtime.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace {

constexpr double dt = 1.0 / 60.0;

// A figure as the content builds it: body pivot at the feet carrying the rest.
const char* figure = R"({"name": "figure", "components": [{"type": "ProceduralPose", "fields": {
  "follow": "character_skin"}}], "children": [
  {"name": "body", "children": [
    {"name": "head", "position": [0, 1.3, 0]},
    {"name": "arm_l", "position": [-0.2, 1.1, 0]},
    {"name": "arm_r", "position": [0.2, 1.1, 0]},
    {"name": "leg_l", "position": [-0.1, 0.55, 0]},
    {"name": "leg_r", "position": [0.1, 0.55, 0]}
  ]}
]})";

// Runner: a figure with its own Animator. Crew: a figure without one, under a rack whose
// owner has a "character_skin" with an Animator. Odd: limb names that match nothing.
class PoseRun : public testing::Test {
 protected:
  void SetUp() override {
    content_.write({
        {"project.json", R"({"scenes": ["main"]})"},
        {"resources/figure.json", figure},
        {"scenes/main.json", R"({"objects": [
          {"name": "Runner", "components": [{"type": "Animator", "fields": {
            "states": ["idle", "run", "dance", "die"]}}],
           "children": [{"template": "figure"}]},
          {"name": "Player", "children": [
            {"name": "character_skin", "components": [{"type": "Animator"}]},
            {"name": "rack", "children": [{"name": "slot", "rotation": [0, 180, 0],
              "children": [{"template": "figure"}]}]}
          ]},
          {"name": "Odd", "components": [{"type": "Animator"}, {"type": "ProceduralPose", "fields": {
            "arm_l": "no_such_limb", "head": "", "speed": 2.0, "amplitude": 0.5, "phase": 0.25}}],
           "children": [{"name": "body"}, {"name": "arm_r", "position": [0.2, 1.1, 0]}]}
        ]})"},
    });
    rt_ = test_support::runtime_on(content_);
    ASSERT_TRUE(rt_->ok() && rt_->start("main"));
    step(1);
  }

  void step(int frames, double frame = dt) {
    for (int i = 0; i < frames; ++i) rt_->step(frame);
  }
  GameObject& at(const char* path) { return *rt_->world().find_path(path); }
  Animator& animator(const char* path) { return *at(path).get<Animator>(); }
  glm::quat rot(const char* path) { return at(path).transform.local_rotation; }
  /// Where a limb hanging along -Y from its pivot points, in its parent's axes.
  glm::vec3 hangs(const char* path) { return rot(path) * glm::vec3(0, -1, 0); }

  test_support::ContentDir content_;
  std::unique_ptr<Runtime> rt_;
};

/// How far apart two rotations are (0 = the same; q and -q are the same rotation).
float apart(const glm::quat& a, const glm::quat& b) { return std::min(glm::length(a - b), glm::length(a + b)); }
const glm::quat none{1, 0, 0, 0};

TEST_F(PoseRun, EachStateDrivesTheLimbs) {
  struct Case {
    const char* state;
    double after;  // seconds in the state before looking
    std::function<void()> check;
  };
  static constexpr const char* body = "Runner/figure/body";
  const Case cases[] = {
      {"idle", 0.5, [this] {
         // Arms hang nearly straight, a little away from the body; legs stand still.
         EXPECT_LT(hangs("Runner/figure/body/arm_l").x, 0.0f);
         EXPECT_GT(hangs("Runner/figure/body/arm_r").x, 0.0f);
         EXPECT_LT(hangs("Runner/figure/body/arm_r").y, -0.95f);
         EXPECT_LT(apart(rot("Runner/figure/body/leg_l"), none), 1e-5f);
       }},
      {"run", 0.0, [this] {
         // Over a stride the legs swing against each other, front and back, and each arm
         // against the leg on its side; the body bobs.
         float widest = 0.0f, highest = 0.0f;
         for (int i = 0; i < 40; ++i) {
           step(1);
           const glm::vec3 l = hangs("Runner/figure/body/leg_l"), r = hangs("Runner/figure/body/leg_r");
           EXPECT_NEAR(l.z, -r.z, 1e-5f);
           if (std::abs(l.z) > 0.05f) {
             EXPECT_LT(hangs("Runner/figure/body/arm_l").z * l.z, 0.0f);
           }
           widest = std::max(widest, std::abs(l.z));
           highest = std::max(highest, at(body).transform.local_position.y);
         }
         EXPECT_GT(widest, 0.5f);
         EXPECT_GT(highest, 0.04f);
       }},
      {"dance", 0.3, [this] {
         EXPECT_GT(hangs("Runner/figure/body/arm_l").y, 0.5f) << "arms up";
         EXPECT_GT(hangs("Runner/figure/body/arm_r").y, 0.5f);
         EXPECT_GT(at(body).transform.local_position.y, 0.05f) << "hopping";
       }},
      {"die", 0.6, [this] {
         // Fallen over backwards: the body's up axis lies along -Z, and stays there.
         const glm::vec3 up = rot(body) * glm::vec3(0, 1, 0);
         EXPECT_NEAR(up.z, -1.0f, 1e-3f);
         const glm::quat lying = rot(body);
         step(30);
         EXPECT_LT(apart(rot(body), lying), 1e-5f);
       }},
      {"wave", 0.4, [this] {  // a state without a pose: the rest pose
         EXPECT_LT(apart(rot(body), none), 1e-5f);
         EXPECT_LT(apart(rot("Runner/figure/body/arm_r"), none), 1e-5f);
       }},
  };
  animator("Runner").states.push_back("wave");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    animator("Runner").play(c.state);
    step(int(c.after / dt + 0.5));
    c.check();
  }
}

TEST_F(PoseRun, TheSameTimeGivesTheSamePoseWhateverTheFrames) {
  const char* limbs[] = {"body", "body/head", "body/arm_l", "body/arm_r", "body/leg_l", "body/leg_r"};
  auto pose = [&] {
    std::vector<glm::quat> q;
    for (const char* l : limbs) q.push_back(rot(("Runner/figure/" + std::string(l)).c_str()));
    q.push_back(glm::quat(at("Runner/figure/body").transform.local_position.y, 0, 0, 0));
    return q;
  };
  animator("Runner").play("run");
  step(59);  // 1 s of game time in all, in frames of 1/60 s
  const auto by_60ths = pose();
  auto* p = at("Runner/figure").get<ProceduralPose>();
  p->apply(rt_->world().time().time);
  EXPECT_EQ(pose(), by_60ths) << "posing again at the same time changes nothing";

  // A fresh run reaching the same time in frames of 1/30 s strikes the same pose.
  SetUp();
  animator("Runner").play("run");
  step(29, 2 * dt);
  step(1, dt);
  const auto by_30ths = pose();
  for (std::size_t i = 0; i + 1 < by_60ths.size(); ++i) EXPECT_LT(apart(by_60ths[i], by_30ths[i]), 1e-5f) << limbs[i];
  EXPECT_NEAR(by_60ths.back().w, by_30ths.back().w, 1e-4f);
}

TEST_F(PoseRun, TheCrewFollowsTheRunnersAnimatorAndItsOwnPlacementIsLeftAlone) {
  animator("Player/character_skin").play("dance");
  step(20);
  EXPECT_EQ(at("Player/rack/slot/figure").get<ProceduralPose>()->pose(), ProceduralPose::Pose::dance);
  EXPECT_GT(hangs("Player/rack/slot/figure/body/arm_r").y, 0.5f);
  EXPECT_LT(apart(rot("Player/rack/slot"), euler_to_quat({0, 180, 0})), 1e-5f);
  EXPECT_LT(apart(rot("Player/rack/slot/figure"), none), 1e-5f);
}

TEST_F(PoseRun, AFigureWithoutAnAnimatorFindsOneWhenItJoinsATreeThatHasOne) {
  animator("Player/character_skin").play("dance");
  animator("Runner").play("die");
  struct Case {
    const char* what;
    std::function<void(GameObject& figure)> join;
    ProceduralPose::Pose expected;
  };
  const Case cases[] = {
      {"placed on the rack", [&](GameObject& f) { f.set_parent(&at("Player/rack"), false); }, ProceduralPose::Pose::dance},
      {"given its own Animator",
       [&](GameObject& f) {
         auto& a = f.add<Animator>();
         a.states = {"idle", "run"};
         a.play("run");
       },
       ProceduralPose::Pose::run},
      {"placed under the runner", [&](GameObject& f) { f.set_parent(&at("Runner"), false); }, ProceduralPose::Pose::die},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* figure = rt_->content().instantiate("figure", rt_->world());
    ASSERT_NE(figure, nullptr);
    step(5);  // alone: nothing to follow, the fallback state
    EXPECT_EQ(figure->get<ProceduralPose>()->pose(), ProceduralPose::Pose::idle);
    c.join(*figure);
    step(5);
    EXPECT_EQ(figure->get<ProceduralPose>()->pose(), c.expected);
  }
}

TEST_F(PoseRun, LimbNamesThatMatchNothingAreSkipped) {
  auto* p = at("Odd").get<ProceduralPose>();
  EXPECT_EQ(p->limb(ProceduralPose::arm_l_limb), nullptr);
  EXPECT_EQ(p->limb(ProceduralPose::head_limb), nullptr);
  EXPECT_EQ(p->limb(ProceduralPose::leg_l_limb), nullptr);
  ASSERT_NE(p->limb(ProceduralPose::arm_r_limb), nullptr);
  EXPECT_FLOAT_EQ(p->amplitude, 0.5f);
  animator("Odd").play("dance");
  step(10);
  EXPECT_GT(apart(rot("Odd/arm_r"), none), 0.5f) << "the limbs that exist are still posed";
}

}  // namespace
}  // namespace eng
