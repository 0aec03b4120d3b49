// Hazards, numbered blocks and explosive barrels, placed in code: what a hit, a break, a spill and
// an explosion do on the saved progress alone, and what a finish block and a hazard touch do beside
// the real game scene's track, with its runner and crew.
#include "engine/core/random.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_effect.h"
#include "game/barell_explosive.h"
#include "game/breakable_obstacle.h"
#include "game/count_text.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/obstacle.h"
#include "game/player_controller.h"
#include "game/rotate_obstacle.h"
#include "ui/ui_manager.h"
#include "support/game_fixture.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace crewgun {
namespace {

// ---------------------------------------------------------------- count text

TEST(CountText, ThousandsWithTwoDecimalsAboveAThousandElsePlain) {
  // Value fed to count_text beside the exact text expected back.
  struct Case {
    int value;
    const char* text;
  };
  // The switch to K lies between 1000, still plain, and 1001, which reads 1.00K. Two decimals are
  // rounded, not cut: 1994 gives 1.99K and 1995 gives 2.00K. Nothing larger than K takes over, so
  // 999999 becomes 1000.00K, and a negative value stays plain.
  for (const Case c : {Case{0, "0"}, Case{-3, "-3"}, Case{7, "7"}, Case{1000, "1000"}, Case{1001, "1.00K"},
                       Case{1497, "1.50K"}, Case{1500, "1.50K"}, Case{1994, "1.99K"}, Case{1995, "2.00K"},
                       Case{12345, "12.35K"}, Case{999999, "1000.00K"}, Case{INT_MAX, "2147483.65K"}}) {
    CountTextBuffer buf;
    EXPECT_EQ(count_text(c.value, buf), c.text) << c.value;
  }
}

// ---------------------------------------------------------------- fixture

// The saved progress alone, at `level` (0 is the first level, where blocks draw their own health)
// with the stored damage upgrade at `stored_damage`: enough for what blocks and barrels placed by
// a test do on their own.
class Progress : public test_support::ProgressWorld {
 public:
  // The default level 1 keeps a block's total_count as the test sets it; pass 0 to get the
  // first-level draw. The lambda captures by value, so it does not depend on the constructor's
  // arguments still being alive when the base class runs it.
  explicit Progress(int level = 1, int stored_damage = 1)
      : ProgressWorld([=](GameManager& gm) {
          gm.setLevel(level);
          gm.set_damage(stored_damage);
        }) {}
};

// The game scene on a fresh store, for what needs the runner and its crew. Objects placed by the
// tests stand at x = 40, away from the track.
class TrackScene : public test_support::StoredScene {
 public:
  // Capturing by value also copies the vector behind the skins reference, so the default empty
  // list, a temporary, is not left dangling inside the lambda.
  explicit TrackScene(int level = 1, int stored_damage = 1, int stored_crew = 1, const std::vector<int>& skins = {})
      : StoredScene([=](GameManager& gm) {
          gm.setLevel(level);
          gm.set_damage(stored_damage);
          gm.set_count_stickman(stored_crew);
          // Each listed skin index is stored with the value 1; the hazard test uses four of them
          // together with a stored crew of nine to get nine shown.
          for (int k : skins) gm.setskin(k, 1);
        }) {}
};

// Clip names in the order they were played, so comparing the result with a list checks order and
// number as well as the names.
std::vector<std::string> sound_names(eng::RecordingAudioBackend& sounds) {
  std::vector<std::string> out;
  for (const auto& p : sounds.plays()) out.push_back(p.clip);
  return out;
}

// Plain pointers to what make_target created in the world. They own nothing, so once a destroyed
// root is swept at the frame end they must not be followed; tests that go past that point keep the
// object's id instead.
struct Target {
  eng::GameObject* root;
  eng::GameObject* model;
  eng::TextMesh* label;
};

// A numbered block or a barrel as the templates build it: model as child 0, a label, a capsule
// hit volume on the root, on the breakable layer.
template <class T>
Target make_target(eng::World& w, const char* tag, glm::vec3 at, int count) {
  // The name carries the tag and the whole-number x and z, so a block at {40, 0, 10} is
  // BreakableObstacle_40_10 and targets at different spots can be told apart.
  eng::GameObject& root = w.create_object(std::string(tag) + "_" + std::to_string(int(at.x)) + "_" + std::to_string(int(at.z)));
  root.tag = test_support::tag_named(w, tag);
  // Barrels get this layer too, which is why a blast can find another barrel as well as blocks.
  root.layer = w.layers().index("breakable_obstacle");
  root.transform.set_position(at);
  // Created before the label object because the model has to be child 0; swapping these two lines
  // would make the label the first child.
  eng::GameObject& model = w.create_object("model", &root);
  eng::GameObject& count_obj = w.create_object("count", &root);
  eng::TextMesh& label = count_obj.add<eng::TextMesh>();
  eng::CapsuleCollider& hit = root.add<eng::CapsuleCollider>();
  hit.is_trigger = true;
  hit.radius = 0.6f;
  // The label and the count are filled in after the component is added, so tests run one frame
  // before they read the label or hit the target.
  T& t = root.add<T>();
  t.txt_count = &label;
  t.total_count = count;
  return {&root, &model, &label};
}

// Dereferences the component without a check, so the target has to be one built by make_block;
// barrel_of needs a barrel in the same way.
BreakableObstacle& block_of(const Target& t) { return *t.root->get<BreakableObstacle>(); }
BarellExplosive& barrel_of(const Target& t) { return *t.root->get<BarellExplosive>(); }

Target make_block(eng::World& w, glm::vec3 at, int count) {
  Target t = make_target<BreakableObstacle>(w, "BreakableObstacle", at, count);
  // Added after make_target has returned, so the model keeps its place as child 0.
  eng::GameObject& point = w.create_object("effect_pos", t.root);
  point.transform.local_position = {0, 1, -0.6f};
  block_of(t).effect_pos = &point;
  return t;
}

// Kinematic bodies inside the block, as its spill contents.
std::vector<eng::RigidBody*> fill(eng::World& w, const Target& block, std::vector<eng::Ref<eng::RigidBody>>& into, int n) {
  // Each body goes into the component's own list through `into` and is also returned as a plain
  // pointer, so a test can look at it after the break.
  std::vector<eng::RigidBody*> out;
  for (int i = 0; i < n; ++i) {
    eng::GameObject& o = w.create_object("content_" + std::to_string(i), block.root);
    // Bodies stand 0.2 apart along x: the three of a usual fill are at 0, 0.2 and 0.4 in the
    // block's space.
    o.transform.local_position = {0.2f * float(i), 0.5f, 0};
    eng::RigidBody& body = o.add<eng::RigidBody>();
    body.is_kinematic = true;
    body.use_gravity = false;  // the impulse alone shows in the velocity
    into.emplace_back(&body);
    out.push_back(&body);
  }
  return out;
}

// ---------------------------------------------------------------- numbered blocks

TEST(Block, AHitTakesTheDamagePlusTheStoredDamageAndShowsTheRest) {
  struct Case {
    int health, damage, stored;
    const char* shown_before;
    const char* shown_after;
    bool breaks;
  };
  // The loss is damage plus stored: 5 - 1 - 1 leaves 3. 1500 - 2 - 1 leaves 1497, which still
  // rounds to 1.50K, so the label need not change on a hit. 1002 falls to 1000 and leaves the K
  // form. Reaching exactly 0 breaks the block, and an overshoot is not clamped: 3 - 5 - 0 shows
  // -2.
  for (const Case c : {Case{5, 1, 1, "5", "3", false}, Case{1500, 2, 1, "1.50K", "1.50K", false},
                       Case{1003, 1, 1, "1.00K", "1.00K", false},
                       Case{1002, 1, 1, "1.00K", "1000", false}, Case{2, 1, 1, "2", "0", true},
                       Case{3, 5, 0, "3", "-2", true}}) {
    SCOPED_TRACE(c.health);
    Progress s(1, c.stored);
    Target t = make_block(s.world(), {40, 0, 10}, 0);
    s.run().frames(1);
    // Health is set after the first frame and through the method, which also refreshes the label;
    // the 0 given to make_block is just a placeholder.
    block_of(t).set_total_count_from_generate_finish(c.health);
    EXPECT_EQ(t.label->text, c.shown_before);
    block_of(t).decrease_count(c.damage);
    EXPECT_EQ(block_of(t).total_count, c.health - c.damage - c.stored);
    EXPECT_EQ(t.label->text, c.shown_after);
    // The log carries the damage passed in, without the stored part added.
    EXPECT_TRUE(s.logged("damage = " + std::to_string(c.damage)));
    // The hit's thunk, and the crunch of the break.
    const std::vector<std::string> heard = c.breaks ? std::vector<std::string>{"breakable", "crunch"}
                                                    : std::vector<std::string>{"breakable"};
    EXPECT_EQ(sound_names(s.sounds()), heard);
    // One pulse per hit, also when that hit breaks the block.
    EXPECT_EQ(s.pulses().pulses().size(), 1u);
    EXPECT_EQ(t.root->get<eng::CapsuleCollider>()->enabled(), !c.breaks);
    EXPECT_EQ(t.label->enabled(), !c.breaks);
    EXPECT_EQ(t.model->active_self(), !c.breaks);
    // Destruction takes effect at a frame end, so a wrongly destroyed block would need a frame to
    // show. This one has neither has_money nor has_stickman set, so it is just hidden and its
    // collider switched off.
    s.run().frames(2);
    EXPECT_FALSE(t.root->is_destroyed()) << "a block with nothing to spill stays";
  }
}

TEST(Block, AHitShakesTheModelWhichSettlesBackWhereItWas) {
  Progress s;
  Target t = make_block(s.world(), {40, 0, 10}, 0);
  // A resting place other than the origin, so that a shake which ended by resetting the position
  // to zero would fail the test.
  t.model->transform.local_position = {0, 0.5f, 0};
  s.run().frames(1);
  block_of(t).set_total_count_from_generate_finish(50);
  block_of(t).decrease_count(1);
  s.run().frames(3);  // 0.05 s into the 0.08 s shakes
  EXPECT_NE(t.model->transform.local_position, glm::vec3(0, 0.5f, 0));
  // Six frames in total make 0.1 s, past the end of the 0.08 s shakes, so position, scale and
  // rotation must match the rest pose again.
  s.run().frames(3);
  EXPECT_EQ(t.model->transform.local_position, glm::vec3(0, 0.5f, 0));
  EXPECT_EQ(t.model->transform.local_scale, glm::vec3(1.0f));
  EXPECT_NEAR(glm::angle(t.model->transform.local_rotation), 0.0f, 1e-5f);
}

TEST(Block, HealthDrawsAndTheFirstLevelsOwnDraw) {
  {
    SCOPED_TRACE("level 0: each block draws 1 to 4 before its first frame, shown plain");
    Progress s(0);
    std::vector<Target> blocks;
    // The 1500 handed in must be replaced by the level 0 draw. With 40 blocks and even odds for
    // four values, the chance that some value is missing is about 4 * 0.75^40, or 1 in 25000.
    for (int i = 0; i < 40; ++i) blocks.push_back(make_block(s.world(), {40, 0, 10.0f + 3.0f * float(i)}, 1500));
    s.run().frames(1);
    std::vector<int> seen;
    for (const Target& t : blocks) {
      const int v = block_of(t).total_count;
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 4);
      EXPECT_EQ(t.label->text, std::to_string(v));
      seen.push_back(v);
    }
    // std::unique drops just adjacent duplicates, so the values are sorted first; what is left is
    // the number of distinct draws.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 4) << "every value of 1 to 4 comes up";
  }
  {
    SCOPED_TRACE("level 1: the block keeps what the level set; set_healt_breakable draws n to 2n - 1");
    Progress s(1);
    Target t = make_block(s.world(), {40, 0, 10}, 1500);
    s.run().frames(1);
    EXPECT_EQ(block_of(t).total_count, 1500);
    bool high = false;
    for (int i = 0; i < 200; ++i) {
      block_of(t).set_healt_breakable(1000);
      const int v = block_of(t).total_count;
      // ASSERT leaves the test at the first draw out of range instead of reporting the same
      // failure up to 200 times.
      ASSERT_GE(v, 1000);
      ASSERT_LE(v, 1999);
      CountTextBuffer buf;
      EXPECT_EQ(t.label->text, count_text(v, buf));
      // Values above 1900 are 99 of the 1000 possible ones, so 200 even draws miss them with a
      // chance of roughly one in a billion. This shows that the upper part of the range is really
      // used.
      high |= v > 1900;
    }
    EXPECT_TRUE(high);
    // The range n to 2n - 1 shrinks to 1 to 1 here, the smallest n that still leaves a value to
    // draw.
    block_of(t).set_healt_breakable(1);
    EXPECT_EQ(block_of(t).total_count, 1) << "n = 1 leaves only 1";
  }
}

