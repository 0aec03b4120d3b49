// The loader scene on the real content, through the headless runtime on channel FENDRA with a
// recording Java side: the 5 s rule both ways (a quick load waits for it; a slow one, held back
// by a gated scene source, is let in once it is read), the loading bar, and the banner and the
// "sf" schedule, started once at the hand-over and kept by the ad layer across scenes.
#include "ui/load.h"

#include "bridge/qor_tools.h"
#include "engine/content/content.h"
#include "support/ad_run.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace crewgun {
namespace {

using test_support::AdRun;
using test_support::AdRunOptions;

/// The content's scenes, each read only once the test opens the gate.
class GatedSource final : public eng::SceneSource {
 public:
  explicit GatedSource(eng::Content& inner) : inner_(inner) {}
  ~GatedSource() override { open(); }

  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }

  const std::vector<std::string>& build_order() const override { return inner_.build_order(); }
  eng::Result<std::unique_ptr<eng::PreparedScene>> prepare(const std::string& name) override {
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return open_; });
    }
    return inner_.prepare(name);
  }
  eng::Result<> build(eng::PreparedScene& scene, eng::World& world, std::vector<eng::GameObject*>& roots) override {
    return inner_.build(scene, world, roots);
  }

 private:
  eng::Content& inner_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

class Loader : public testing::Test {
 protected:
  Loader() {
    AdRunOptions o;
    o.first_scene = "loader";
    run = std::make_unique<AdRun>(o.on_channel("FENDRA").with_recording_java());
  }
  ~Loader() override {
    if (gate) gate->open();
    run.reset();  // joins the loader's worker before the gate goes
  }

  /// Holds every scene read until open(); frames no longer wait for reads.
  void gate_reads() {
    gate = std::make_unique<GatedSource>(run->rt().content());
    run->world().scenes().set_source(gate.get());
    run->world().scenes().set_wait_for_reads(false);
  }

  const std::string& scene() const { return run->world().scenes().active_name(); }
  Load* load() { return run->world().find_by_type<Load>(); }
  std::size_t banners() { return run->calls("showBanner").size(); }
  eng::Rect& fill() { return *run->world().find_path("Canvas/bar/track/fill")->get<eng::Rect>(); }
  std::string percent() { return run->world().find_path("Canvas/bar/percent")->get<eng::Text>()->text; }

  std::unique_ptr<GatedSource> gate;  // declared first: it must outlive the run's worker
  std::unique_ptr<AdRun> run;
};

TEST_F(Loader, AQuickLoadStillWaitsForFiveSecondsThenHandsOverToTheGameScene) {
  ASSERT_TRUE(run->started);
  run->seconds(2.5);
  ASSERT_NE(load(), nullptr);
  EXPECT_FLOAT_EQ(load()->load.progress(), 0.9f) << "read at once, held back";
  EXPECT_NEAR(fill().anchor_max.x, 0.5f, 1e-4f);  // frame times summed in float
  EXPECT_EQ(percent(), "50%");
  run->seconds(2.4);
  EXPECT_EQ(scene(), "loader");
  EXPECT_EQ(banners(), 0u);
  EXPECT_EQ(run->tools()->Find("sf"), nullptr);
  run->seconds(0.2);
  EXPECT_EQ(scene(), "levels");
  EXPECT_EQ(banners(), 1u);
  EXPECT_EQ(load(), nullptr) << "the loader is gone with its scene";
}

TEST_F(Loader, ASlowLoadIsLetInOnTheFirstFrameItIsRead) {
  gate_reads();
  run->seconds(7);
  EXPECT_EQ(scene(), "loader");
  ASSERT_NE(load(), nullptr);
  EXPECT_LT(load()->load.progress(), 0.9f);
  EXPECT_FALSE(load()->load.allow_activation());
  EXPECT_EQ(banners(), 0u);
  EXPECT_FLOAT_EQ(fill().anchor_max.x, 0.9f) << "the bar waits short of the end for the load";
  EXPECT_EQ(percent(), "90%");

  gate->open();
  run->world().scenes().set_wait_for_reads(true);  // the read now ends within the next frame
  run->frames(1);                                  // its end sees the scene read: progress 0.9
  EXPECT_EQ(scene(), "loader");
  EXPECT_FLOAT_EQ(load()->load.progress(), 0.9f);
  run->frames(1);  // hands over; the game scene comes in at this frame's end
  EXPECT_EQ(scene(), "levels");
  EXPECT_EQ(banners(), 1u);
}

TEST_F(Loader, TheBannerAndTheScheduleStartOnceAndRunOnInTheGameEvenAfterAnotherVisitToTheLoader) {
  run->seconds(5.1);
  ASSERT_EQ(scene(), "levels");
  EXPECT_EQ(banners(), 1u);
  EXPECT_EQ(run->calls("showBanner").front(), std::vector<eng::JavaArg>{106}) << "the banner \"b\"";
  const QorTools::QorEventPool* sf = run->tools()->Find("sf");
  ASSERT_NE(sf, nullptr);
  EXPECT_EQ(sf->intervalTime, 15.0f);
  EXPECT_FALSE(sf->isOnce);

  // Back to the loader (nothing in the game does this; the loader must not stack a second
  // schedule if something does): it hands over again, and the pool still holds one "sf".
  (void)run->world().scenes().load("loader");  // a scene of the build order
  run->seconds(5.2);
  ASSERT_EQ(scene(), "levels");
  EXPECT_EQ(run->tools()->EventCount(), 1u);

  // One "sf" request every 15 s from the first hand-over: the first is swallowed by the
  // placement's first-request lock (which starts its 60 s cool-down), the second refused by it.
  const auto requests = [&] { return run->count("lock for first") + run->count("存在间隔剩余间隔"); };
  run->seconds(20.1 - 10.3);
  EXPECT_EQ(requests(), 1u);
  EXPECT_EQ(run->count("lock for first"), 1u);
  run->seconds(15);
  EXPECT_EQ(requests(), 2u);
}

TEST(LoadBar, FillsWithTheFiveSecondsToNinetyPercentAndWithTheLoadToTheEnd) {
  struct Case {
    float seconds, progress, fill;
  };
  for (const Case c : {Case{0, 0, 0}, Case{2.5f, 0.9f, 0.5f}, Case{2.5f, 0, 0.5f}, Case{4.75f, 0, 0.9f},
                       Case{9, 0, 0.9f}, Case{9, 0.9f, 1}, Case{5, 1, 1}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.progress);
    EXPECT_FLOAT_EQ(Load::BarFill(c.seconds, c.progress), c.fill);
  }
}

}  // namespace
}  // namespace crewgun
