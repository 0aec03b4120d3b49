/*
 * Drives tweens, sequences and shakes through a real world one frame at a time and checks the
 * values, callback orders and handle states they leave behind. The fixture tests share one world,
 * the tween service built on it and two target objects; a test starts tweens, steps the world and
 * then reads transforms and handles. A tween does not move in the call that starts it, so frames
 * are counted from the next step. Linear easing is used where a halfway value has to be worked out
 * by hand, and exact comparison where a tween must land on its target. After a fixture test the
 * pool is asked for leaked slots.
 */
#include "engine/tween/tweens.h"

#include "engine/core/world.h"
#include "engine/tween/shake.h"
#include "support/game_fixture.h"
#include "support/hook_recorder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace {

using test_support::LogCapture;

// Durations in the tests are counted in these steps: a 0.4 s tween ends on the fourth frame and a
// 0.2 s one is half done after the first.
constexpr double dt = 0.1;

// Member order matters here. The world is built from the log and the tween service from the world,
// so they must be declared in this order, and destruction in reverse takes the tweens away while
// the world still stands. The two objects belong to the world; the fixture holds references to
// them.
struct TweenTest : ::testing::Test {
  Log log{false};
  World world{log};
  Tweens tweens{world};
  GameObject& obj = world.create_object("obj");
  GameObject& other = world.create_object("other");

  // Steps the world n times. The step is in seconds and can be overridden, either for smooth 1/60
  // s motion or to jump past the end of a whole sequence in one frame, as frames(1, 2.0) does.
  void frames(int n, double step = dt) {
    for (int i = 0; i < n; ++i) world.step(step);
  }
  // Whatever a test did, every slot in use is still reachable (or back in the pool).
  void TearDown() override { EXPECT_EQ(tweens.leaks(), 0u); }
};

// ---------------------------------------------------------------- each kind lands on its target

struct EndCase {
  const char* name;
  std::function<Tween(Tweens&, GameObject&)> start;  // a 0.4 s tween
  // Written with exact float equality, so coming close is not enough: the last frame has to write
  // the target itself and not a value interpolated at nearly 1.
  std::function<bool(const GameObject&)> at_end;
};

// These components have exact binary values and differ from the 0.5 start on every axis, so a
// tween that skips an axis cannot pass.
const glm::vec3 end_pos{1.25f, -2.5f, 3.75f};
// Starting from 6 degrees, 200 about y is an Euler difference of 194, more than half a turn. The
// shortest path and the plain difference therefore travel differently but must end on the same
// quaternion.
const glm::vec3 end_euler{30.0f, 200.0f, 10.0f};

