// The tools' keyed timed events, reached through the facade as game code reaches them, on a bare
// World with fixed frame times (0.25 s, exact in binary, so sums of frame times are exact), and
// the tools' creation step. Toasts need the real content: see qor_toast_test.cpp.
#include "bridge/qor_tools.h"
#include "sdk/qor_global.h"

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/gui/canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace crewgun {
namespace {

constexpr double dt = 0.25;

class Scheduler : public testing::Test {
 protected:
  Scheduler() : world(log) { tools = &world.create_object("ToolsCanvas").add<QorTools>(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  std::uint64_t frame() const { return world.time().frame; }
  /// An action that writes the frame it ran in into `into`.
  Action record(std::vector<std::uint64_t>& into) {
    return [this, &into] { into.push_back(frame()); };
  }

  eng::Log log{false};
  eng::World world;
  QorTools* tools = nullptr;
};

TEST_F(Scheduler, EntersThePoolTheFrameAfterTheCallThenFiresEachTimeRealTimeReachesTheInterval) {
  std::vector<std::uint64_t> fired;
  QorGlobal::Schedule(world, "K", record(fired), 2.0f, 0.0f);
  EXPECT_EQ(tools->Find("K"), nullptr) << "the delay runs inside the tools; even 0 waits a frame";
  frames(1);
  ASSERT_NE(tools->Find("K"), nullptr);
  EXPECT_EQ(tools->Find("K")->time, 0.0f);
  EXPECT_FALSE(tools->Find("K")->isOnce);
  frames(24);
  // Inserted in frame 1 after the per-frame step; 8 frames of 0.25 s make 2 s.
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{9, 17, 25}));
  EXPECT_EQ(tools->Find("K")->time, 0.0f);
}

TEST_F(Scheduler, TheRemainderAboveTheIntervalIsDropped) {
  std::vector<std::uint64_t> fired;
  QorGlobal::Schedule(world, "K", record(fired), 0.6f, 0.0f);
  frames(13);
  // 0.75 s reach 0.6 after three frames each time: the 0.15 s over is not carried.
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{4, 7, 10, 13}));
}

TEST_F(Scheduler, OnceRunsOnceAndFreesTheKeyForAnotherSchedule) {
  std::vector<std::uint64_t> fired;
  QorGlobal::ScheduleOnce(world, "K", record(fired), 1.0f, 0.0f);
  frames(12);
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{5}));
  EXPECT_EQ(tools->Find("K"), nullptr);
  QorGlobal::ScheduleOnce(world, "K", record(fired), 1.0f, 0.0f);
  frames(6);
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{5, 17}));
}

TEST_F(Scheduler, SchedulingAKeyAlreadyInThePoolLeavesTheFirstEntryAsItWas) {
  std::vector<std::uint64_t> first, second;
  QorGlobal::Schedule(world, "K", record(first), 2.0f, 0.0f);
  frames(5);  // in the pool since frame 1: 1 s accumulated
  QorGlobal::ScheduleOnce(world, "K", record(second), 0.25f, 0.0f);
  frames(1);
  const QorTools::QorEventPool* e = tools->Find("K");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->intervalTime, 2.0f);
  EXPECT_FALSE(e->isOnce);
  EXPECT_EQ(e->time, 1.25f);
  frames(11);
  EXPECT_EQ(first, (std::vector<std::uint64_t>{9, 17}));
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(tools->EventCount(), 1u);
}

TEST_F(Scheduler, CancelRemovesAPooledKeyButNotOneStillInItsDelay) {
  std::vector<std::uint64_t> pooled, delayed;
  QorGlobal::Schedule(world, "pooled", record(pooled), 0.5f, 0.0f);
  QorGlobal::Schedule(world, "delayed", record(delayed), 0.5f, 1.0f);
  frames(1);
  QorGlobal::CancelSchedule(world, "pooled");
  QorGlobal::CancelSchedule(world, "delayed");     // still waiting: not in the pool yet
  QorGlobal::CancelSchedule(world, "never-there");  // nothing to do
  frames(10);
  EXPECT_TRUE(pooled.empty());
  EXPECT_FALSE(delayed.empty()) << "inserted when its delay ended, cancel or not";
  EXPECT_EQ(tools->EventCount(), 1u);
}

TEST_F(Scheduler, AtTimeScaleZeroDelaysStandStillWhilePooledEntriesFireOnRealTime) {
  std::vector<std::uint64_t> pooled, delayed;
  QorGlobal::Schedule(world, "pooled", record(pooled), 0.5f, 0.0f);
  frames(1);
  world.time().time_scale = 0.0f;  // as while an ad pauses the game
  QorGlobal::Schedule(world, "delayed", record(delayed), 0.5f, 0.5f);
  frames(40);
  EXPECT_EQ(pooled.size(), 20u);
  EXPECT_EQ(tools->Find("delayed"), nullptr);
  world.time().time_scale = 1.0f;
  frames(2);  // 0.5 s of game time
  EXPECT_NE(tools->Find("delayed"), nullptr);
}

