// What a hit shows on the real templates in the real game scene: the flash and squash of the
// target's model, which always end exactly where they began, and the floating damage numbers,
// which show the damage dealt, merge on one target or side by side, and come from a capped pool.
#include "engine/content/content.h"
#include "engine/gui/text_mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/barell_explosive.h"
#include "game/breakable_obstacle.h"
#include "game/bullet.h"
#include "game/damage_numbers.h"
#include "game/giant_escaping.h"
#include "game/hit_punch.h"
#include "game/safe_level.h"
#include "support/game_fixture.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace crewgun {
namespace {

// The game scene on a fresh store (stored damage 1), its player standing still; templates placed
// by the test stand far beside the track (x 40 and beyond), away from the level's own objects.
class Field : public test_support::StoredScene {
 public:
  eng::GameObject& place(const std::string& path, glm::vec3 at) {
    eng::GameObject* o = world().services().get<eng::Content>()->instantiate(path, world());
    EXPECT_NE(o, nullptr) << path;
    o->transform.set_position(at);
    return *o;
  }
  DamageNumbers& numbers() { return *DamageNumbers::instance; }
  /// The number labels showing now.
  std::vector<eng::TextMesh*> shown() {
    std::vector<eng::TextMesh*> out;
    numbers().object().get_in_children(out);
    return out;
  }
};

// A placed target's health, set high enough that the test's hits never break it.
BulletTarget& tough(eng::GameObject& o) {
  if (auto* b = o.get<BreakableObstacle>()) b->total_count = 1000;
  if (auto* b = o.get<BarellExplosive>()) b->total_count = 1000;
  if (auto* s = o.get<SafeLevel>()) s->health = 1000;
  if (auto* g = o.get<GiantEscaping>()) g->healt = g->health_max = 1000;
  return *o.get<BulletTarget>();
}

// Every mesh colour and every placement of the model's children, to compare with the rest.
struct Look {
  std::vector<glm::vec4> colours;
  std::vector<glm::vec3> positions, scales;
  explicit Look(const eng::GameObject& model) {
    std::vector<eng::MeshRenderer*> meshes;
    model.get_in_children(meshes, true);
    for (const eng::MeshRenderer* m : meshes) colours.push_back(m->colour);
    for (std::size_t i = 0; i < model.child_count(); ++i) {
      positions.push_back(model.child(i)->transform.local_position);
      scales.push_back(model.child(i)->transform.local_scale);
    }
  }
  bool operator==(const Look&) const = default;
  float brightness() const {
    float sum = 0.0f;
    for (const glm::vec4& c : colours) sum += c.r + c.g + c.b;
    return sum;
  }
};

eng::GameObject& model_of(eng::GameObject& target) {
  if (auto* g = target.get<GiantEscaping>()) return *g->giant.get();
  if (auto* s = target.get<SafeLevel>()) return *s->model.get();
  return *target.child(0);
}

TEST(HitPunch, AHitFlashesAndSquashesTheModelAndOverlappingHitsSettleExactlyAtRest) {
  struct Case {
    const char* path;
    bool squashes;
  };
  for (const Case c : {Case{"track/block", true}, Case{"track/block_money_3", true}, Case{"track/barrel", true},
                       Case{"track/finish_block_4", true}, Case{"track/safe", true}, Case{"track/giant", false}}) {
    SCOPED_TRACE(c.path);
    Field f;
    eng::GameObject& o = f.place(c.path, {40, 0, 10});
    f.run().frames(1);
    BulletTarget& target = tough(o);
    eng::GameObject& model = model_of(o);
    ASSERT_NE(model.get<HitPunch>(), nullptr);
    const Look rest(model);
    const float lowest = model.child(0)->transform.local_scale.y;

    target.bullet_hit(1);
    f.run().frames(1);
    const Look hit(model);
    EXPECT_GT(hit.brightness(), rest.brightness() * 1.2f) << "the meshes flash towards white";
    for (std::size_t i = 0; i < hit.colours.size(); ++i) EXPECT_EQ(hit.colours[i].a, rest.colours[i].a);
    if (c.squashes) {
      EXPECT_LT(model.child(0)->transform.local_scale.y, lowest) << "squashed down";
      EXPECT_GT(model.child(0)->transform.local_scale.x, rest.scales[0].x) << "and out";
    } else {
      EXPECT_EQ(hit.positions, rest.positions);
      EXPECT_EQ(hit.scales, rest.scales);
    }

    // Two more hits before the first punch is over: each starts again from the rest values,
    // never from the flashed or squashed ones.
    f.run().frames(2);
    target.bullet_hit(1);
    f.run().frames(3);
    target.bullet_hit(1);
    f.run().seconds(0.3);
    EXPECT_EQ(Look(model), rest);
    EXPECT_LT(model.get<HitPunch>()->punch_age(), 0.0f);
  }
}

TEST(HitPunch, ABreakingHitLeavesTheHiddenModelAtRest) {
  Field f;
  eng::GameObject& o = f.place("track/block", {40, 0, 10});
  f.run().frames(1);
  auto& block = *o.get<BreakableObstacle>();
  const Look rest(*o.child(0));
  block.set_total_count_from_generate_finish(5);
  block.decrease_count(2);
  f.run().frames(2);
  block.decrease_count(2);  // 5 - 3 - 3: breaks mid-punch
  EXPECT_FALSE(o.child(0)->active_self());
  EXPECT_EQ(Look(*o.child(0)), rest);
}

TEST(DamageNumbers, AHitShowsTheDamageDealtRisingAboveTheTargetThenTheLabelGoesBackToThePool) {
  Field f;
  eng::GameObject& o = f.place("track/block", {40, 0, 10});
  f.run().frames(1);
  auto& block = *o.get<BreakableObstacle>();
  block.set_total_count_from_generate_finish(50);
  ASSERT_TRUE(f.shown().empty());

  block.decrease_count(4);  // 4 + the stored 1
  f.run().frames(1);
  std::vector<eng::TextMesh*> shown = f.shown();
  ASSERT_EQ(shown.size(), 1u);
  eng::TextMesh& number = *shown.front();
  EXPECT_EQ(number.text, "-5");
  const glm::vec3 count_at = block.txt_count->transform().position();
  const glm::vec3 start = number.transform().position();
  EXPECT_GT(start.y, count_at.y + 1.0f) << "clear of the block's own count";
  EXPECT_NEAR(start.x, count_at.x, 0.5f);

  f.run().seconds(0.3);
  EXPECT_GT(number.transform().position().y, start.y + 0.5f) << "it rises";
  EXPECT_EQ(number.alpha(), 1.0f);
  f.run().seconds(0.3);
  EXPECT_LT(number.alpha(), 1.0f) << "and fades at the end";
  f.run().seconds(0.2);
  EXPECT_TRUE(f.shown().empty()) << "gone after its life";

  block.set_total_count_from_generate_finish(1500);
  block.decrease_count(1499);  // a breaking hit in the thousands reads like the counts do
  f.run().frames(1);
  ASSERT_EQ(f.shown().size(), 1u);
  EXPECT_EQ(f.shown().front()->text, "-1.50K");
}

TEST(DamageNumbers, HitsOnOneTargetInQuickSuccessionAddUpInOneNumberAndLaterOnesTakeANewOne) {
  Field f;
  eng::GameObject& a = f.place("track/block", {40, 0, 10});
  eng::GameObject& b = f.place("track/barrel", {44, 0, 10});
  f.run().frames(1);
  BulletTarget& ta = tough(a);
  BulletTarget& tb = tough(b);
  ta.bullet_hit(2);
  f.run().frames(6);  // 0.1 s: within the merge time
  ta.bullet_hit(2);
  tb.bullet_hit(1);  // another target has its own number
  f.run().frames(1);
  std::vector<std::string> texts;
  for (eng::TextMesh* t : f.shown()) texts.push_back(t->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"-6", "-2"}));

  f.run().seconds(0.3);  // past the merge time of the first number, which is still rising
  ta.bullet_hit(2);
  f.run().frames(1);
  texts.clear();
  for (eng::TextMesh* t : f.shown()) texts.push_back(t->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"-6", "-2", "-3"}));
}

