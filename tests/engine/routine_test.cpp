/*
 * Checks when coroutine routines started by a component are resumed and when they are dropped. The
 * tests start routines on Counter components, step a World by a fixed 1/60 s and read count, which
 * a routine raises as it gets through its body. Game-time waits follow the world's time_scale and
 * real-time waits do not. A routine is tied to its object: once that object or its parent is
 * deactivated or destroyed, the coroutine frame is destroyed too, and activating the object again
 * does not bring it back.
 */
#include "engine/core/routine.h"

#include "engine/core/world.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace eng {
namespace {

using test_support::LogCapture;

constexpr float dt = 1.0f / 60.0f;

// Sets *flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
  bool* flag;
  ~FrameGuard() { *flag = true; }
};

struct Counter : Component {
  int count = 0;

  // The awaiter is taken by value, so it is kept in the coroutine frame and still exists while the
  // routine is suspended on it.
  Routine after(WaitAwaiter wait) {
    co_await wait;
    ++count;
  }
  Routine guarded_after(double seconds, bool* frame_gone) {
    // This local is destroyed when the routine finishes as well as when its frame is dropped in
    // mid-wait, so a test must also see count at 0 to know that the routine was cut short.
    FrameGuard guard{frame_gone};
    co_await wait_seconds(seconds);
    ++count;
  }
  Routine zero_waits() {
    // None of the three waits asks for any time, yet each must cost one frame: count reads 1, 2
    // and 3 after the first, second and third step.
    co_await wait_seconds(0);
    ++count;
    co_await next_frame();
    ++count;
    co_await wait_realtime(0);
    ++count;
  }
  // Ends itself from inside: it must stop at its next wait, not run on in a freed frame.
  Routine hide_own_object() {
    co_await next_frame();
    object().set_active(false);
    // Still counted, because deactivating the owner does not interrupt code that is already
    // running. A final count of 1 therefore shows that the second wait did not return.
    ++count;
    co_await next_frame();
    ++count;
  }
  Routine hide_before_first_wait() {
    // Runs before any wait, so the owner goes inactive while the routine is still being started.
    object().set_active(false);
    ++count;
    co_await next_frame();
    ++count;
  }
  Routine stop_own_routines() {
    co_await next_frame();
    // The object stays active here, so the stop alone has to end the routine that is calling it.
    stop_all_routines();
    ++count;
    co_await next_frame();
    ++count;
  }
};

struct StartsInUpdate : Counter {
  bool started = false;
  void on_update() override {
    // exchange returns the old value, so just the first update starts a routine.
    if (!std::exchange(started, true)) start_routine(after(wait_seconds(0)));
  }
};

struct RoutineTest : ::testing::Test {
  Log log{false};
  World world{log};
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
};

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
  struct Case {
    float scale;
    int frames;  // frames until a 0.5 s game-time wait is over
  };
  // At 1/60 s a frame, 0.5 s of game time takes 30 frames at scale 1, 30 / 2 = 15 at scale 2 and
  // 30 / 0.5 = 60 at scale 0.5.
  for (Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}}) {
    SCOPED_TRACE(c.scale);
    Log case_log{false};
    World w{case_log};
    auto& game = w.create_object("game").add<Counter>();
    auto& real = w.create_object("real").add<Counter>();
    w.time().time_scale = c.scale;
    game.start_routine(game.after(wait_seconds(0.5)));
    real.start_routine(real.after(wait_realtime(0.5)));
    for (int i = 1; i < c.frames; ++i) w.step(dt);
    EXPECT_EQ(game.count, 0);
    w.step(dt);
    EXPECT_EQ(game.count, 1);
    // Tops the run up to 30 frames, which is 0.5 s of real time: 15 more at scale 2, none at the
    // other scales.
    for (int i = c.frames; i < 30; ++i) w.step(dt);
    EXPECT_EQ(real.count, 1);
  }
}

TEST_F(RoutineTest, TimeScaleZeroStandsGameWaitsStillWhileRealTimeWaitsRun) {
  auto& game = world.create_object("game").add<Counter>();
  auto& real = world.create_object("real").add<Counter>();
  world.time().time_scale = 0.0f;
  game.start_routine(game.after(wait_seconds(0.5)));
  real.start_routine(real.after(wait_realtime(0.5)));
  steps(29);
  EXPECT_EQ(real.count, 0);
  steps(1);
  EXPECT_EQ(real.count, 1);
  steps(600);
  EXPECT_EQ(game.count, 0);

  world.time().time_scale = 1.0f;
  // The game wait still needs its full 30 frames, so the 630 frames at scale zero added nothing to
  // it.
  steps(29);
  EXPECT_EQ(game.count, 0);
  steps(1);
  EXPECT_EQ(game.count, 1);
  EXPECT_EQ(world.routine_count(), 0u);
}