TEST(Block, ABreakSpillsItsCoinsOrElseItsStickmenAndTheBlockGoesAtTheFrameEnd) {
  struct Case {
    const char* name;
    bool money, stickman;
    float spread;  // the sideways share of the force: coins 0.2, stickmen 0.3
    bool spills_money, spills_stickmen;
  };
  // With both flags set the coins win and the stickmen stay inside the block, so the two spills
  // never happen together in these cases.
  for (const Case c : {Case{"coins", true, false, 0.2f, true, false}, Case{"stickmen", false, true, 0.3f, false, true},
                       Case{"both: coins only", true, true, 0.2f, true, false}}) {
    SCOPED_TRACE(c.name);
    Progress s;
    Target t = make_block(s.world(), {40, 0, 10}, 0);
    BreakableObstacle& b = block_of(t);
    b.has_money = c.money;
    b.has_stickman = c.stickman;
    b.force = 5.0f;
    // Both lists are filled in each case, whatever the flags say, so the list that should not
    // spill is checked as well.
    std::vector<eng::RigidBody*> coins = fill(s.world(), t, b.rb_money, 3);
    std::vector<eng::RigidBody*> men = fill(s.world(), t, b.rb_stickman, 3);
    s.run().frames(1);
    // World position of the middle coin, taken before the break: x is 40 + 0.2. Losing the parent
    // must not move it.
    const glm::vec3 coin_at = coins[1]->transform().position();
    // Health 2 minus damage 1 and stored damage 1 gives 0, so a single hit breaks the block.
    b.set_total_count_from_generate_finish(2);
    b.decrease_count(1);
    // The root is already marked destroyed but still exists until the frame ends, so the pointers
    // can be read here.
    ASSERT_TRUE(t.root->is_destroyed());
    // A spilled body has lost its parent and is no longer kinematic; a body that was not spilled
    // must still have both.
    const auto check = [&](const std::vector<eng::RigidBody*>& bodies, bool spilled) {
      for (eng::RigidBody* body : bodies) {
        EXPECT_EQ(body->object().parent() == nullptr, spilled);
        EXPECT_EQ(body->is_kinematic, !spilled);
        if (!spilled) continue;
        EXPECT_FALSE(body->object().is_destroyed()) << "a spilled body outlives the block";
        // The bodies start at rest and without gravity, so velocity times mass gives back the
        // impulse. With force 5 that is 6 up, 5 forward, and at most 1 sideways for coins or 1.5
        // for stickmen.
        const glm::vec3 v = body->velocity * body->mass;
        EXPECT_FLOAT_EQ(v.y, 1.2f * 5.0f);
        EXPECT_FLOAT_EQ(v.z, 5.0f);
        EXPECT_LE(std::abs(v.x), c.spread * 5.0f + 1e-5f);
      }
    };
    check(coins, c.spills_money);
    check(men, c.spills_stickmen);
    if (c.spills_money) {
      EXPECT_EQ(coins[1]->transform().position(), coin_at) << "detached where it stood";
    }
    // Ids are taken before the next frame because the block's pointer dies with it; resolve then
    // answers null for the block and finds the spilled bodies.
    const eng::ObjectId block_id = t.root->id();
    std::vector<eng::ObjectId> spilled;
    for (eng::RigidBody* body : c.spills_money ? coins : men) spilled.push_back(body->object().id());
    s.run().frames(1);
    EXPECT_EQ(s.world().resolve(block_id), nullptr);
    for (eng::ObjectId id : spilled) {
      ASSERT_NE(s.world().resolve(id), nullptr);
      EXPECT_GT(s.world().resolve(id)->transform.position().z, coin_at.z) << "thrown forward";
    }
  }
}