TEST(DamageNumbers, ABarrelsBlastOverTheBlocksBesideItShowsOneSum) {
  Field f;
  eng::GameObject& barrel = f.place("track/barrel", {40, 0, 10});
  eng::GameObject& left = f.place("track/block", {38.2f, 0, 10});
  eng::GameObject& right = f.place("track/block", {41.8f, 0, 10});
  f.run().frames(1);
  barrel.get<BarellExplosive>()->total_count = 1;
  left.get<BreakableObstacle>()->set_total_count_from_generate_finish(7);
  right.get<BreakableObstacle>()->set_total_count_from_generate_finish(9);
  barrel.get<BarellExplosive>()->decrease_count(1);  // 1 + 1 breaks it, and the blast breaks both
  ASSERT_LE(left.get<BreakableObstacle>()->total_count, 0);
  ASSERT_LE(right.get<BreakableObstacle>()->total_count, 0);
  f.run().frames(1);
  std::vector<eng::TextMesh*> shown = f.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front()->text, "-20") << "2 on the barrel, then 7 + 1 and 9 + 1: the blast deals each block its health";
}

TEST(DamageNumbers, AtFullFireThePoolStaysItsSizeAndTheNewestHitsShow) {
  Field f;
  const int pool = f.numbers().total_numbers;
  ASSERT_GT(pool, 0);
  const std::size_t labels = f.numbers().object().child_count();
  std::vector<BulletTarget*> targets;
  for (int i = 0; i < pool + 3; ++i) targets.push_back(&tough(f.place("track/block", {40.0f + 4.0f * float(i), 0, 10})));
  f.run().frames(1);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    targets[i]->bullet_hit(int(i) + 1);  // shows -(i + 2)
    f.run().frames(1);
  }
  EXPECT_EQ(f.numbers().object().child_count(), labels) << "no label is made after start-up";
  std::vector<std::string> texts;
  for (eng::TextMesh* t : f.shown()) texts.push_back(t->text);
  ASSERT_EQ(int(texts.size()), pool);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-" + std::to_string(k + 2)), 0) << "the oldest gave way";
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "-" + std::to_string(pool + 4)), 1) << "the newest shows";
}

}  // namespace
}  // namespace crewgun
