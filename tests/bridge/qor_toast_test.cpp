// Toasts on the real tools canvas: made from the toast template with the text, size and line
// spacing asked for, faded and then destroyed by their own template, on real time.
#include "bridge/qor_toast.h"
#include "bridge/qor_toast_motion.h"
#include "sdk/qor_global.h"

#include "support/ad_run.h"

#include "engine/core/world.h"
#include "engine/gui/image.h"
#include "engine/gui/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crewgun {
namespace {

using test_support::AdRun;

// Gathers the toasts under the tools' object, or nothing when the world has no tools. The list is
// a snapshot, so callers fetch it again after each change.
std::vector<QorToast*> toasts(AdRun& run) {
  std::vector<QorToast*> out;
  if (QorTools* tools = run.tools()) tools->object().get_in_children(out);
  return out;
}

// First text found below the toast, null if there is none.
eng::Text* label_of(QorToast* t) {
  std::vector<eng::Text*> labels;
  t->object().get_in_children(labels, true);
  return labels.empty() ? nullptr : labels.front();
}

TEST(Toast, TheFacadesToastShowsTheTextAtSizeSeventyWithLineSpacingSeventyOnTheTools) {
  AdRun run;
  ASSERT_NE(run.tools(), nullptr);
  QorGlobal::ShowToast(run.world(), "广告加载失败");
  const auto shown = toasts(run);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->object().parent(), &run.tools()->object());
  eng::Text* label = label_of(shown[0]);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "广告加载失败");
  EXPECT_EQ(label->font_size, 70.0f);
  EXPECT_EQ(label->line_spacing, 70.0f);

  // No frame runs between the two calls, so the first toast is still alive and the new one is
  // expected at index 1.
  run.tools()->ShowToast("second", 40);
  ASSERT_EQ(toasts(run).size(), 2u) << "several toasts may be alive at once";
  EXPECT_EQ(label_of(toasts(run)[1])->font_size, 40.0f);
}

TEST(Toast, FadesOutAndThenDestroysItselfEvenWhileTheGameIsPaused) {
  for (float time_scale : {1.0f, 0.0f}) {
    AdRun run;
    run.world().time().time_scale = time_scale;
    run.tools()->ShowToast("hello", 70);
    ASSERT_EQ(toasts(run).size(), 1u);
    // The id outlives the object: once the toast is destroyed, only the id may still be used, not
    // `motion` or `label`.
    const eng::ObjectId id = toasts(run)[0]->object().id();
    auto* motion = toasts(run)[0]->object().get<QorToastMotion>();
    ASSERT_NE(motion, nullptr);
    eng::Text* label = label_of(toasts(run)[0]);
    // The three waits land at half the hold, halfway through the fade, and 0.1 s past its end.
    // Both time scales must meet the same marks, which ties the motion to real time.
    run.seconds(motion->hold * 0.5);
    EXPECT_FLOAT_EQ(label->alpha(), 1.0f) << "held fully shown first";
    run.seconds(motion->hold * 0.5 + motion->fade * 0.5);
    ASSERT_TRUE(run.world().alive(id));
    EXPECT_GT(label->alpha(), 0.0f);
    EXPECT_LT(label->alpha(), 1.0f) << "fading, time scale " << time_scale;
    run.seconds(motion->fade * 0.5 + 0.1);
    EXPECT_FALSE(run.world().alive(id)) << "time scale " << time_scale;
  }
}

TEST(Toast, DestroySelfIsTheNamedMessageThatEndsAToast) {
  AdRun run;
  run.tools()->ShowToast("bye", 70);
  eng::GameObject& toast = toasts(run)[0]->object();
  const eng::ObjectId id = toast.id();
  EXPECT_TRUE(run.world().send_message(toast, "DestroySelf"));
  // Destruction is checked after a frame has run; from here `toast` must not be touched.
  run.frames(1);
  EXPECT_FALSE(run.world().alive(id));
  EXPECT_TRUE(toasts(run).empty());
}

}  // namespace
}  // namespace crewgun