TEST(Block, SpillDirectionsVaryPerBody) {
  Progress s;
  Target t = make_block(s.world(), {40, 0, 10}, 0);
  BreakableObstacle& b = block_of(t);
  b.has_money = true;
  b.force = 10.0f;
  std::vector<eng::RigidBody*> coins = fill(s.world(), t, b.rb_money, 6);
  s.run().frames(1);
  // Health 1 minus 2 gives -1, which breaks the block just as 0 does.
  b.set_total_count_from_generate_finish(1);
  b.decrease_count(1);
  std::vector<float> xs;
  for (auto* c : coins) xs.push_back(c->velocity.x);
  // Sorting puts the smallest and largest sideways speed at the ends; a single draw shared by the
  // six bodies would make them equal.
  std::sort(xs.begin(), xs.end());
  EXPECT_LT(xs.front(), xs.back()) << "each body draws its own sideways share";
}

// ---------------------------------------------------------------- barrels

TEST(Barrel, ShowsItsHealthPlainAlsoAboveAThousand) {
  Progress s;
  // At level 1 the count given here is kept, and 1200 would read 1.20K on a numbered block.
  Target t = make_target<BarellExplosive>(s.world(), "barell", {40, 0, 10}, 1200);
  s.run().frames(1);
  EXPECT_EQ(t.label->text, "1200");
  barrel_of(t).decrease_count(2);  // + stored damage 1
  EXPECT_EQ(t.label->text, "1197");
  EXPECT_EQ(sound_names(s.sounds()), std::vector<std::string>{"breakable"});
  EXPECT_EQ(s.pulses().pulses().size(), 1u);
  EXPECT_EQ(t.model->transform.local_position, glm::vec3(0.0f)) << "a barrel does not shake";
  // Two more frames, since a shake would move the model over time and not at the moment of the
  // hit.
  s.run().frames(2);
  EXPECT_EQ(t.model->transform.local_position, glm::vec3(0.0f));
  // Just the lower bound of the draw is checked, and that the label follows the new count.
  barrel_of(t).set_healt_barell(1000);
  EXPECT_GE(barrel_of(t).total_count, 1000);
  EXPECT_EQ(t.label->text, std::to_string(barrel_of(t).total_count));
}