TEST_F(Scheduler, ActionsMayCancelTheirOwnKeyOrALaterOneWhileThePoolIsWalked) {
  int self_runs = 0, victim_runs = 0;
  QorGlobal::Schedule(world, "self", [&] { ++self_runs, QorGlobal::CancelSchedule(world, "self"); }, 0.0f, 0.0f);
  QorGlobal::Schedule(world, "killer", [&] { QorGlobal::CancelSchedule(world, "victim"); }, 0.25f, 0.0f);
  QorGlobal::Schedule(world, "victim", [&] { ++victim_runs; }, 0.25f, 0.0f);
  frames(4);
  EXPECT_EQ(self_runs, 1);
  EXPECT_EQ(tools->Find("self"), nullptr);
  EXPECT_EQ(victim_runs, 0) << "removed earlier in the same walk: skipped";
  EXPECT_EQ(tools->Find("victim"), nullptr);
  EXPECT_NE(tools->Find("killer"), nullptr);
}

TEST_F(Scheduler, AnActionMayScheduleItsOwnKeyAgainAfterCancellingIt) {
  std::vector<std::uint64_t> fired;
  Action again;
  again = [&] {
    fired.push_back(frame());
    QorGlobal::CancelSchedule(world, "K");
    QorGlobal::Schedule(world, "K", again, 0.5f, 0.0f);
  };
  QorGlobal::Schedule(world, "K", again, 0.5f, 0.0f);
  frames(8);
  // Fires after 2 frames, is re-inserted one frame later, fires 2 frames after that.
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{3, 6}));
}

TEST_F(Scheduler, IntervalsOfZeroOrBelowFireEveryFrameAndAnAbsentActionStillResetsTheTime) {
  int zero = 0, negative = 0;
  QorGlobal::Schedule(world, "zero", [&] { ++zero; }, 0.0f, 0.0f);
  QorGlobal::Schedule(world, "negative", [&] { ++negative; }, -3.0f, 0.0f);
  QorGlobal::Schedule(world, "absent", nullptr, 0.5f, 0.0f);
  frames(3);  // pooled in frame 1, then two frames of walking
  EXPECT_EQ(zero, 2);
  EXPECT_EQ(negative, 2);
  ASSERT_NE(tools->Find("absent"), nullptr);
  EXPECT_EQ(tools->Find("absent")->time, 0.0f);
  frames(1);
  EXPECT_EQ(tools->Find("absent")->time, 0.25f);
}

TEST(SchedulerWithoutTools, ScheduleAndCancelDoNothingAndReportNothing) {
  eng::Log log(false);
  eng::World world(log);
  std::size_t lines = 0;
  log.add_sink([&](eng::LogLevel, std::string_view) { ++lines; });
  bool ran = false;
  QorGlobal::Schedule(world, "K", [&] { ran = true; }, 0.0f, 0.0f);
  QorGlobal::ScheduleOnce(world, "K", [&] { ran = true; }, 0.0f, 0.0f);
  QorGlobal::CancelSchedule(world, "K");
  for (int i = 0; i < 5; ++i) world.step(dt);
  EXPECT_FALSE(ran);
  EXPECT_EQ(lines, 0u);
}

TEST(ToolsCreation, ASecondToolsObjectDestroysItselfAndTheFirstKeepsTheNameAcrossLoads) {
  eng::Log log(false);
  eng::World world(log);
  eng::GameObject& first = world.create_object("ToolsCanvas");
  first.add<QorTools>();
  eng::GameObject& second = world.create_object("ToolsCanvas");
  second.add<QorTools>();
  const eng::ObjectId first_id = first.id(), second_id = second.id();
  EXPECT_EQ(first.name, "QorTools");
  EXPECT_TRUE(first.persistent());
  world.step(dt);
  EXPECT_TRUE(world.alive(first_id));
  EXPECT_FALSE(world.alive(second_id));
  EXPECT_EQ(world.find_by_type<QorTools>(), first.get<QorTools>());
}

TEST(ToolsCreation, TheScalerMatchFollowsTheLongerSideOfTheScreen) {
  struct Case {
    glm::ivec2 screen;
    float match;
  };
  const Case cases[] = {
      {{1080, 1920}, 0.0f},   // portrait of the reference size: match width
      {{1920, 1080}, 0.0f},   // landscape: the longer side counts
      {{1440, 3200}, 0.4f},   // a taller phone leans towards height
      {{720, 1280}, -0.5f},   // smaller screens go negative; the scaler treats it as 0
  };
  for (const Case& c : cases) {
    eng::Log log(false);
    eng::World world(log);
    eng::Device device;
    device.screen = c.screen;
    world.services().set<eng::Device>(&device);
    eng::GameObject& o = world.create_object("ToolsCanvas");
    auto& scaler = o.add<eng::CanvasScaler>();
    o.add<QorTools>();
    EXPECT_NEAR(scaler.match, c.match, 1e-6f) << c.screen.x << "x" << c.screen.y;
  }
  eng::CanvasScaler negative, zero;
  negative.match = -0.5f;
  EXPECT_EQ(negative.factor({720, 1280}), zero.factor({720, 1280}));
}

}  // namespace
}  // namespace crewgun