TEST_F(TweenTest, EveryKindEndsExactlyOnItsTargetOnTheFrameItsDurationIsReached) {
  // Curves that overshoot, such as out_back and in_out_back, are mixed in on purpose: they pass
  // the target before the end, so the final value has to be exact in spite of the curve.
  const std::vector<EndCase> cases{
      {"local move, out-back", [](Tweens& t, GameObject& o) { return t.local_move(o, end_pos, 0.4f).ease(Ease::out_back); },
       [](const GameObject& o) { return o.transform.local_position == end_pos; }},
      {"move", [](Tweens& t, GameObject& o) { return t.move(o, end_pos, 0.4f); },
       [](const GameObject& o) { return o.transform.position() == end_pos; }},
      {"local move z", [](Tweens& t, GameObject& o) { return t.local_move_z(o, 7.5f, 0.4f); },
       [](const GameObject& o) { return o.transform.local_position == glm::vec3(0.5f, 0.5f, 7.5f); }},
      {"local jump", [](Tweens& t, GameObject& o) { return t.local_jump(o, end_pos, 4.0f, 1, 0.4f).ease(Ease::linear); },
       [](const GameObject& o) { return o.transform.local_position == end_pos; }},
      {"jump, three hops, in-out-back", [](Tweens& t, GameObject& o) { return t.jump(o, end_pos, 2.0f, 3, 0.4f).ease(Ease::in_out_back); },
       [](const GameObject& o) { return o.transform.position() == end_pos; }},
      {"local rotate, shortest", [](Tweens& t, GameObject& o) { return t.local_rotate(o, end_euler, 0.4f); },
       [](const GameObject& o) { return o.transform.local_rotation == euler_to_quat(end_euler); }},
      {"local rotate, Euler difference", [](Tweens& t, GameObject& o) { return t.local_rotate(o, {0, 0, 720}, 0.4f, RotateMode::fast_beyond_360); },
       [](const GameObject& o) { return o.transform.local_rotation == euler_to_quat({0, 0, 720}); }},
      {"rotate", [](Tweens& t, GameObject& o) { return t.rotate(o, end_euler, 0.4f, RotateMode::fast_beyond_360); },
       [](const GameObject& o) { return o.transform.rotation() == euler_to_quat(end_euler); }},
      {"uniform scale", [](Tweens& t, GameObject& o) { return t.scale(o, 0.6f, 0.4f).ease(Ease::in_out_sine); },
       [](const GameObject& o) { return o.transform.local_scale == glm::vec3(0.6f); }},
      {"vector scale", [](Tweens& t, GameObject& o) { return t.scale(o, glm::vec3(0, 2, 3), 0.4f).ease(Ease::in_cubic); },
       [](const GameObject& o) { return o.transform.local_scale == glm::vec3(0, 2, 3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object per case keeps the transform left by one kind of tween from becoming the
    // start of the next.
    GameObject& o = world.create_object(c.name);
    // The move along z relies on this start: it expects x and y to be still 0.5 when z has reached
    // 7.5.
    o.transform.local_position = glm::vec3(0.5f);
    o.transform.set_local_euler({5, 6, 7});
    int completed = 0;
    // The callback can be attached after the tween is created because nothing runs before the next
    // frame.
    Tween t = c.start(tweens, o).on_complete([&completed] { ++completed; });
    // Three frames make 0.3 s of 0.4 s, so the tween must still be short of its target. The fourth
    // frame reaches the duration, and the target, the callback and the end of the handle all have
    // to arrive in it.
    frames(3);
    EXPECT_FALSE(c.at_end(o));
    EXPECT_TRUE(t.is_playing());
    frames(1);
    EXPECT_TRUE(c.at_end(o));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.is_active());
    // Further frames show that a finished tween does not call back again.
    frames(2);
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(TweenTest, ATweenStartedInAFrameMovesFromTheNextFrameOnAndReadsItsStartThen) {
  tweens.local_move_x(obj, 1.0f, 0.4f).ease(Ease::linear);
  obj.transform.local_position.x = 0.6f;  // still before the tween begins: this is its start
  // The start is read as 0.6, which leaves 0.4 to travel; one frame of four adds 0.1 and gives
  // 0.7. A start taken at the call would have been 0, and x would be 0.25 here.
  frames(1);
  EXPECT_FLOAT_EQ(obj.transform.local_position.x, 0.7f);

  // Started in the middle of a frame (by a per-frame hook): no move in that frame.
  struct Starter : Component {
    void on_update() override {
      // The flag keeps this to one tween. Without it, the per-frame hook would start another tween
      // on the same axis every frame.
      if (!started) Tweens::of(world())->local_move_y(object(), 1.0f, 0.2f).ease(Ease::linear);
      started = true;
    }
    bool started = false;
  };
  other.add<Starter>();
  frames(1);  // the component's first frame: it starts the tween in its per-frame hook
  // Had the tween counted the frame it was started in, y would already be 0.5.
  EXPECT_EQ(other.transform.local_position.y, 0.0f);
  frames(1);
  EXPECT_FLOAT_EQ(other.transform.local_position.y, 0.5f);
}

// The height added to the straight path is 4 * power * f * (1 - f), where f is the fraction done
// of the current hop. It is zero at both ends of a hop and equals the power in its middle.
TEST_F(TweenTest, JumpHopsAParabolaOfItsPowerPerJumpAboveTheStraightPath) {
  obj.transform.local_position = {0, 0, 4};
  tweens.local_jump(obj, {0, 0, 0}, 4.0f, 1, 0.4f).ease(Ease::linear);
  frames(1);  // a quarter: 4 * 4 * 0.25 * 0.75
  EXPECT_NEAR(obj.transform.local_position.y, 3.0f, 1e-5f);
  // The straight path runs from z = 4 to 0, so a quarter of the way is 3 and half of it is 2; the
  // hop adds to y alone.
  EXPECT_NEAR(obj.transform.local_position.z, 3.0f, 1e-5f);
  frames(1);  // half way: the top
  EXPECT_NEAR(obj.transform.local_position.y, 4.0f, 1e-5f);
  EXPECT_NEAR(obj.transform.local_position.z, 2.0f, 1e-5f);

  other.transform.local_position = {0, 1, 0};
  // Two hops share the 0.8 s, 0.4 s for each one. At 0.2 s the path is a quarter done, so y is 1 +
  // 2 * 0.25 = 1.5 and z is 2, while the first hop is at its middle. Snapping gives whole numbers,
  // which is why exact comparison works in mid-flight.
  tweens.local_jump(other, {0, 3, 8}, 1.5f, 2, 0.8f, true).ease(Ease::linear);
  frames(2);  // a quarter of two hops: the first top, 1.5 above y = 1.5, snapped
  EXPECT_EQ(other.transform.local_position, glm::vec3(0, 3, 2));
  // At 0.4 s the first hop has landed and the second has not risen, so nothing is added: y is 1 +
  // 2 * 0.5 = 2 and z is 4.
  frames(2);  // half way: between the hops, on the straight path
  EXPECT_EQ(other.transform.local_position, glm::vec3(0, 2, 4));
}

TEST_F(TweenTest, RotationModesShortestPathVersusPlainEulerDifference) {
  // From 0 to 360 about z: the shortest path does not turn at all, the Euler difference turns once.
  GameObject& fast = world.create_object("fast");
  tweens.local_rotate(fast, {0, 0, 360}, 1.0f).ease(Ease::linear);
  tweens.local_rotate(obj, {0, 0, 360}, 1.0f, RotateMode::fast_beyond_360).ease(Ease::linear);
  // Five frames are half of the 1 s duration, the point where the two modes lie furthest apart:
  // half a turn against none.
  frames(5);
  EXPECT_NEAR(obj.transform.local_euler().z, 180.0f, 1e-3f);
  // A quaternion and its negation describe the same rotation, so the absolute value of the dot
  // product is compared; 1 means no turn from identity.
  EXPECT_NEAR(std::abs(glm::dot(fast.transform.local_rotation, glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);

  // Shortest path from 350 to 10 degrees about y goes through 0, not through 180.
  other.transform.set_local_euler({0, 350, 0});
  tweens.local_rotate(other, {0, 10, 0}, 1.0f).ease(Ease::linear);
  frames(5);
  // Half way along the short path the object faces 0 degrees, so its forward axis is still +z and
  // the dot product is 1. The long way round would have it at 180 degrees, with a dot product of
  // -1.
  EXPECT_NEAR(glm::dot(other.transform.local_rotation * glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)), 1.0f, 1e-5f);
}

// ---------------------------------------------------------------- easing

TEST(Ease, CurvesAreExactAtTheEndsAndShapedBetween) {
  // Runs over the whole name table, so an ease added there is covered without touching this test.
  for (const auto& [name, e] : ease_names()) {
    SCOPED_TRACE(name);
    // The ends are compared exactly because a tween's last value depends on them. Progress outside
    // 0 to 1 is clamped: -0.5 gives the value at 0 and 1.5 the value at 1.
    EXPECT_EQ(evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(evaluate(e, 1.0f), 1.0f);
    EXPECT_EQ(evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(evaluate(e, 1.5f), 1.0f);
    // Looking a name up from its value must give back the name it is listed under.
    EXPECT_EQ(ease_name(e), name);
  }
  struct Point {
    Ease e;
    float t, v;
  };
  // Hand-worked points on the curves. For in_out_quad at 0.25 the value is 2 * 0.25 * 0.25 =
  // 0.125; for in_out_cubic at 0.75 it is 1 - 4 * 0.25 cubed = 0.9375. The back curves are sampled
  // where they leave the range 0 to 1.
  for (const Point& p : std::vector<Point>{{Ease::linear, 0.3f, 0.3f},
                                           {Ease::in_quad, 0.5f, 0.25f},
                                           {Ease::out_quad, 0.5f, 0.75f},
                                           {Ease::in_out_quad, 0.25f, 0.125f},
                                           {Ease::in_cubic, 0.5f, 0.125f},
                                           {Ease::out_cubic, 0.5f, 0.875f},
                                           {Ease::in_out_cubic, 0.75f, 0.9375f},
                                           {Ease::in_sine, 0.5f, 1.0f - std::sqrt(0.5f)},
                                           {Ease::out_sine, 0.5f, std::sqrt(0.5f)},
                                           {Ease::in_out_sine, 0.5f, 0.5f},
                                           {Ease::out_back, 0.6f, 1.0994f},  // overshoots the end
                                           {Ease::in_back, 0.2f, -0.0461f},   // pulls back first
                                           {Ease::in_out_back, 0.1f, -0.0375f},
                                           {Ease::in_out_back, 0.9f, 1.0375f}}) {
    SCOPED_TRACE(std::string(ease_name(p.e)) + " at " + std::to_string(p.t));
    // The tolerance allows for the back values, which are written here with four decimals.
    EXPECT_NEAR(evaluate(p.e, p.t), p.v, 1e-3f);
  }
}

TEST_F(TweenTest, TweensWithoutAnEaseUseOutQuad) {
  // Starts outside the tween's range of 0 to 10, so a setter that was not called cannot be
  // mistaken for a value.
  float seen = -1.0f;
  tweens.value(obj.id(), 0.0f, 10.0f, 0.2f, [&seen](float v) { seen = v; });
  frames(1);
  // Half of the duration under out_quad is 1 - 0.5 * 0.5 = 0.75 of the way, so 7.5. A linear
  // default would give 5.
  EXPECT_FLOAT_EQ(seen, 7.5f);
  EXPECT_EQ(default_ease, Ease::out_quad);
}

// ---------------------------------------------------------------- sequences

TEST_F(TweenTest, SequenceAppendsOneAfterAnotherAndJoinsAlongsideTheLastAppended) {
  std::vector<std::string> calls;
  // On the sequence's clock a runs from 0 to 0.2 and b from 0.2 to 0.4. The join places c at the
  // start of b, not at the start of the sequence.
  Sequence s = tweens.sequence()
                   .append(tweens.local_move_x(obj, 1.0f, 0.2f).ease(Ease::linear).on_complete([&] { calls.push_back("a"); }))
                   .append(tweens.local_move_x(obj, 3.0f, 0.2f).ease(Ease::linear).on_complete([&] { calls.push_back("b"); }))
                   .join(tweens.scale(other, 3.0f, 0.2f).ease(Ease::linear).on_complete([&] { calls.push_back("c"); }))
                   .on_complete([&] { calls.push_back("sequence"); });
  // The joined tween runs beside b and adds no time: 0.2 + 0.2 = 0.4.
  EXPECT_FLOAT_EQ(s.duration(), 0.4f);
  frames(2);
  EXPECT_EQ(obj.transform.local_position.x, 1.0f);
  EXPECT_EQ(other.transform.local_scale, glm::vec3(1.0f));  // the joined tween waits for b
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  frames(1);  // b starts where a ended
  // The second move reads its start when its turn comes. It finds x = 1 where a left it, so half
  // way to 3 is 2; a start read at creation would have been 0.
  EXPECT_FLOAT_EQ(obj.transform.local_position.x, 2.0f);
  EXPECT_FLOAT_EQ(other.transform.local_scale.x, 2.0f);
  frames(1);
  EXPECT_EQ(obj.transform.local_position.x, 3.0f);
  EXPECT_EQ(other.transform.local_scale, glm::vec3(3.0f));
  // Both items end in this frame and report in the order they were added, and the sequence's own
  // callback comes after them.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "sequence"}));
  EXPECT_FALSE(s.is_active());
}

TEST_F(TweenTest, SequenceIntervalsCallbacksInsertsAndOneLongFrameKeepTheirOrder) {
  std::vector<std::string> calls;
  Sequence s = tweens.sequence();
  // Layout in seconds: move 1 takes 0 to 0.2, the interval lasts to 0.5, the callback sits at 0.5
  // and move 5 takes 0.5 to 0.7. The insert is placed at an absolute 0.1 and ends at 0.2, so it
  // does not lengthen the total of 0.7.
  s.append(tweens.local_move_x(obj, 1.0f, 0.2f).on_complete([&] { calls.push_back("move 1"); }))
      .append_interval(0.3f)
      .append_callback([&] { calls.push_back("callback"); })
      .append(tweens.local_move_x(obj, 5.0f, 0.2f).on_complete([&] { calls.push_back("move 5"); }))
      .insert(0.1f, tweens.local_move_y(obj, 2.0f, 0.1f).on_complete([&] { calls.push_back("insert"); }))
      .on_complete([&] { calls.push_back("sequence"); });
  EXPECT_FLOAT_EQ(s.duration(), 0.7f);
  frames(1, 2.0);  // one frame far past the end: every item runs, in order of start
  // Move 1 and the insert both end at 0.2; move 1 comes first because it started earlier, although
  // the insert was added last.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 1", "insert", "callback", "move 5", "sequence"}));
  EXPECT_EQ(obj.transform.local_position, glm::vec3(5, 2, 0));

  calls.clear();
  // The delay is given after the items but holds back the whole sequence. After three frames the
  // sequence's clock stands at 0.2, so just the callback at 0 has run. The fourth frame brings it
  // to 0.3, which is both the last callback's time and the end.
  tweens.sequence()
      .append_callback([&] { calls.push_back("at 0"); })
      .append_interval(0.3f)
      .append_callback([&] { calls.push_back("at 0.3"); })
      .delay(0.1f)
      .on_complete([&] { calls.push_back("end"); });
  frames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0"}));
  frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0", "at 0.3", "end"}));
}

TEST_F(TweenTest, SequenceRefusesWhatItCannotPlayAndSaysSo) {
  LogCapture logs(log);
  Tween running = tweens.local_move_x(obj, 1.0f, 1.0f);
  // This frame makes the tween begin. A tween that has not begun can still be taken into a
  // sequence, as the other tests do; one already in motion cannot.
  frames(1);
  Sequence s = tweens.sequence().append(running).append(Tween{});
  Tween endless = tweens.local_move_y(obj, 1.0f, 0.2f).loops(infinite_loops, LoopType::yoyo);
  s.append(endless);  // plays once inside the sequence
  EXPECT_TRUE(logs.has(LogLevel::warn, {"already playing"}));
  EXPECT_TRUE(logs.has(LogLevel::warn, {"null or stale"}));
  EXPECT_TRUE(logs.has(LogLevel::warn, {"endless"}));
  // The two refused items add no time, and the endless one counts as a single pass of 0.2 s. Its
  // loops would otherwise give the sequence no end.
  EXPECT_FLOAT_EQ(s.duration(), 0.2f);
  frames(3);
  EXPECT_FALSE(s.is_active());
  EXPECT_TRUE(running.is_playing());  // left alone
}

// ---------------------------------------------------------------- loops and time

TEST_F(TweenTest, LoopsRestartOrYoyoAndEndOnTheRightSide) {
  struct Case {
    int loops;
    LoopType type;
    std::vector<float> xs;  // x after each frame; the last one is the end
  };
  // One loop is two frames long. Three yoyo loops go out, back and out, ending at 1; two end at
  // the start again. With restart, the frame that ends a loop already shows the start of the next,
  // so x reads 0 there, but the last loop stays at 1.
  const std::vector<Case> cases{
      {3, LoopType::yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}},
      {2, LoopType::yoyo, {0.5f, 1.0f, 0.5f, 0.0f}},
      {2, LoopType::restart, {0.5f, 0.0f, 0.5f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loops) + (c.type == LoopType::yoyo ? " yoyo" : " restart"));
    GameObject& o = world.create_object("looper");
    int done = 0;
    Tween t = tweens.local_move_x(o, 1.0f, 0.2f).ease(Ease::linear).loops(c.loops, c.type).on_complete([&] { ++done; });
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      frames(1);
      EXPECT_NEAR(o.transform.local_position.x, c.xs[i], 1e-5f) << "frame " << i + 1;
      // Completion is reported once for the whole run, in its last frame, and not at the end of
      // every loop.
      EXPECT_EQ(done, i + 1 == c.xs.size() ? 1 : 0);
    }
    // Values along the way may carry rounding, but the resting value must match exactly, also when
    // a yoyo ends on its start side.
    EXPECT_EQ(o.transform.local_position.x, c.xs.back());  // exactly
    EXPECT_FALSE(t.is_active());
  }
}

TEST_F(TweenTest, EndlessYoyoKeepsSwingingBetweenStartAndEnd) {
  obj.transform.local_scale = glm::vec3(0.8f);
  int done = 0;
  Tween t = tweens.scale(obj, 1.5f, 1.0f).ease(Ease::in_out_back).loops(infinite_loops, LoopType::yoyo).on_complete([&] { ++done; });
  // Both begin far outside the reachable range, so the first frame replaces them.
  float lo = 10.0f, hi = -10.0f;
  // 600 frames of 1/60 s are ten swings of 1 s. Ten is even, so the scale is back at 0.8; the 60
  // frames after the loop make an eleventh swing and end at 1.5.
  for (int i = 0; i < 600; ++i) {
    frames(1, 1.0 / 60.0);
    lo = std::min(lo, obj.transform.local_scale.x);
    hi = std::max(hi, obj.transform.local_scale.x);
  }
  EXPECT_TRUE(t.is_playing());
  EXPECT_EQ(done, 0);
  EXPECT_LT(lo, 0.8f);  // the back curve overshoots both ends
  EXPECT_GT(hi, 1.5f);
  // The curve leaves its range by about a tenth. On a distance of 0.7 that is 0.07, so the scale
  // should stay between roughly 0.73 and 1.57, inside these limits.
  EXPECT_GT(lo, 0.7f);
  EXPECT_LT(hi, 1.6f);
  EXPECT_NEAR(obj.transform.local_scale.x, 0.8f, 1e-3f);  // ten swings: back at the start
  frames(60, 1.0 / 60.0);
  EXPECT_NEAR(obj.transform.local_scale.x, 1.5f, 1e-3f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensWhileRealTimeOnesRun) {
  bool real_done = false, scaled_done = false;
  tweens.local_move_x(obj, 1.0f, 0.4f).on_complete([&] { scaled_done = true; });
  tweens.local_move_x(other, 1.0f, 0.4f).real_time().on_complete([&] { real_done = true; });
  // Real time is set on the sequence as a whole; the tween inside needs no setting of its own.
  Sequence real_seq = tweens.sequence().append(tweens.local_move_y(other, 1.0f, 0.4f)).real_time();
  // Set before the first frame, so the scaled tween has made no progress at all and x can be
  // compared with 0 exactly.
  world.time().time_scale = 0.0f;
  frames(4);
  EXPECT_EQ(obj.transform.local_position.x, 0.0f);
  EXPECT_TRUE(real_done);
  // x comes from the plain tween and y from the sequence, so both kinds ran on the unscaled clock
  // while the world's time stood still.
  EXPECT_EQ(other.transform.local_position, glm::vec3(1, 1, 0));
  EXPECT_FALSE(real_seq.is_active());
  EXPECT_FALSE(scaled_done);
  // At half speed a frame is worth 0.05 s of scaled time. Four frames give 0.2 s of the 0.4 s
  // needed, so the tween ends on the eighth.
  world.time().time_scale = 0.5f;
  frames(4);
  EXPECT_LT(obj.transform.local_position.x, 1.0f);
  frames(4);
  EXPECT_EQ(obj.transform.local_position.x, 1.0f);
  EXPECT_TRUE(scaled_done);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartAndPauseHolds) {
  Tween t = tweens.local_move_x(obj, 1.0f, 0.2f).ease(Ease::linear).delay(0.2f);
  frames(1);
  obj.transform.local_position.x = 0.5f;  // the start is read when the delay is over
  frames(1);
  // The second frame uses up the delay exactly and leaves no time for movement, so x still shows
  // the value set from outside.
  EXPECT_EQ(obj.transform.local_position.x, 0.5f);
  frames(1);
  // Half of the way from 0.5 to 1 is 0.75. With a start read at creation it would have been 0.5.
  EXPECT_FLOAT_EQ(obj.transform.local_position.x, 0.75f);
  t.pause();
  EXPECT_FALSE(t.is_playing());
  frames(5);
  EXPECT_FLOAT_EQ(obj.transform.local_position.x, 0.75f);
  // Time spent paused does not count: the remaining 0.1 s takes one more frame, with no jump ahead
  // for the five frames that passed.
  t.play();
  frames(1);
  EXPECT_EQ(obj.transform.local_position.x, 1.0f);

  bool called = false;
  tweens.delay_call(0.3f, [&] { called = true; });
  frames(2);
  EXPECT_FALSE(called);
  frames(1);
  EXPECT_TRUE(called);
}

// ---------------------------------------------------------------- targets that go away

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensAndSequencesSilently) {
  int calls = 0;
  Tween t = tweens.local_move_x(obj, 1.0f, 0.4f).on_complete([&] { ++calls; });
  Tween due = tweens.local_move_z(obj, 1.0f, 0.2f).on_complete([&] { ++calls; });  // due in the frame obj goes
  // The running item targets the surviving object and a later one the doomed object. Losing the
  // target of an item that has not begun must still end the whole sequence.
  Sequence s = tweens.sequence()
                   .append(tweens.local_move_x(other, 1.0f, 0.2f))
                   .append(tweens.local_move_x(obj, 2.0f, 0.2f).on_complete([&] { ++calls; }))
                   .on_complete([&] { ++calls; });
  GameObject& owner = world.create_object("owner");
  // The target of this tween survives; its life is tied to a different object through the link.
  Tween linked = tweens.local_move_y(other, 1.0f, 0.4f).link(owner.id()).on_complete([&] { ++calls; });
  frames(1);
  world.destroy(obj);  // marked now, removed at the end of the frame: no write, no callback after this
  world.destroy(owner);
  // Taken after the destroy calls and before the next frame, so that any later write by the linked
  // tween shows up as a difference.
  const glm::vec3 other_at = other.transform.local_position;
  // In the first of these frames one tween reaches its 0.2 s while its target is marked but not
  // yet removed. The mark alone has to keep its callback from running.
  frames(10);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(t.is_active());
  EXPECT_FALSE(due.is_active());
  EXPECT_FALSE(s.is_active());
  EXPECT_FALSE(linked.is_active());
  EXPECT_EQ(tweens.active_tweens(), 0u);
  EXPECT_EQ(tweens.active_sequences(), 0u);
  EXPECT_EQ(other.transform.local_position.y, other_at.y);  // the linked tween stopped with its owner
}

TEST_F(TweenTest, KillAndCompleteByTargetAndByHandle) {
  int calls = 0;
  Tween a = tweens.local_move_x(obj, 1.0f, 1.0f).on_complete([&] { ++calls; });
  Sequence s = tweens.sequence().append(tweens.scale(obj, 2.0f, 1.0f)).on_complete([&] { ++calls; });
  Tween b = tweens.local_move_x(other, 1.0f, 1.0f).on_complete([&] { ++calls; });
  frames(2);
  EXPECT_TRUE(tweens.is_tweening(obj.id()));
  const float x = obj.transform.local_position.x;
  // A sequence counts as one, however many of its tweens are on the object. The tween on the other
  // object is neither counted nor stopped.
  EXPECT_EQ(tweens.kill(obj.id()), 2);  // the tween and the sequence that holds one on obj
  frames(2);
  // Killing leaves the object where it is: it neither returns to the start nor jumps to the end.
  EXPECT_EQ(obj.transform.local_position.x, x);
  EXPECT_FALSE(a.is_active());
  EXPECT_FALSE(s.is_active());
  EXPECT_FALSE(tweens.is_tweening(obj.id()));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(b.is_playing());

  // Completion takes effect inside the call: the end value is written and the callback runs
  // without waiting for a frame.
  b.complete();
  EXPECT_EQ(other.transform.local_position.x, 1.0f);
  EXPECT_EQ(calls, 1);

  // Completing before the first frame reads the start and lands on the end.
  Sequence fresh = tweens.sequence()
                       .append(tweens.local_move_y(obj, 1.0f, 0.5f))
                       .append(tweens.local_move_y(obj, 3.0f, 0.5f).on_complete([&] { ++calls; }))
                       .on_complete([&] { ++calls; });
  // Both moves are played through in order, so y ends at 3 and not at 1. The second move's
  // callback and the sequence's own one raise the count from 1 to 3.
  fresh.complete();
  EXPECT_EQ(obj.transform.local_position.y, 3.0f);
  EXPECT_EQ(calls, 3);
  // The completed sequence has left nothing on this object, so there is nothing to count.
  EXPECT_EQ(tweens.kill(obj.id(), true), 0);
}

TEST_F(TweenTest, CallbacksMayStartKillAndCompleteTweens) {
  // Declared outside the callback that fills it, so the test can still look at the handle after
  // that callback has returned.
  Sequence chained;
  int second_done = 0;
  // A departure that, once over, starts the next one on the same object (pooled slots reused).
  tweens.local_move_x(obj, 1.0f, 0.1f).on_complete([&] {
    chained = tweens.sequence()
                  .append(tweens.local_move_x(obj, 0.0f, 0.1f))
                  .on_complete([&] { ++second_done; });
  });
  // A callback that kills another sequence mid-flight and completes its own sequence.
  Sequence victim = tweens.sequence().append(tweens.local_move_y(other, 5.0f, 1.0f));
  // The handle must exist before the sequence is built because the callback captures it by
  // reference. It is read when the callback runs in the next frame, by which time it has been
  // assigned.
  Sequence self;
  self = tweens.sequence()
             .append_callback([&] {
               victim.kill();
               self.complete();
             })
             .append(tweens.local_move_z(other, 1.0f, 1.0f));
  frames(1);
  EXPECT_FALSE(victim.is_active());
  EXPECT_FALSE(self.is_active());
  // The 1 s move had not begun when the callback completed its own sequence, yet it still has to
  // land on its end value in that same frame.
  EXPECT_EQ(other.transform.local_position.z, 1.0f);
  // The sequence started by a callback in this frame exists but has not moved. It needs the next
  // frame for its 0.1 s.
  EXPECT_TRUE(chained.is_active());
  frames(1);
  EXPECT_EQ(obj.transform.local_position.x, 0.0f);
  EXPECT_EQ(second_done, 1);
}

// ---------------------------------------------------------------- shakes

TEST_F(TweenTest, ShakesMoveAndReturnExactlyToWhereTheyStarted) {
  struct Case {
    const char* name;
    std::function<Tween(Tweens&, GameObject&)> start;
    std::function<glm::vec3(const GameObject&)> read;
    // Checked per axis, not on the length of the offset. Snapping can add half a unit, hence 3.5
    // for a strength of 3.
    float bound;  // largest offset allowed from the start
    bool keeps_z = false;
  };
  // The plain calls give duration, strength, vibrato and randomness, and some add the switches for
  // snapping and fading. The two scale cases differ widely in length, 0.08 s against 2 s, to cover
  // both a shake of about five frames and a long one.
  const std::vector<Case> cases{
      {"position", [](Tweens& t, GameObject& o) { return t.shake_position(o, 0.5f, 0.1f, 5, 90, false, true); },
       [](const GameObject& o) { return o.transform.local_position; }, 0.1f},
      {"position, snapped, no fade", [](Tweens& t, GameObject& o) { return t.shake_position(o, 0.5f, 3.0f, 10, 45, true, false); },
       [](const GameObject& o) { return o.transform.local_position; }, 3.5f},
      {"rotation", [](Tweens& t, GameObject& o) { return t.shake_rotation(o, 0.1f, 20.0f, 10, 90); },
       [](const GameObject& o) { return glm::degrees(glm::eulerAngles(o.transform.local_rotation)); }, 360.0f},
      {"scale", [](Tweens& t, GameObject& o) { return t.shake_scale(o, 0.08f, 0.15f, 10, 90); },
       [](const GameObject& o) { return o.transform.local_scale; }, 0.15f},
      {"scale, whole seconds", [](Tweens& t, GameObject& o) { return t.shake_scale(o, 2.0f, 0.5f, 10, 180); },
       [](const GameObject& o) { return o.transform.local_scale; }, 0.5f},
      {"position, planar",
       [](Tweens& t, GameObject& o) {
         return t.shake_position(o, ShakeDef{.duration = 0.5f, .strength = {2, 2, 2}, .vibrato = 5, .planar = true});
       },
       [](const GameObject& o) { return o.transform.local_position; }, 2.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = world.create_object(c.name);
    // Uneven values that floats cannot hold exactly. Adding offsets and taking them away again
    // could leave a small error here, and the exact comparisons at the end would catch it.
    o.transform.local_position = {1.3f, 2.7f, -0.4f};
    o.transform.set_local_euler({10, 20, 30});
    o.transform.local_scale = {0.9f, 1.1f, 1.0f};
    const glm::vec3 pos = o.transform.local_position, scale = o.transform.local_scale;
    const glm::quat rot = o.transform.local_rotation;
    const glm::vec3 start = c.read(o);
    bool done = false, moved = false;
    c.start(tweens, o).on_complete([&] { done = true; });
    // The limit of 200 frames is about 3.3 s, longer than the longest shake. One that does not end
    // fails the check below and does not hang the test.
    for (int i = 0; i < 200 && !done; ++i) {
      frames(1, 1.0 / 60.0);
      if (done) break;
      const glm::vec3 v = c.read(o);
      // Without this flag, a shake that did nothing would pass every other check.
      moved = moved || v != start;
      if (c.keeps_z) {
        EXPECT_EQ(v.z, start.z);
      }
      // The rotation case opts out with a bound of 360, since Euler angles read back from a
      // quaternion can jump to another equivalent set.
      if (c.bound < 360.0f) {
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(v[k] - start[k]), c.bound + 1e-4f);
      }
    }
    EXPECT_TRUE(done);
    EXPECT_TRUE(moved);
    // All three parts are compared in every case, which also shows that shaking one of them leaves
    // the other two alone.
    EXPECT_EQ(o.transform.local_position, pos);
    EXPECT_EQ(o.transform.local_rotation, rot);
    EXPECT_EQ(o.transform.local_scale, scale);
  }
}

TEST(TweenShake, ASeedReplaysTheSameShakeAndRandomnessZeroSwingsOnOneLine) {
  // Builds a new world from the seed on each call, so no random state carries over between runs.
  // Thirty frames of 1/60 s record the full 0.5 s.
  auto trajectory = [](std::uint32_t seed) {
    Log log{false};
    World world{log, seed};
    Tweens tweens{world};
    GameObject& o = world.create_object("o");
    tweens.shake_position(o, 0.5f, 1.0f, 10, 90);
    std::vector<glm::vec3> out;
    for (int i = 0; i < 30; ++i) {
      world.step(1.0 / 60.0);
      out.push_back(o.transform.local_position);
    }
    return out;
  };
  EXPECT_EQ(trajectory(7), trajectory(7));
  EXPECT_NE(trajectory(7), trajectory(8));

  Random random(3);
  const ShakePath line = make_shake_path(random, ShakeDef{.duration = 1.0f, .vibrato = 8, .randomness = 0.0f});
  EXPECT_EQ(line.points, 8);
  // The first swing sets the reference direction. Odd multiples of 1/8 s must point along it and
  // even ones against it: k = 2 gives -1 and k = 3 gives 1.
  const glm::vec3 first = shake_offset(line, 1.0f / 8.0f);
  // Stops at 7 because the offset at the full duration is zero, and a zero vector cannot be
  // normalized.
  for (int k = 1; k < 8; ++k) {
    const glm::vec3 v = shake_offset(line, float(k) / 8.0f);
    const float d = glm::dot(glm::normalize(v), glm::normalize(first));
    EXPECT_NEAR(d, k % 2 ? 1.0f : -1.0f, 1e-4f) << k;  // back and forth on one line
  }
  EXPECT_EQ(shake_offset(line, 0.0f), glm::vec3(0.0f));
  EXPECT_EQ(shake_offset(line, 1.0f), glm::vec3(0.0f));
}

// ---------------------------------------------------------------- pool and handles

TEST_F(TweenTest, StaleHandlesNeverReachTheTweenThatReusedTheirSlot) {
  LogCapture logs(log);
  Tween old = tweens.local_move_x(obj, 1.0f, 0.1f);
  Sequence old_seq = tweens.sequence().append(tweens.local_move_y(obj, 1.0f, 0.1f));
  frames(1);
  ASSERT_FALSE(old.is_active());
  ASSERT_FALSE(old_seq.is_active());

  // Slots are reused last-freed first: the sequence's tween, then the plain one.
  Sequence fresh_seq = tweens.sequence().append(tweens.local_move_y(other, 1.0f, 0.4f).ease(Ease::linear));
  Tween fresh = tweens.local_move_x(other, 1.0f, 0.4f).ease(Ease::linear);
  // A precondition for the rest of the test: without a shared slot, the stale calls below would
  // have nothing to hit and the test would prove nothing.
  ASSERT_EQ(fresh.id().index, old.id().index);  // the same slot, a new generation
  ASSERT_EQ(fresh_seq.id().index, old_seq.id().index);

  // If handles were matched by index alone, these calls would end the new tweens, rush them to
  // their targets, change their curve or lengthen the new sequence. The checks below look for each
  // of these effects.
  old.kill();
  old.complete();
  old_seq.kill(true);
  old.ease(Ease::out_back).loops(5);
  old_seq.append(tweens.local_move_z(other, 9.0f, 0.1f));
  EXPECT_FALSE(old.is_playing());
  EXPECT_FALSE(old_seq.is_playing());
  EXPECT_TRUE(logs.has(LogLevel::warn, {"stale"}));
  frames(2);
  // Two of four frames under linear easing give 0.5. A leaked out_back curve or an early
  // completion would show here.
  EXPECT_FLOAT_EQ(other.transform.local_position.x, 0.5f);
  EXPECT_FLOAT_EQ(other.transform.local_position.y, 0.5f);
  EXPECT_TRUE(fresh.is_playing());
  EXPECT_TRUE(fresh_seq.is_playing());
  EXPECT_FLOAT_EQ(fresh_seq.duration(), 0.4f);
}

TEST_F(TweenTest, InitAgainIsHarmlessAndAFullPoolGrowsWithALogLine) {
  LogCapture logs(log);
  const TweenSettings game{.recycle = true, .safe_mode = true, .log_level = TweenLogLevel::verbose,
                           .tween_capacity = 500, .sequence_capacity = 500};
  tweens.init(game);
  Tween running = tweens.local_move_x(obj, 1.0f, 0.2f).ease(Ease::linear);
  frames(1);
  // Repeats the setup while a tween is half done. Capacity, the running tween and the number of
  // log lines must all stay as the first call left them.
  for (int gun = 0; gun < 14; ++gun) tweens.init(game);
  EXPECT_EQ(tweens.tween_capacity(), 500u);
  EXPECT_EQ(tweens.sequence_capacity(), 500u);
  EXPECT_TRUE(running.is_playing());
  EXPECT_EQ(logs.count(), 1u);  // the first init only

  std::vector<Tween> many;
  // Together with the running tween this makes 601 in use against a capacity of 500, so the pool
  // has to grow while one of its tweens is in progress.
  for (int i = 0; i < 600; ++i) many.push_back(tweens.local_move_y(other, 1.0f, 0.1f));
  // These sequences are empty and their handles are dropped at once; the pool still has to finish
  // them by itself in the next frame.
  for (int i = 0; i < 520; ++i) tweens.sequence();
  // Tests for at least the number in use, because how far a pool grows at a time is not part of
  // the rule.
  EXPECT_GE(tweens.tween_capacity(), 601u);
  EXPECT_GE(tweens.sequence_capacity(), 520u);
  EXPECT_TRUE(logs.has(LogLevel::warn, {"tween pool full at 500"}));
  EXPECT_TRUE(logs.has(LogLevel::warn, {"sequence pool full at 500"}));
  frames(1);
  // The tween that was half done before the growth finishes on its second frame, so its progress
  // was carried along.
  EXPECT_FLOAT_EQ(obj.transform.local_position.x, 1.0f);
  EXPECT_EQ(other.transform.local_position.y, 1.0f);
  EXPECT_EQ(tweens.active_tweens(), 0u);
  EXPECT_EQ(tweens.active_sequences(), 0u);
}

// ---------------------------------------------------------------- in the runtime

TEST(TweenRuntime, TheRuntimeRunsTweensInItsFrames) {
  // Declared before the run, so the directory is removed after the run that keeps its preferences
  // there has ended.
  test_support::TempDir dir;
  test_support::GameRun run(dir.path() / "prefs.db");
  ASSERT_TRUE(run.started);
  // The runtime has registered a tween service of its own on its world; this test does not create
  // one.
  Tweens* tweens = Tweens::of(run.world());
  ASSERT_NE(tweens, nullptr);
  GameObject& o = run.world().create_object("tweened");
  bool done = false;
  tweens->local_move(o, {1, 2, 3}, 0.5f).on_complete([&] { done = true; });
  run.seconds(0.5);
  EXPECT_TRUE(done);
  EXPECT_EQ(o.transform.local_position, glm::vec3(1, 2, 3));
}

}  // namespace
}  // namespace eng