TEST(Barrel, ExplosionBreaksTheNumberedBlocksWithinItsRadiusOnItsLayersOnly) {
  // Stored damage is 1 here, and it counts both for the hits on the barrel and for the blast on
  // the blocks.
  Progress s;
  eng::World& w = s.world();
  Target barrel = make_target<BarellExplosive>(w, "barell", {40, 0, 10}, 2);
  eng::GameObject& fx_obj = w.create_object("explosion", barrel.root);
  eng::ParticleEffect& fx = fx_obj.add<eng::ParticleEffect>();
  BarellExplosive& bar = barrel_of(barrel);
  bar.radius = 3.0f;
  // The mask holds one bit per layer, so the layer index has to be shifted and not used as it is.
  bar.breakable_layer = 1 << w.layers().index("breakable_obstacle");
  bar.effect_explosion = &fx;
  // The two near blocks, the block on the other layer and the other barrel are each 2 away from
  // the barrel, inside the radius of 3; the far block is 5 away. Distance, layer and kind of
  // target are thus tested apart from each other.
  Target near_a = make_block(w, {42, 0, 10}, 0);
  Target near_b = make_block(w, {40, 0, 12}, 0);
  Target far = make_block(w, {40, 0, 15}, 0);
  Target other_layer = make_block(w, {38, 0, 10}, 0);
  // Within the radius but outside the mask, so its health must stay at 1500.
  other_layer.root->layer = 0;
  Target other_barrel = make_target<BarellExplosive>(w, "barell", {40, 0, 8}, 5);
  s.run().frames(1);
  for (Target* t : {&near_a, &near_b, &far, &other_layer}) block_of(*t).set_total_count_from_generate_finish(1500);

  bar.decrease_count(0);  // 2 - (0 + 1): still whole
  EXPECT_EQ(fx.play_count(), 0);
  // The barrel is at 1, and 1 - (1 + 1) gives -1: this second hit sets off the blast.
  bar.decrease_count(1);
  EXPECT_EQ(bar.total_count, -1);
  EXPECT_EQ(fx.play_count(), 1);
  EXPECT_FALSE(barrel.root->get<eng::CapsuleCollider>()->enabled());
  EXPECT_FALSE(barrel.label->enabled());
  EXPECT_FALSE(barrel.model->active_self());
  EXPECT_EQ(barrel.label->text, "-1");
  for (Target* t : {&near_a, &near_b}) {
    // The blast deals each block its whole health, and the usual stored damage comes on top: 1500
    // - 1500 - 1 is -1, whatever the health was.
    EXPECT_EQ(block_of(*t).total_count, -1) << "its own health plus the stored damage";
    EXPECT_FALSE(t->model->active_self());
  }
  EXPECT_EQ(block_of(far).total_count, 1500);
  EXPECT_EQ(block_of(other_layer).total_count, 1500);
  EXPECT_EQ(barrel_of(other_barrel).total_count, 5) << "a barrel in the blast is found but not damaged";
}

