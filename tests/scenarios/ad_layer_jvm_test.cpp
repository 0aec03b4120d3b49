// The ad layer against the real Java side: a JVM in this process running the desktop test
// activity, which answers as a simple ad SDK does (an interstitial closes 1 s after it is shown).
#include "support/ad_run.h"
#include "engine/java/java.h"
#include "sdk/qor_global.h"
#include "support/jvm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crewgun {
namespace {

struct JvmAdRun : test_support::AdRun {
  JvmAdRun() : AdRun(test_support::AdRunOptions{}.on_channel("FENDRA").with_jvm()) {
    auto* java = world().services().get<eng::Java>();
    if (java && java->present())
      java->on_call = [this](std::string_view method, eng::JavaArgs) { methods.emplace_back(method); };
  }
  bool has_java() {
    auto* java = world().services().get<eng::Java>();
    return java && java->present();
  }
  std::size_t called(std::string_view method) const {
    std::size_t n = 0;
    for (auto& m : methods) n += m == method;
    return n;
  }
  std::vector<std::string> methods;  ///< every Java method called, in order
};

TEST(AdLayerJvm, APausedInterstitialHoldsTheGameUntilItsCloseMessage) {
  SKIP_WITHOUT_JVM();
  JvmAdRun run;
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.has_java());
  int closed = 0;
  // "ins1" is gated (first request, interval, cool-down): ask every half second until it shows.
  for (int i = 0; i < 120 && run.called("showInterstitialAd") == 0; ++i) {
    QorGlobal::StartAds(run.world()).CallAds("ins1", [&closed] { ++closed; });
    run.seconds(0.5);
  }
  ASSERT_EQ(run.called("showInterstitialAd"), 1u);
  // Shown: the game stands still until the activity's close message, 1 s after the show.
  EXPECT_EQ(run.world().time().time_scale, 0.0f);
  EXPECT_EQ(closed, 0);
  run.seconds(0.25);
  EXPECT_EQ(run.world().time().time_scale, 0.0f);
  EXPECT_EQ(closed, 0);
  run.seconds(1.0);
  EXPECT_EQ(run.world().time().time_scale, 1.0f);
  EXPECT_EQ(closed, 1);
}

TEST(AdLayerJvm, TheBackKeyCallsTheJavaQuitMethod) {
  SKIP_WITHOUT_JVM();
  JvmAdRun run;
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.has_java());
  run.rt().scripted_input().key(eng::Key::Escape);
  run.frames(1);
  EXPECT_EQ(run.called("onQuitGame"), 1u);
}

}  // namespace
}  // namespace crewgun