TEST_F(RoutineTest, WaitOfZeroResumesNextFrame) {
  auto& c = world.create_object("c").add<Counter>();
  c.start_routine(c.zero_waits());
  EXPECT_EQ(c.count, 0) << "runs at once up to its first wait";
  for (int want = 1; want <= 3; ++want) {
    world.step(dt);
    EXPECT_EQ(c.count, want);
  }

  // Started during a frame's per-frame hooks: not resumed in that same frame's routine pass.
  auto& u = world.create_object("u").add<StartsInUpdate>();
  world.step(dt);
  EXPECT_EQ(u.count, 0);
  world.step(dt);
  EXPECT_EQ(u.count, 1);
}

TEST_F(RoutineTest, RoutineEndsWhenItsObjectIsDeactivatedOrDestroyed) {
  struct Case {
    const char* what;
    std::function<void(World&, GameObject& parent, GameObject& self)> end;
    bool reactivate;
  };
  const Case cases[] = {
      {"self deactivated", [](World&, GameObject&, GameObject& s) { s.set_active(false); }, true},
      {"parent deactivated", [](World&, GameObject& p, GameObject&) { p.set_active(false); }, true},
      {"moved under an inactive parent",
       [](World& w, GameObject&, GameObject& s) {
         GameObject& hidden = w.create_object("Hidden");
         hidden.set_active(false);
         s.set_parent(&hidden);
       },
       false},
      {"self destroyed", [](World& w, GameObject&, GameObject& s) { w.destroy(s); }, false},
      {"parent destroyed", [](World& w, GameObject& p, GameObject&) { w.destroy(p); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log case_log{false};
    World w{case_log};
    GameObject& parent = w.create_object("Parent");
    GameObject& self = w.create_object("Self", &parent);
    auto& counter = self.add<Counter>();
    bool frame_gone = false;
    const ObjectId self_id = self.id();
    // The wait lasts 6 frames and is cut off after one; the 30 frames that follow would be more
    // than enough to finish it.
    counter.start_routine(counter.guarded_after(0.1, &frame_gone));
    w.step(dt);
    c.end(w, parent, self);
    for (int i = 0; i < 30; ++i) w.step(dt);
    EXPECT_TRUE(frame_gone) << "the routine's frame (and its locals) is destroyed";
    EXPECT_EQ(w.routine_count(), 0u);
    if (c.reactivate) {
      // Both are activated because one case switched off the parent and the other the object
      // itself.
      parent.set_active(true);
      self.set_active(true);
      for (int i = 0; i < 30; ++i) w.step(dt);
      EXPECT_EQ(counter.count, 0) << "reactivation does not resume it";
    } else if (auto* o = w.resolve(self_id)) {
      // The object may have been destroyed, so it is looked up by id and the counter reference is
      // left alone. The object moved under an inactive parent still exists and is checked here.
      EXPECT_EQ(o->get<Counter>()->count, 0);
    }
  }
}

TEST_F(RoutineTest, RoutineThatEndsItselfStopsAtItsNextWait) {
  auto& hider = world.create_object("hider").add<Counter>();
  auto& stopper = world.create_object("stopper").add<Counter>();
  auto& eager = world.create_object("eager").add<Counter>();
  hider.start_routine(hider.hide_own_object());
  stopper.start_routine(stopper.stop_own_routines());
  eager.start_routine(eager.hide_before_first_wait());
  steps(5);
  // Activating the owners again gives a routine that was merely paused the chance to run on and
  // raise count to 2.
  hider.object().set_active(true);
  eager.object().set_active(true);
  steps(5);
  EXPECT_EQ(hider.count, 1);
  EXPECT_EQ(stopper.count, 1);
  EXPECT_EQ(eager.count, 1);
  EXPECT_EQ(world.routine_count(), 0u);
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatOne) {
  auto& c = world.create_object("c").add<Counter>();
  const RoutineId first = c.start_routine(c.after(wait_seconds(0.1)));
  const RoutineId second = c.start_routine(c.after(wait_seconds(0.1)));
  EXPECT_NE(first, second);
  c.stop_routine(first);
  // Ten frames outlast both 6-frame waits, so 2 would mean that nothing was stopped and 0 that
  // both were.
  steps(10);
  EXPECT_EQ(c.count, 1);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectDoesNotStart) {
  LogCapture logs{log};
  GameObject& o = world.create_object("Sleeper");
  auto& c = o.add<Counter>();
  o.set_active(false);
  // An id of 0 stands for no routine started; the warning names the object.
  EXPECT_EQ(c.start_routine(c.after(next_frame())), 0u);
  EXPECT_TRUE(logs.has(LogLevel::warn, {"Sleeper"}));
  o.set_active(true);
  steps(3);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(world.routine_count(), 0u);
}

}  // namespace
}  // namespace eng