// ---------------------------------------------------------------- finish blocks

TEST(FinishBlockBreak, ABreakFliesItsCoinStackToTheRunnerAndPaysWhenItLands) {
  for (bool by_explosion : {false, true}) {
    SCOPED_TRACE(by_explosion ? "broken by a barrel" : "broken by a hit");
    // The full scene is needed because the coin stack flies to the runner, which Progress does not
    // provide.
    TrackScene s;
    eng::World& w = s.world();
    Target t = make_block(w, {40, 0, 10}, 0);
    BreakableObstacle& b = block_of(t);
    // Marks the block as a finish block: the break pays total_money through the flying stack, and
    // the block itself stays in the world.
    b.in_end = true;
    b.total_money = 20;
    eng::GameObject& stack = w.create_object("money", t.root);
    b.money_finish = &stack;
    Target barrel = make_target<BarellExplosive>(w, "barell", {41, 0, 10}, 1);
    barrel_of(barrel).radius = 3.0f;
    // Bit 8 of the mask, so the block is found as long as its layer has index 8; a change in the
    // layer order would break this literal.
    barrel_of(barrel).breakable_layer = 256;
    s.run().frames(1);
    // Both ways break it: the hit leaves 3 - 2 - 1 = 0, the blast 3 - 3 - 1 = -1. The barrel 1
    // unit away has health 1, so one hit sets it off.
    b.set_total_count_from_generate_finish(3);
    const int coins = GameManager::instance->getcoin();
    if (by_explosion)
      barrel_of(barrel).decrease_count(1);
    else
      b.decrease_count(2);
    // The stack changes parent at once, so the flight runs in the runner's own space and follows
    // it while it moves.
    EXPECT_EQ(stack.parent(), &s.player().object());
    EXPECT_FALSE(t.root->is_destroyed());
    // 29 frames are about 0.483 s, just short of landing; coins paid at the start of the flight
    // would show here.
    s.run().frames(29);
    EXPECT_EQ(GameManager::instance->getcoin(), coins);
    s.run().frames(1);  // 0.5 s after the break
    EXPECT_EQ(GameManager::instance->getcoin(), coins + 20);
    EXPECT_FALSE(stack.active_self());
    EXPECT_TRUE(s.logged("collect_finish"));
    // Both positions are local to the player, so they can be compared directly.
    EXPECT_NEAR(glm::distance(stack.transform.local_position, s.player().character_skin->transform.local_position), 0.0f,
                1e-4f);
    EXPECT_NEAR(stack.transform.local_scale.x, 0.6f, 1e-5f);
  }
}

