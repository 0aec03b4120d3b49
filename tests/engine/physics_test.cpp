/*
 * Builds small worlds of colliders and bodies, steps them by a fixed time and compares what
 * physics reports with values worked out by hand. Trigger enters are checked through a recorder
 * component that appends "self<-other" to a shared trace, so one comparison covers which pairs
 * entered, on which side and in what order. Ray casts, sphere overlaps and handles are queried
 * directly on the physics object. A changed transform reaches those queries after a step or a call
 * to sync_transforms, so tests that move a collider do one of these before they ask again. Tests
 * that loop over cases build a new world for each, so no pair or slot carries over.
 */
#include "engine/physics/physics.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "support/frame_path.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace eng {
namespace {

// One physics step at normal time scale, so a frame count in these tests is also a step count, and
// 60 of them make one second.
constexpr double dt = 1.0 / 60.0;
using Trace = std::vector<std::string>;

// Writes "self<-other" (object names) for each trigger enter its object receives.
class TouchRecorder : public Component {
 public:
  using Action = std::function<void(Component& other)>;
  // Keeps the address of the trace, so the trace must outlive the component. The optional action
  // runs inside the callback, which lets a test hide or destroy objects while enters are still
  // being delivered.
  TouchRecorder(Trace& trace, Action action = {}) : trace(&trace), action(std::move(action)) {}
  Trace* trace;
  Action action;

 protected:
  // Records before it acts, so an enter whose action hides or destroys this object is still in the
  // trace. The object heard from is the one that holds the other collider, which need not be the
  // one that holds its body.
  void on_trigger_enter(Component& other) override {
    trace->push_back(object().name + "<-" + other.object().name);
    if (action) action(other);
  }
};

// A world with physics and the shapes the tests place in it.
struct PhysicsScene {
  // The order of these members matters: the world is built on the log and physics on the world,
  // and they are destroyed in reverse. The trace comes before the world, so it is still there
  // while recorders exist.
  Log log{false};
  Trace trace;
  World world{log};
  Physics physics{world};