// ---------------------------------------------------------------- hazards

struct Hazard {
  eng::GameObject* root;
  Obstacle* obstacle;
};

// A hazard volume placed on the player, so the next physics step brings the touch.
Hazard make_hazard(eng::World& w, glm::vec3 at, bool breakable = false) {
  eng::GameObject& o = w.create_object("hazard");
  o.tag = test_support::tag_named(w, "Obstacle");
  o.transform.set_position(at);
  eng::BoxCollider& box = o.add<eng::BoxCollider>();
  // Made a trigger so that the touch is reported without the volume pushing the player.
  box.is_trigger = true;
  Obstacle& h = o.add<Obstacle>();
  h.is_breakable = breakable;
  return {&o, &h};
}

TEST(Hazard, KnocksThirtyPercentOfTheShownCrewOffRoundedDownButAtLeastOne) {
  struct Case {
    int stored_crew;
    std::vector<int> skins;
    int shown;
    int removed;  // 30 % of the shown crew rounded toward zero (2.7 gives 2), at least one
  };
  // Three shown give 0.9, cut to 0 and raised to 1. None shown still costs 1, which is the runner
  // itself. Nine give 2.7, cut to 2. The shown number differs from the stored crew, so the two are
  // listed apart.
  for (const Case& c : {Case{2, {}, 3, 1}, Case{1, {}, 0, 1}, Case{9, {1, 2, 3, 4}, 9, 2}}) {
    SCOPED_TRACE(c.shown);
    TrackScene s(1, 1, c.stored_crew, c.skins);
    PlayerController& p = s.player();
    // Guards the premise of the case: if the scene shows another number, the expected loss means
    // nothing and the test stops.
    ASSERT_EQ(p.current_gun()->count_active_stickman, c.shown);
    p.game_run = true;
    // The loss is read from count_stickman, whereas the share is worked out from the shown crew;
    // with none shown it still drops by one.
    const int before = p.count_stickman;
    Hazard h = make_hazard(s.world(), p.transform().position() + glm::vec3(0, 1, 0));
    s.run().frames(1);
    EXPECT_EQ(before - p.count_stickman, c.removed);
    EXPECT_FALSE(h.obstacle->active);
    EXPECT_TRUE(s.logged("obstcale"));
    EXPECT_EQ(sound_names(s.sounds()).front(), "stickman_lost") << "not the clip of stickmen joining";
    EXPECT_FALSE(h.root->is_destroyed());
    ASSERT_NE(UiManager::instance, nullptr);
    if (c.shown == 0) {
      EXPECT_FALSE(p.game_run) << "the runner alone: the removal loses the run";
      EXPECT_TRUE(p.is_finish);
      EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::lose);
    } else {
      EXPECT_TRUE(p.game_run);
      EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::none);
    }
    // Acts once: leaving and touching again does nothing.
    const int after = p.count_stickman;
    // The frames spent away let the contact end, so coming back is a new touch and not the old one
    // continuing.
    h.root->transform.set_position({40, 0, 0});
    s.run().frames(2);
    h.root->transform.set_position(p.transform().position() + glm::vec3(0, 1, 0));
    s.run().frames(2);
    EXPECT_EQ(p.count_stickman, after);
  }
}