  // Makes a static trigger unless told otherwise; a test that wants it to move or to start
  // overlaps adds a body. The size is set after the collider has been added, so physics has to
  // take up changes made after joining.
  GameObject& box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = true) {
    GameObject& o = world.create_object(name);
    o.transform.local_position = pos;
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.is_trigger = trigger;
    o.add<TouchRecorder>(trace);
    return o;
  }
  GameObject& ball(const std::string& name, glm::vec3 pos, float radius, bool trigger = true) {
    GameObject& o = world.create_object(name);
    o.transform.local_position = pos;
    auto& c = o.add<SphereCollider>();
    c.radius = radius;
    c.is_trigger = trigger;
    o.add<TouchRecorder>(trace);
    return o;
  }
  // Gravity is off unless asked for, so a body with no velocity stays put and the expected
  // positions need no correction for falling.
  RigidBody& body(GameObject& o, glm::vec3 velocity = {}, bool gravity = false) {
    auto& b = o.add<RigidBody>();
    b.velocity = velocity;
    b.use_gravity = gravity;
    return b;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
};

// Inherits the scene, so tests use world, trace and the helpers as their own members. Tests that
// need several worlds make a PhysicsScene or the separate parts as locals instead, and those
// locals hide the members of the same name.
struct PhysicsTest : ::testing::Test, PhysicsScene {};

// ---------------------------------------------------------------- trigger enters

TEST_F(PhysicsTest, TriggerEntersOncePerOverlapOnBothSidesAtTheExactStep) {
  // Each target's near side is at z 4.5: the ball's front passes it when 10 t + 0.1 > 4.5, at
  // step 27, whichever the shape.
  const std::function<void(GameObject&)> targets[] = {
      [](GameObject& o) { o.add<BoxCollider>().is_trigger = true; },
      [](GameObject& o) { o.add<SphereCollider>().is_trigger = true; },
      [](GameObject& o) { o.add<CapsuleCollider>().is_trigger = true; },
      [](GameObject& o) { o.add<CapsuleCollider>(); },  // a solid block hit by a trigger shot
  };
  // The targets have no names, so the trace shows the index: 0 box, 1 sphere, 2 capsule, 3 solid
  // capsule.
  int shape = 0;
  for (const auto& make_target : targets) {
    SCOPED_TRACE(shape++);
    Log l{false};
    Trace t;
    World w{l};
    Physics p{w};
    GameObject& gate = w.create_object("Gate");
    gate.transform.local_position = {0, 0, 5};
    make_target(gate);
    gate.add<TouchRecorder>(t);
    GameObject& shot = w.create_object("Shot");
    auto& ball_collider = shot.add<SphereCollider>();
    ball_collider.radius = 0.1f;
    ball_collider.is_trigger = true;
    auto& b = shot.add<RigidBody>();
    b.use_gravity = false;
    b.velocity = {0, 0, 10};
    shot.add<TouchRecorder>(t);
    // Gives the 1-based step on which the trace grew, or 0 if 60 steps pass without an enter. The
    // shot moves 1/6 unit a step: after 26 steps its front is at 4.33 + 0.1 = 4.43, short of 4.5,
    // and after 27 it is at 4.6.
    const auto until_touch = [&] {
      const std::size_t before = t.size();
      for (int i = 1; i <= 60; ++i) {
        w.step(dt);
        if (t.size() != before) return i;
      }
      return 0;
    };

    EXPECT_EQ(until_touch(), 27);
    // The gate joined before the shot, so its side is told first.
    EXPECT_EQ(t, (Trace{"Gate<-Shot", "Shot<-Gate"}));
    // 30 more steps take the shot from z 4.5 to 9.5, well beyond the target's far side at 5.5.
    for (int i = 0; i < 30; ++i) w.step(dt);  // through the target and out: no second enter
    EXPECT_EQ(t.size(), 2u);
    // The velocity is untouched by the jump, so the second flight takes the same 27 steps.
    shot.transform.local_position = {0, 0, 0};  // flies through again: enters again
    EXPECT_EQ(until_touch(), 27);
    EXPECT_EQ(t.size(), 4u);
  }
}

// A burst of joins takes new slots, placed in the tree in one batch during the step: a body
// already listed, resting or moving a little each step, still meets the one that joined around it.
TEST_F(PhysicsTest, TriggerJoiningInABurstAroundABodyEntersOnItsFirstStep) {
  for (const glm::vec3 velocity : {glm::vec3(0.0f), glm::vec3(3, 0, 0)}) {
    SCOPED_TRACE(velocity.x);
    PhysicsScene t;
    GameObject& coin = t.ball("Coin", {0, 0, 0}, 0.3f);
    // The zero velocity makes the resting case, held kinematic; the other coin is dynamic and
    // drifts 3/60 = 0.05 units a step.
    t.body(coin, velocity).is_kinematic = velocity == glm::vec3(0.0f);
    t.frames(5);
    // These fill out the burst. They start at x 100 and stand 10 apart, so they touch neither the
    // coin nor each other and add nothing to the trace.
    for (int i = 0; i < 40; ++i) t.box("Far" + std::to_string(i), {100.0f + 10.0f * float(i), 0, 0}, {1, 1, 1});
    // Uses the coin's present position, as the moving one has gone 0.25 units by now.
    t.box("Around", coin.transform.position(), {2, 2, 2});
    t.frames(1);
    EXPECT_EQ(t.trace, (Trace{"Coin<-Around", "Around<-Coin"}));
  }
}

TEST_F(PhysicsTest, PairThatStaysOverlappingEntersOnceAndAgainAfterSeparating) {
  box("Zone", {0, 0, 0}, {4, 4, 4});
  GameObject& player = ball("Player", {0, 0, 0}, 0.5f, false);
  body(player).is_kinematic = true;

  frames(30);
  EXPECT_EQ(trace, (Trace{"Zone<-Player", "Player<-Zone"}));

  // The zone ends at x 2, so at 10 the pair is apart and is forgotten; x 1 is inside again and
  // gives a second pair of enters.
  player.transform.local_position = {10, 0, 0};
  frames(2);
  player.transform.local_position = {1, 0, 0};
  frames(2);
  EXPECT_EQ(trace.size(), 4u);
}

// The cases come down to one rule: a pair raises enters when at least one side is a trigger and at
// least one side has a body. A kinematic body is enough.
TEST_F(PhysicsTest, WhichPairsRaiseEnters) {
  struct Case {
    const char* name;
    bool a_trigger, a_body, b_trigger, b_body;
    bool enters;
  };
  const Case cases[] = {
      {"static trigger, body with solid collider", true, false, false, true, true},
      {"static solid, body with trigger", false, false, true, true, true},
      {"two bodies, one trigger", true, true, false, true, true},
      {"two static triggers", true, false, true, false, false},
      {"static trigger, static solid", true, false, false, false, false},
      {"two solids with bodies", false, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log l{false};
    Trace t;
    World w{l};
    Physics p{w};
    GameObject& a = w.create_object("A");
    a.add<BoxCollider>().is_trigger = c.a_trigger;
    a.add<TouchRecorder>(t);
    if (c.a_body) a.add<RigidBody>().is_kinematic = true;
    GameObject& b = w.create_object("B");
    // Half a unit apart, so the two default boxes overlap in each case and only the flags decide
    // the outcome.
    b.transform.local_position = {0.5f, 0, 0};
    b.add<BoxCollider>().is_trigger = c.b_trigger;
    b.add<TouchRecorder>(t);
    if (c.b_body) b.add<RigidBody>().is_kinematic = true;
    w.step(dt);
    // Two lines when the pair enters, one from each side's recorder.
    EXPECT_EQ(t.size(), c.enters ? 2u : 0u);
  }
}

TEST_F(PhysicsTest, EntersOfOneStepComeInJoinOrderLowerSideFirstAndRepeatExactly) {
  // Builds the same scene in its own world with A and B joining in either order. Their boxes end
  // at x -0.1 and 0.1, so the sphere of radius 0.5 at the origin meets both in one step while they
  // stay apart from each other.
  const auto run = [](bool reversed) {
    Log l{false};
    Trace t;
    World w{l};
    Physics p{w};
    const auto make = [&](const std::string& name, float x) {
      GameObject& o = w.create_object(name);
      o.transform.local_position = {x, 0, 0};
      o.add<BoxCollider>().is_trigger = true;
      o.add<TouchRecorder>(t);
    };
    if (reversed) {
      make("B", 0.6f);
      make("A", -0.6f);
    } else {
      make("A", -0.6f);
      make("B", 0.6f);
    }
    GameObject& s = w.create_object("S");
    s.add<SphereCollider>().radius = 0.5f;
    s.add<RigidBody>().use_gravity = false;
    s.add<TouchRecorder>(t);
    w.step(dt);
    return t;
  };
  EXPECT_EQ(run(false), (Trace{"A<-S", "S<-A", "B<-S", "S<-B"}));
  // With B joined first its pair comes first, although A has the lower x: join order decides, not
  // position or name.
  EXPECT_EQ(run(true), (Trace{"B<-S", "S<-B", "A<-S", "S<-A"}));
  // Two runs of the same scene must agree, which would fail if the order depended on addresses or
  // hashing.
  EXPECT_EQ(run(false), run(false));
}

TEST_F(PhysicsTest, ColliderOnAChildOfABodyReportsToTheChildAndToTheBodysObject) {
  box("Gate", {0, 0, 0}, {1, 1, 1});
  GameObject& player = world.create_object("Player");
  // The player has a recorder and a body but no collider, so what it hears comes through its
  // children's colliders.
  player.add<TouchRecorder>(trace);
  body(player).is_kinematic = true;
  GameObject& feet = world.create_object("Feet", &player);
  feet.add<BoxCollider>().is_trigger = true;
  feet.add<TouchRecorder>(trace);
  GameObject& hand = world.create_object("Hand", &player);  // same body: never a pair with Feet
  hand.add<SphereCollider>();

  // Moving the parent carries both children along; they still overlap the gate after 0.2 units.
  player.transform.local_position = {0, 0, 0.2f};
  frames(1);
  // The gate is told of Feet and Hand, the objects that hold the colliders, and not of Player.
  // Each of the two pairs is also passed on to the body's object, hence Player<-Gate twice.
  EXPECT_EQ(trace, (Trace{"Gate<-Feet", "Feet<-Gate", "Player<-Gate", "Gate<-Hand", "Player<-Gate"}))
      << "Hand has no recorder of its own; the body's object hears both";
}

TEST_F(PhysicsTest, CollidersThatLeaveNeitherTriggerNorAreFound) {
  // A way for the gate to leave. The holder is its parent, there for the case that hides the gate
  // through the hierarchy.
  struct Case {
    const char* name;
    std::function<void(GameObject& gate, GameObject& holder)> leave;
  };
  const Case cases[] = {
      {"collider disabled", [](GameObject& g, GameObject&) { g.get<BoxCollider>()->set_enabled(false); }},
      {"object hidden", [](GameObject& g, GameObject&) { g.set_active(false); }},
      {"parent hidden", [](GameObject&, GameObject& h) { h.set_active(false); }},
      {"object destroyed", [](GameObject& g, GameObject&) { g.world().destroy(g); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log l{false};
    Trace t;
    World w{l};
    Physics p{w};
    GameObject& holder = w.create_object("Holder");
    GameObject& gate = w.create_object("Gate", &holder);
    gate.transform.local_position = {0, 0, 5};
    gate.add<BoxCollider>().is_trigger = true;
    gate.add<TouchRecorder>(t);
    GameObject& shot = w.create_object("Shot");
    shot.add<SphereCollider>().radius = 0.1f;
    auto& b = shot.add<RigidBody>();
    b.use_gravity = false;
    b.velocity = {0, 0, 10};

    c.leave(gate, holder);
    // No step has run since the gate left, so leaving must take effect for queries at once. The
    // shot's own sphere surrounds the ray's origin and is therefore not hit.
    EXPECT_FALSE(p.raycast({0, 0, 0}, {0, 0, 1}, 10.0f, Physics::all_layers));
    std::vector<Collider*> found;
    EXPECT_EQ(p.overlap_sphere({0, 0, 5}, 1.0f, found), 0u);
    // One second of flight takes the shot 10 units, through the place at z 5 where the gate was.
    for (int i = 0; i < 60; ++i) w.step(dt);
    EXPECT_TRUE(t.empty());
  }
}

TEST_F(PhysicsTest, ReEnabledColliderStillInsideEntersAgain) {
  GameObject& gate = box("Gate", {0, 0, 0}, {2, 2, 2});
  GameObject& player = ball("Player", {0, 0, 0}, 0.5f);
  body(player).is_kinematic = true;
  frames(1);
  ASSERT_EQ(trace.size(), 2u);

  // Disabling takes the collider out and ends its pair, so when it comes back the overlap counts
  // as new even though neither object moved.
  gate.get<BoxCollider>()->set_enabled(false);
  frames(1);
  gate.get<BoxCollider>()->set_enabled(true);
  frames(1);
  EXPECT_EQ(trace.size(), 4u);
}

// A body that rests is not tested again: each change that can start an overlap with it must still
// be seen, on the step it happens.
TEST_F(PhysicsTest, ChangesAroundARestingBodyStartOverlapsOnTheirStep) {
  // A change may run steps of its own to set the scene up, but it leaves the last one to the loop
  // below, because expected covers the enters of that step.
  struct Case {
    const char* what;
    std::function<void(PhysicsScene&, GameObject& coin, GameObject& block)> change;
    Trace expected;  // in the step after the change
  };
  const Trace entered{"Coin<-Block", "Block<-Coin"};  // Coin joined first
  // The block starts at x 6 and spans 5 to 7, clear of the coin, which reaches 0.3. Grown to a
  // width of 20 it spans -4 to 16 and covers the coin without having moved.
  const Case cases[] = {
      {"a static trigger moved onto it",
       [](PhysicsScene&, GameObject&, GameObject& block) { block.transform.local_position = {0, 0, 0}; }, entered},
      {"a static trigger grown over it",
       [](PhysicsScene&, GameObject&, GameObject& block) { block.get<BoxCollider>()->size = {20, 2, 2}; }, entered},
      {"a trigger joining around it",
       [](PhysicsScene& t, GameObject&, GameObject& block) {
         // The old block is hidden and a new one takes its name, so the same expected trace
         // serves.
         block.set_active(false);
         t.box("Block", {0, 0, 0}, {2, 2, 2});
       },
       entered},
      {"a body carrying a later trigger moved onto it",
       [](PhysicsScene& t, GameObject&, GameObject& block) {
         t.body(block).is_kinematic = true;
         // Lets the block settle as a resting body while still apart, so the jump that follows is
         // met by two bodies that were both at rest.
         t.frames(2);
         block.transform.local_position = {0, 0, 0};
       },
       entered},
      {"its own body left, the object moved away as a static, the body back",
       [](PhysicsScene& t, GameObject& coin, GameObject& block) {
         block.transform.local_position = {0, 0, 0};
         t.frames(1);  // enters
         t.trace.clear();
         // Without its body the coin counts as a static, and it is moved in that state. When the
         // body returns, the overlap must be judged at x 20, not from what was known before the
         // body left; the block reaches x 1, so nothing enters.
         coin.get<RigidBody>()->set_enabled(false);
         t.frames(1);
         coin.transform.local_position = {20, 0, 0};
         t.frames(1);
         coin.get<RigidBody>()->set_enabled(true);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene t;
    GameObject& coin = t.ball("Coin", {0, 0, 0}, 0.3f);
    t.body(coin).is_kinematic = true;
    GameObject& block = t.box("Block", {6, 0, 0}, {2, 2, 2});
    t.frames(5);  // resting, apart
    // Without this check an early enter could be mistaken for the result of the change.
    ASSERT_TRUE(t.trace.empty());
    c.change(t, coin, block);
    t.frames(1);
    EXPECT_EQ(t.trace, c.expected);
    t.frames(5);  // and the pair, resting now, enters no more
    EXPECT_EQ(t.trace, c.expected);
  }
}

// The step that tests only what moved and the full step that tests every pair raise the same
// enters, in the same order, over a run where bodies rest, move, jump and hide at random.
TEST(PhysicsFramePaths, TheStepThatTestsWhatMovedMatchesTheFullStep) {
  // Plays the whole scenario in a new world and returns its trace. The two runs differ in the
  // frame path alone: the worlds are built with the same arguments and the changes are drawn from
  // the world's own random source, so both see the same sequence.
  const auto run = [](bool full) {
    const test_support::FramePathScope path(full);
    Log log{false};
    Trace trace;
    World world{log, 7};
    Physics physics{world};
    std::vector<GameObject*> all;
    // A grid of 6 by 4 blocks, 2 units apart and 1.5 wide, so neighbours start with a gap of 0.5.
    // One block in three is solid and can raise no enter with the solid balls, which mixes in
    // overlaps that must stay silent.
    for (int i = 0; i < 24; ++i) {
      GameObject& o = world.create_object("T" + std::to_string(i));
      o.transform.local_position = {float(i % 6) * 2.0f, 0, float(i / 6) * 2.0f};
      auto& b = o.add<BoxCollider>();
      b.size = {1.5f, 1.5f, 1.5f};
      b.is_trigger = i % 3 != 0;
      o.add<TouchRecorder>(trace);
      all.push_back(&o);
    }
    for (int i = 0; i < 16; ++i) {
      GameObject& o = world.create_object("B" + std::to_string(i));
      o.transform.local_position = {float(i % 4) * 3.0f, 0, float(i / 4) * 3.0f};
      o.add<SphereCollider>().radius = 0.4f;
      auto& rb = o.add<RigidBody>();
      rb.is_kinematic = true;
      rb.use_gravity = false;
      o.add<TouchRecorder>(trace);
      all.push_back(&o);
    }
    // Shots crossing the grid several steps per block, sent back to its start at the far side.
    std::vector<GameObject*> shots;
    // The shots are kept out of the list of objects changed at random, so they go on moving in
    // each frame while the others mostly rest.
    for (int i = 0; i < 4; ++i) {
      GameObject& o = world.create_object("S" + std::to_string(i));
      o.transform.local_position = {0, 0, float(i) * 2.7f};
      o.add<SphereCollider>().radius = 0.2f;
      auto& rb = o.add<RigidBody>();
      rb.is_kinematic = true;
      rb.use_gravity = false;
      o.add<TouchRecorder>(trace);
      shots.push_back(&o);
    }
    Random& r = world.random();
    for (int frame = 0; frame < 400; ++frame) {
      for (std::size_t i = 0; i < shots.size(); ++i) {
        float& x = shots[i]->transform.local_position.x;
        // The speeds run from 0.15 to 0.21 units a frame. A shot past x 12 goes back by 13, so
        // 12.1 becomes -0.9, just before the first column of blocks.
        x += 0.15f + 0.02f * float(i);
        if (x > 12.0f) x -= 13.0f;
      }
      for (int k = 0; k < 3; ++k) {
        GameObject& o = *all[std::size_t(r.range(0, int(all.size())))];
        switch (r.range(0, 5)) {
          case 0: o.transform.local_position += glm::vec3(r.range(-0.5f, 0.5f), 0, r.range(-0.5f, 0.5f)); break;
          case 1: o.transform.local_position = {r.range(0.0f, 10.0f), 0, r.range(0.0f, 10.0f)}; break;
          case 2: o.set_active(!o.active_self()); break;
          // Blocks have no body, so this draw leaves them as they are; for a ball it switches
          // between static and body while its collider stays in the world.
          case 3:
            if (auto* rb = o.get<RigidBody>()) rb->set_enabled(!rb->enabled());
            break;
          default: break;  // rests
        }
      }
      world.step(dt);
      // The marker ties enters to their frame: one raised a frame late lands after the wrong
      // marker and the traces differ.
      trace.push_back("--" + std::to_string(frame));
    }
    return trace;
  };
  const Trace full = run(true);
  const Trace moved = run(false);
  // 400 of the entries are frame markers, so this asks for more than 100 real enters. Two traces
  // without enters would also be equal and would prove nothing.
  EXPECT_GT(full.size(), 400u + 100u) << "the run should raise enters";
  EXPECT_GT(std::count_if(full.begin(), full.end(), [](const std::string& e) { return e.starts_with("S"); }), 20)
      << "the shots should raise enters";
  EXPECT_EQ(moved, full);
}

TEST_F(PhysicsTest, SideHiddenByAnEarlierEnterOfTheSameStepHearsNoMore) {
  // A pooled shot that touches two targets in one step returns to its pool at the first.
  GameObject& first = box("First", {0, 0, 0.3f}, {1, 1, 1});
  box("Second", {0, 0, -0.3f}, {1, 1, 1});
  GameObject& shot = world.create_object("Shot");
  shot.add<SphereCollider>().radius = 0.1f;
  body(shot);
  shot.add<TouchRecorder>(trace, [&](Component&) { shot.set_active(false); });
  (void)first;

  frames(1);
  // The shot hides itself while hearing First, the earlier of the two by join order. The pair with
  // Second is then dropped for both sides, so Second hears nothing either.
  EXPECT_EQ(trace, (Trace{"First<-Shot", "Shot<-First"}));
}

TEST_F(PhysicsTest, DestroyMarkedSideIsSkippedLaterInTheBatch) {
  GameObject& coin = ball("Coin", {0, 0, 0}, 0.3f);
  GameObject& player = ball("Player", {0, 0, 0.2f}, 0.3f, false);
  GameObject& other = ball("Other", {0, 0, -0.2f}, 0.3f, false);
  body(player).is_kinematic = true;
  body(other).is_kinematic = true;
  // Set after the objects exist, as the action needs the coin. It runs at the coin's first enter
  // and marks the coin for destruction while a second pair is waiting.
  coin.get<TouchRecorder>()->action = [&](Component&) { world.destroy(coin); };

  frames(1);
  // The coin is marked by the time the player's side is due, yet the player still hears it: a pair
  // already begun is finished, and the pair with Other is skipped.
  EXPECT_EQ(trace, (Trace{"Coin<-Player", "Player<-Coin"}));
}

// ---------------------------------------------------------------- bodies and time

TEST_F(PhysicsTest, BodiesIntegrateVelocityGravityAndImpulses) {
  GameObject& flyer = world.create_object("Flyer");
  body(flyer, {0, 0, 30});
  GameObject& faller = world.create_object("Faller");
  RigidBody& fall = body(faller, {}, true);
  GameObject& heavy = world.create_object("Heavy");
  RigidBody& h = body(heavy);
  h.mass = 4;
  // An impulse of 8 on a mass of 4 adds 2 units a second, so the body is at x 2 after one second.
  h.add_impulse({8, 0, 0});
  GameObject& rail = world.create_object("Rail");
  // Velocity, gravity and an impulse are given to the kinematic body, and none of them may move it
  // or change its velocity.
  RigidBody& k = body(rail, {5, 0, 0}, true);
  k.is_kinematic = true;
  k.add_impulse({100, 0, 0});

  frames(60);
  EXPECT_NEAR(flyer.transform.position().z, 30.0f, 1e-3f);
  EXPECT_NEAR(heavy.transform.position().x, 2.0f, 1e-4f);
  EXPECT_EQ(rail.transform.position(), glm::vec3(0.0f)) << "kinematic bodies follow their transform";
  EXPECT_EQ(k.velocity, glm::vec3(5, 0, 0));
  EXPECT_NEAR(fall.velocity.y, -9.81f, 1e-3f);
  // Velocity first, then position: y = -g dt^2 (1 + 2 + ... + 60).
  EXPECT_NEAR(faller.transform.position().y, -9.81f * float(dt * dt) * 1830.0f, 1e-3f);
}

TEST_F(PhysicsTest, StepsFollowScaledTime) {
  GameObject& flyer = world.create_object("Flyer");
  body(flyer, {0, 0, 60});
  // At scale 0 no physics time passes, so frames go by without a step.
  world.time().time_scale = 0.0f;
  frames(10);
  EXPECT_EQ(physics.step_count(), 0u);
  EXPECT_EQ(flyer.transform.position().z, 0.0f);

  world.time().time_scale = 0.5f;
  // Each frame brings half a step's time, and the remainder is kept between frames: ten frames
  // make five steps.
  frames(10);
  EXPECT_EQ(physics.step_count(), 5u);
  world.time().time_scale = 1.0f;
  world.step(2.5 * dt);  // two steps, half a step carried over
  // Completes the half step left by the line before: 5 + 2 + 1 = 8.
  world.step(0.5 * dt);
  EXPECT_EQ(physics.step_count(), 8u);
  // Ten seconds would be 600 steps; the limit per frame keeps one slow frame from making the next
  // one slower still.
  world.step(10.0);  // a long hitch runs a bounded number of steps
  EXPECT_EQ(physics.step_count(), 8u + std::uint64_t(physics.settings().max_steps_per_frame));
}

TEST_F(PhysicsTest, DynamicBodyComesToRestOnASolidFloor) {
  // One unit thick and centred at y -0.5, so its top is at y 0 and the coin of radius 0.25 should
  // rest with its centre at 0.25.
  box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  GameObject& coin = ball("Coin", {0, 2, 0}, 0.25f, false);
  RigidBody& b = body(coin, {3, 0, 0}, true);

  // Three seconds, time for the fall from y 2, the landing and the end of the slide. The speed
  // check below is what shows the coin has stopped.
  frames(180);
  EXPECT_NEAR(coin.transform.position().y, 0.25f, 0.02f);
  EXPECT_NEAR(glm::length(b.velocity), 0.0f, 0.2f);
  EXPECT_GT(coin.transform.position().x, 0.5f);
  EXPECT_LT(coin.transform.position().x, 10.0f) << "friction stops the slide";
}

// ---------------------------------------------------------------- ray casts

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderOnTheMaskWithinItsLength) {
  GameObject& near_wall = box("Near", {0, 0, 10}, {2, 2, 2});
  box("Far", {0, 0, 20}, {2, 2, 2}, false);
  GameObject& ignored = box("Ignored", {0, 0, 5}, {2, 2, 2}, false);
  ignored.layer = Layers::ignore_raycast;
  GameObject& inside = box("AroundOrigin", {0, 0, 0}, {1, 1, 1}, false);
  near_wall.layer = 8;
  inside.layer = 8;

  // The direction has length 2, yet the distance comes out in world units: the box at z 10 is 2
  // deep, so its face is at 9. The default mask applies here.
  auto hit = physics.raycast({0, 0, 0}, {0, 0, 2});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, near_wall.id()) << "triggers are hit; Ignore Raycast and the collider around the origin are not";
  EXPECT_EQ(hit->collider, near_wall.get<BoxCollider>());
  EXPECT_NEAR(hit->distance, 9.0f, 2e-3f);
  EXPECT_NEAR(hit->point.z, 9.0f, 2e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

  struct Case {
    const char* name;
    float length;
    std::uint32_t mask;
    const char* expected;  // object name, or none
  };
  // AroundOrigin shares layer 8 with Near, so the layer 8 row also shows that a collider around
  // the origin is passed over. Far is left for the Default row because Near was moved to layer 8.
  // At 8.9 the ray stops 0.1 short of Near's face.
  const Case cases[] = {
      {"all layers see Ignore Raycast", 100.0f, Physics::all_layers, "Ignored"},
      {"too short", 8.9f, Physics::default_raycast_layers, nullptr},
      {"layer 8 only", 100.0f, 1u << 8, "Near"},
      {"Default layer only", 100.0f, 1u << 0, "Far"},
      {"no layers", 100.0f, 0u, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = physics.raycast({0, 0, 0}, {0, 0, 1}, c.length, c.mask);
    // A miss and a row without an expected name both become the empty id, so one comparison serves
    // hits and misses.
    EXPECT_EQ(h ? h->object : ObjectId{}, c.expected ? world.find(c.expected)->id() : ObjectId{});
  }
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 0}, 100.0f)) << "no direction";
}

TEST_F(PhysicsTest, CollidersFollowTheirTransformWithScaleCentreAndAxis) {
  GameObject& parent = world.create_object("Parent");
  parent.transform.local_scale = {2, 2, 2};
  GameObject& b = box("Box", {0, 0, 5}, {1, 1, 1}, false);
  b.set_parent(&parent);  // now at z 10, 2 units deep
  b.get<BoxCollider>()->center = {0, 0, 1};  // local: 2 world units further
  GameObject& cap = world.create_object("Capsule");
  cap.transform.local_position = {10, 0, 0};
  auto& c = cap.add<CapsuleCollider>();
  c.radius = 0.5f;
  c.height = 4.0f;
  c.direction = CapsuleCollider::Direction::z;
  // The queries below run before any step, so the transforms have to be brought over by hand.
  physics.sync_transforms();

  auto hit = physics.raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  // The parent's scale doubles everything: position 10 plus centre offset 2 puts the middle at z
  // 12, and half the doubled depth is 1, so the near face is at 11.
  EXPECT_NEAR(hit->distance, 11.0f, 2e-3f);
  // The capsule lies along z: its end cap is 2 units from its centre, its side 0.5.
  hit = physics.raycast({10, 0, -10}, {0, 0, 1});
  ASSERT_TRUE(hit);
  // The ray starts at z -10 and the end cap is at -2, which leaves 8. A capsule left standing
  // along y would be met at 9.5.
  EXPECT_NEAR(hit->distance, 8.0f, 2e-3f);
  hit = physics.raycast({0, 0, 1.5f}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 9.5f, 2e-3f);

  // A long box turned a quarter about y lies along z: its near end is 2 units from its centre.
  GameObject& turned = box("Turned", {20, 0, 10}, {4, 1, 1}, false);
  turned.transform.set_local_euler({0, 90, 0});
  physics.sync_transforms();
  hit = physics.raycast({20, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  // The box's long side is 4, so its near end is at z 8; unturned, it would be met at 9.5.
  EXPECT_NEAR(hit->distance, 8.0f, 2e-3f);
  // Turned an eighth, its +x end swings towards -z: a ray 1.2 units right of its centre meets
  // it 1.628 units before the centre (it would be 0.493 after with the turn the other way).
  GameObject& slanted = box("Slanted", {40, 0, 10}, {4, 1, 1}, false);
  slanted.transform.set_local_euler({0, 45, 0});
  physics.sync_transforms();
  hit = physics.raycast({41.2f, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 8.372f, 2e-3f);

  parent.transform.local_position = {0, 0, 4};  // seen after the next step
  // The ray still meets the old place, because moving a parent does not update physics by itself.
  // After the step the box has moved by the same 4 units, from 11 to 15.
  EXPECT_NEAR(physics.raycast({0, 0, 0}, {0, 0, 1})->distance, 11.0f, 2e-3f);
  frames(1);
  EXPECT_NEAR(physics.raycast({0, 0, 0}, {0, 0, 1})->distance, 15.0f, 2e-3f);

  // A turned root with its centre off to +x (towards -z once turned) that then only moves, and
  // then turns back.
  GameObject& mover = box("Mover", {60, 0, 10}, {1, 1, 1}, false);
  mover.get<BoxCollider>()->center = {1, 0, 0};
  mover.transform.set_local_euler({0, 90, 0});
  frames(1);
  // The quarter turn sends the offset of 1 from +x to -z: the centre is at z 9 and the near face
  // at 8.5.
  EXPECT_NEAR(physics.raycast({60, 0, 0}, {0, 0, 1})->distance, 8.5f, 2e-3f);
  // A move without a turn must keep the turned offset: 20 - 1 - 0.5 = 18.5.
  mover.transform.local_position.z = 20;
  frames(1);
  EXPECT_NEAR(physics.raycast({60, 0, 0}, {0, 0, 1})->distance, 18.5f, 2e-3f);
  mover.transform.set_local_euler({0, 0, 0});
  frames(1);
  // Turned back, the box is centred at x 61 and spans 60.5 to 61.5, so the ray at x 60 now misses
  // and the one at 61 meets it at 20 - 0.5 = 19.5.
  EXPECT_FALSE(physics.raycast({60, 0, 0}, {0, 0, 1}));
  EXPECT_NEAR(physics.raycast({61, 0, 0}, {0, 0, 1})->distance, 19.5f, 2e-3f);
}

// ---------------------------------------------------------------- sphere overlaps

TEST_F(PhysicsTest, OverlapSphereFindsEveryColliderOnTheMaskInJoinOrder) {
  GameObject& b = box("Block", {2, 0, 0}, {1, 1, 1}, false);
  GameObject& t = ball("Pickup", {-2, 0, 0}, 0.5f);
  GameObject& other = box("OtherLayer", {0, 2, 0}, {1, 1, 1}, false);
  other.layer = 8;
  box("Corner", {2.2f, 2.2f, 0}, {1, 1, 1}, false);  // its bounds meet the sphere, its box does not
  box("Far", {0, 0, 10}, {1, 1, 1}, false);

  std::vector<Collider*> out{nullptr, nullptr};  // cleared first
  // Block, Pickup and OtherLayer each come within 1.5 of the origin. Corner's nearest point is
  // (1.7, 1.7), about 2.4 away, so a test of bounds alone would wrongly count it.
  EXPECT_EQ(physics.overlap_sphere({0, 0, 0}, 2.0f, out), 3u);
  EXPECT_EQ(out, (std::vector<Collider*>{b.get<BoxCollider>(), t.get<SphereCollider>(), other.get<BoxCollider>()}));
  EXPECT_EQ(physics.overlap_sphere({0, 0, 0}, 2.0f, out, 1u << 8), 1u);
  EXPECT_EQ(out.front(), other.get<BoxCollider>());
  // A negative radius finds nothing, and the result of the earlier call is not left in the list.
  EXPECT_EQ(physics.overlap_sphere({0, 0, 0}, -1.0f, out), 0u);
}

// ---------------------------------------------------------------- handles

TEST_F(PhysicsTest, HandleGoesStaleWhenItsColliderLeavesAndTheSlotIsReused) {
  GameObject& a = box("A", {0, 0, 0}, {1, 1, 1});
  const ColliderHandle ha = a.get<BoxCollider>()->handle();
  EXPECT_EQ(physics.collider(ha), a.get<BoxCollider>());
  a.set_active(false);
  EXPECT_EQ(physics.collider(ha), nullptr);
  GameObject& b = box("B", {0, 0, 0}, {1, 1, 1});
  const ColliderHandle hb = b.get<BoxCollider>()->handle();
  // B has taken A's slot, so the index alone cannot tell them apart. The old handle must still
  // give null and not B's collider.
  EXPECT_EQ(hb.index, ha.index);
  EXPECT_EQ(physics.collider(ha), nullptr);
  EXPECT_EQ(physics.collider(hb), b.get<BoxCollider>());
  EXPECT_EQ(physics.collider_count(), 1u);
}

TEST_F(PhysicsTest, ReusedSlotTakesTheNewCollidersShapeAndSize) {
  // One slot serves a big sphere, then a capsule, then a sphere of the capsule's radius.
  GameObject& big = ball("Big", {0, 0, 10}, 1.0f);
  // Brings the big sphere fully into physics, so that its data is there to be left behind when the
  // slot changes hands.
  physics.sync_transforms();
  big.set_active(false);
  GameObject& cap = world.create_object("Capsule");
  cap.transform.local_position = {0, 0, 10};
  cap.add<CapsuleCollider>().radius = 0.5f;
  // Read while the capsule is active, since hiding it on the next line makes its handle stale.
  const std::uint32_t slot = cap.get<CapsuleCollider>()->handle().index;
  cap.set_active(false);
  GameObject& small = ball("Small", {0, 0, 10}, 0.5f);
  // The rest of the test means nothing unless the slot really was reused, so it stops here
  // otherwise.
  ASSERT_EQ(small.get<SphereCollider>()->handle().index, slot);

  auto hit = physics.raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  // The small sphere's surface is at 10 - 0.5 = 9.5; a leftover radius of 1 would give 9.
  EXPECT_NEAR(hit->distance, 9.5f, 2e-3f);
}

TEST_F(PhysicsTest, ABurstOfJoinsAlongATrackIsFoundByEveryQuery) {
  // A scene's worth of colliders joins at once; one leaves and another takes its slot before
  // any query has seen them.
  std::vector<GameObject*> blocks;
  for (int i = 0; i < 2000; ++i) blocks.push_back(&box("B" + std::to_string(i), {float(i % 3), 0, 2.0f * float(i)}, {1, 1, 1}, false));
  // B0 stood at the origin, first in the path of the ray below. Late takes over its slot before a
  // query or a step, so the batch must hold Late's place at z 1 and not B0's.
  blocks[0]->set_active(false);
  GameObject& late = box("Late", {0, 0, 1}, {1, 1, 1}, false);
  std::vector<Collider*> out;
  for (int pass = 0; pass < 2; ++pass) {  // before the first step and after it
    SCOPED_TRACE(pass);
    auto hit = physics.raycast({0, 0, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, late.get<BoxCollider>());
    // B1000 is at x 1, z 2000. The blocks before and after it are one column over and 2 units
    // along, about 1.58 from the centre at their nearest, outside the radius of 1.2.
    EXPECT_EQ(physics.overlap_sphere({1, 0, 2000}, 1.2f, out), 1u);
    EXPECT_EQ(out.front()->object().name, "B1000");
    // The last block, B1999, is in column 1 at z 3998, so the far end of the track is reached too.
    hit = physics.raycast({1, 0, 3996}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name, "B1999");
    frames(1);
  }
  EXPECT_EQ(physics.collider_count(), 2000u);
}

// ---------------------------------------------------------------- bounds

TEST_F(PhysicsTest, ColliderWithBoundsOutOfRangeStaysOutOfTheWorldLoggedOnce) {
  // Huge or non-finite bounds used to corrupt the heap when the broadphase tree was rebuilt.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(GameObject&)> make;
  };
  const Case cases[] = {
      {"position 3e38", [](GameObject& o) { o.transform.local_position = {3e38f, 0, 0}; }},
      {"box size 1e20", [](GameObject& o) { o.get<BoxCollider>()->size = {1e20f, 1, 1}; }},
      {"scale 3e38", [](GameObject& o) { o.transform.local_scale = {3e38f, 3e38f, 3e38f}; }},
      {"centre 1e20", [](GameObject& o) { o.get<BoxCollider>()->center = {0, 0, 1e20f}; }},
      {"position NaN", [=](GameObject& o) { o.transform.local_position = {nan, 0, 0}; }},
      {"position infinite", [=](GameObject& o) { o.transform.local_position = {0, -inf, 0}; }},
      {"parent scale 3e38", [](GameObject& o) {
         GameObject& p = o.world().create_object("HugeParent");
         p.transform.local_scale = glm::vec3(3e38f);
         o.set_parent(&p, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log{false};
    std::vector<std::string> lines;
    // Collects the log text so the test can count the messages about the bad collider.
    log.add_sink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
    World w{log};
    Physics ph{w};
    // Enough colliders that joining them rebuilds the tree, which is where bad bounds did harm.
    for (int i = 0; i < 40; ++i) {
      // Block0 is at (0, 0, 10), the nearest on the ray below, so finding it shows that the good
      // colliders still work.
      GameObject& o = w.create_object("Block" + std::to_string(i));
      o.transform.local_position = {float(i % 8), 0, float(10 + i / 8)};
      o.add<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    }
    GameObject& bad = w.create_object("Bad");
    // Kept hidden while it gets its bad values, so the collider first joins with them in place
    // when it is shown, and must be refused at that moment.
    bad.set_active(false);
    bad.add<BoxCollider>();
    c.make(bad);
    bad.set_active(true);
    auto* collider = bad.get<BoxCollider>();
    EXPECT_FALSE(collider->handle());
    EXPECT_FALSE(collider->enabled());
    // Further steps must neither let the collider in nor repeat the message.
    for (int i = 0; i < 5; ++i) w.step(dt);
    auto hit = ph.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name, "Block0");
    EXPECT_EQ(ph.collider_count(), 40u);
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Bad' disabled") != std::string::npos; }),
              1)
        << (lines.empty() ? "" : lines.back());
  }
}

TEST_F(PhysicsTest, ColliderThatMovesOutOfRangeLeavesTheWorldAndTheRestGoOn) {
  GameObject& target = box("Target", {0, 0, 5}, {1, 1, 1});
  GameObject& runner = ball("Runner", {0, 0, 0}, 0.25f, false);
  body(runner, {0, 0, 10});
  GameObject& drifter = box("Drifter", {3, 0, 0}, {1, 1, 1});
  RigidBody& flung = body(drifter);
  std::vector<std::string> lines;
  log.add_sink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
  frames(2);
  drifter.transform.local_position = {0, 0, 1e30f};  // then flung further each step
  // Adds 3e38 / 60 = 5e36 units a step, so the position keeps growing even after the collider has
  // left, until the body is taken out as well.
  flung.velocity = {0, 0, 3e38f};
  frames(40);
  EXPECT_FALSE(drifter.get<BoxCollider>()->handle());
  EXPECT_FALSE(drifter.get<BoxCollider>()->enabled());
  EXPECT_FALSE(flung.enabled());
  // The runner's body is the one left.
  EXPECT_EQ(physics.body_count(), 1u);
  // Counts the lines that name this component on the drifter; the collider and the body are each
  // reported once, not once a step.
  auto said = [&](const std::string& what) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(what + " on 'Drifter'") != std::string::npos;
    });
  };
  EXPECT_EQ(said("BoxCollider"), 1);
  EXPECT_EQ(said("RigidBody"), 1);
  // The runner crosses the target while the drifter is being removed, and its enters arrive as
  // usual.
  EXPECT_EQ(trace, (Trace{"Target<-Runner", "Runner<-Target"}));
  EXPECT_TRUE(target.get<BoxCollider>()->handle());
  // Back in range and enabled again, both take part once more.
  drifter.transform.local_position = {0, 0, 0};
  // Has to be reset before the body is enabled: with the old velocity the next step would throw it
  // out of range again.
  flung.velocity = {};
  flung.set_enabled(true);
  drifter.get<BoxCollider>()->set_enabled(true);
  EXPECT_TRUE(drifter.get<BoxCollider>()->handle());
  EXPECT_EQ(physics.body_count(), 2u);
  frames(1);
  EXPECT_TRUE(drifter.get<BoxCollider>()->handle());
}

// ---------------------------------------------------------------- authoring

TEST(PhysicsTypes, AuthoredFieldsReachTheComponents) {
  // The components are read without a world or an object, so this covers the step from JSON to
  // fields and nothing later.
  Log log{false};
  Registry reg{log};
  register_physics_types(reg);
  ReadContext ctx{reg, {}, {}, {}};
  std::vector<std::string> errors;

  CapsuleCollider capsule;
  reg.read_fields(capsule, *reg.find("CapsuleCollider"),
                  Json::parse(R"({"center": [0, 1, 0], "radius": 0.3, "height": 3, "direction": "x", "is_trigger": true})"),
                  ctx, errors);
  RigidBody rb;
  reg.read_fields(rb, *reg.find("RigidBody"),
                  Json::parse(R"({"velocity": [0, 0, 2], "mass": 2, "is_kinematic": true, "use_gravity": false})"), ctx,
                  errors);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(capsule.center, glm::vec3(0, 1, 0));
  EXPECT_EQ(capsule.direction, CapsuleCollider::Direction::x);
  EXPECT_FLOAT_EQ(capsule.height, 3.0f);
  EXPECT_TRUE(capsule.is_trigger);
  EXPECT_EQ(rb.velocity, glm::vec3(0, 0, 2));
  EXPECT_TRUE(rb.is_kinematic);
  EXPECT_FALSE(rb.use_gravity);

  // The list was empty up to here, so the one error comes from the unknown axis.
  reg.read_fields(capsule, *reg.find("CapsuleCollider"), Json::parse(R"({"direction": "w"})"), ctx, errors);
  EXPECT_EQ(errors.size(), 1u) << "an unknown axis is a load error";
  for (const char* t : {"BoxCollider", "SphereCollider"}) {
    // ASSERT, because the next line looks fields up through the result.
    ASSERT_NE(reg.find(t), nullptr) << t;
    for (const char* f : {"center", "is_trigger"}) EXPECT_NE(reg.find(t)->field(f), nullptr) << t << "." << f;
  }
}

TEST(PhysicsRuntime, TheRuntimePublishesPhysicsAndStepsItEachFrame) {
  // Declared before the run, so the directory object outlives the game that keeps its preferences
  // there.
  test_support::TempDir dir("crewgun-physics");
  test_support::GameRun run(dir.path() / "prefs.db");
  // The world may be used only if the game started, so the test stops here otherwise.
  ASSERT_TRUE(run.started);
  Physics* physics = run.world().services().get<Physics>();
  // The service and the runtime's accessor must be the same object; otherwise the steps counted
  // below could belong to another one.
  ASSERT_EQ(physics, &run.rt().physics());
  run.frames(3);
  EXPECT_EQ(physics->step_count(), 3u);
}

}  // namespace
}  // namespace eng