TEST(Hazard, OnlyThePlayersColliderTouchesItAndABreakableOneIsDestroyed) {
  TrackScene s(1, 1, 4);
  PlayerController& p = s.player();
  p.game_run = true;
  eng::World& w = s.world();
  // Something else with a collider passes through first.
  eng::GameObject& crate = w.create_object("crate");
  // Same spot as the hazard, so the two overlap in the first frame; the hazard must stay active
  // because the crate is not the player.
  crate.transform.set_position({40, 1, 0});
  crate.add<eng::BoxCollider>();
  Hazard h = make_hazard(w, {40, 1, 0}, true);
  s.run().frames(1);
  EXPECT_TRUE(h.obstacle->active);
  const int before = p.count_stickman;
  h.root->transform.set_position(p.transform().position() + glm::vec3(0, 1, 0));
  // Read before the frame that destroys the hazard, after which its pointer can no longer be used.
  const eng::ObjectId id = h.root->id();
  s.run().frames(1);  // the touch, and the destroy at the end of that frame
  EXPECT_EQ(before - p.count_stickman, 1);
  EXPECT_EQ(w.resolve(id), nullptr);
}

TEST(Hazard, PastTheFinishLineTheTouchEndsTheRunAsAWinButNotAfterTheRunIsOver) {
  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "finish mode" : "the run already lost");
    TrackScene s(1, 1, 4);
    PlayerController& p = s.player();
    p.game_run = running;
    // Being past the line and still running are separate states; with game_run false and this
    // true, the run is already over.
    p.is_finish = true;
    const int before = p.count_stickman;
    Target block = make_block(s.world(), {40, 0, 10}, 0);
    eng::GameObject& stack = s.world().create_object("money", block.root);
    block_of(block).money_finish = &stack;
    // Makes the block itself the hazard, its capsule trigger from make_target serving as the touch
    // volume.
    block.root->add<Obstacle>();
    block.root->get<eng::CapsuleCollider>()->radius = 0.5f;
    s.run().frames(1);
    block.root->transform.set_position(p.transform().position() + glm::vec3(0, 1, 0));
    s.run().frames(1);
    // Logged in both cases, which proves the touch did arrive when the run was over, so the
    // unchanged state checked below is not due to a missed contact.
    EXPECT_TRUE(s.logged("obstcale"));
    EXPECT_EQ(p.count_stickman, before) << "no stickman is knocked off past the line";
    EXPECT_FALSE(p.game_run);
    ASSERT_NE(UiManager::instance, nullptr);
    EXPECT_EQ(UiManager::instance->ending(), running ? UiManager::Ending::win : UiManager::Ending::none);
    // Counted as well as named, so a win shown twice would fail.
    EXPECT_EQ(UiManager::instance->endings_shown(), running ? 1 : 0);
    // With the run on, the touch also hides the block's label, model and coin stack; after the run
    // they stay as they were.
    EXPECT_EQ(block.label->enabled(), !running);
    EXPECT_EQ(block.model->active_self(), !running);
    EXPECT_EQ(stack.active_self(), !running);
    EXPECT_EQ(p.current_anim == "dance", running);
  }
}

TEST(RotatingHazard, TurnsAboutItsOwnVerticalAxisAtItsSpeed) {
  Progress s;
  eng::GameObject& o = s.world().create_object("spinner");
  o.transform.set_local_euler({0, 0, 90});  // lying on its side: its own vertical axis is world -x
  o.add<RotateObstacle>().speed_rotate = 90.0f;
  // 60 frames make one second, so 90 degrees per second gives a quarter turn.
  s.run().frames(60);
  // The spin stands on the right of the tilt, which turns the object about its own axis; the
  // opposite order would turn it about the world's vertical.
  const glm::quat expected = eng::euler_to_quat({0, 0, 90}) * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(o.transform.local_rotation, expected)), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace crewgun
