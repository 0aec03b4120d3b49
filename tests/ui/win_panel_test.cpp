// The result panels on their real templates: each animates in once, from what its content
// gives to the places and looks its tweens name, the first time it is shown.
#include "ui/fail_panel.h"
#include "ui/win_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/rect.h"
#include "game/game_manager.h"
#include "support/panel_scene.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>

namespace crewgun {
namespace {

using test_support::PanelScene;

float scale_of(PanelScene& s, const std::string& path) { return s.find(path)->transform.local_scale.x; }
float y_of(PanelScene& s, const std::string& path) { return s.get<eng::Rect>(path)->anchored_position.y; }
float alpha_of(PanelScene& s, const std::string& path) { return s.get<eng::Image>(path)->color.a; }
std::string text_of(PanelScene& s, const std::string& path) { return s.get<eng::Label>(path)->text; }

TEST(WinPanel, AnimatesInFromItsContentToItsPlacesOnceShown) {
  PanelScene s;
  ASSERT_TRUE(s.started);
  const std::string p = "Canvas/winpanel/frame/panel_1";
  // A full second passes while hidden, four times the quarter second that later suffices to make
  // the backdrop visible, so a tween that ran too early would show in the checks below.
  s.seconds(1.0);  // hidden: nothing moves
  EXPECT_EQ(alpha_of(s, "Canvas/winpanel/backdrop"), 0.0f);
  EXPECT_LT(scale_of(s, p + "/claim"), 0.5f);
  EXPECT_LT(scale_of(s, p + "/spin"), 0.5f);
  // Both places the tweens end at are negative, -126 and -315, so a positive y means the object is
  // still at its start.
  EXPECT_GT(y_of(s, p + "/header"), 0.0f);
  EXPECT_GT(y_of(s, "Canvas/winpanel/frame/coins_total"), 0.0f);
  EXPECT_EQ(text_of(s, p + "/header/title"), "");

  s.find("Canvas/winpanel")->set_active(true);
  s.seconds(0.25);
  const float early = alpha_of(s, "Canvas/winpanel/backdrop");
  EXPECT_GT(early, 0.0f);
  // 0.5 is the alpha the backdrop ends with, so these two bounds catch the fade part-way.
  EXPECT_LT(early, 0.5f);
  const std::string typed = text_of(s, p + "/header/title");
  EXPECT_FALSE(typed.empty());
  // rfind with position 0 can match only at the front, so it returns 0 exactly when the typed text
  // is a prefix. An empty string would pass too, hence the check before it.
  EXPECT_EQ(std::string("恭喜过关!").rfind(typed, 0), 0u) << "typed from the start: " << typed;
  EXPECT_NE(typed, "恭喜过关!");

  s.seconds(2.0);
  EXPECT_FLOAT_EQ(alpha_of(s, "Canvas/winpanel/backdrop"), 0.5f);
  EXPECT_FLOAT_EQ(y_of(s, p + "/header"), -126.0f);
  EXPECT_FLOAT_EQ(scale_of(s, p + "/claim"), 1.0f);
  EXPECT_FLOAT_EQ(scale_of(s, p + "/spin"), 1.0f);
  EXPECT_EQ(text_of(s, p + "/header/title"), "恭喜过关!");
  EXPECT_FLOAT_EQ(y_of(s, "Canvas/winpanel/frame/coins_total"), -315.0f);
}

TEST(WinPanel, TurnsTheGlowAboutItsForwardAxisAtItsSpeedWhileShown) {
  PanelScene s;
  auto* panel = s.get<WinPanel>("Canvas/winpanel");
  // At 90 degrees a second, one second gives a quarter turn, well short of the half turn past
  // which the angle between two rotations becomes ambiguous.
  panel->speed = 90.0f;
  eng::Transform& glow = s.find("Canvas/winpanel/frame/panel_1/glow")->transform;
  s.find("Canvas/winpanel")->set_active(true);
  s.frames(1);
  const glm::quat start = glow.local_rotation;
  s.seconds(1.0);
  // Taking the start out leaves only the turn made since, in the glow's own frame, whatever
  // orientation the template gives it.
  const glm::quat turn = glm::inverse(start) * glow.local_rotation;
  EXPECT_NEAR(glm::degrees(glm::angle(turn)), 90.0f, 0.01f);
  // The sign is dropped, so a turn either way about z passes.
  EXPECT_NEAR(std::abs(glm::axis(turn).z), 1.0f, 1e-4f);
  s.find("Canvas/winpanel")->set_active(false);
  const glm::quat hidden = glow.local_rotation;
  s.seconds(1.0);
  EXPECT_EQ(glow.local_rotation, hidden) << "still while the panel is hidden";
}

TEST(FailPanel, AnimatesInFromItsContentToItsPlacesAndShowsTheStoredCoins) {
  PanelScene s({.progress = [](GameManager& gm) { gm.setcoin(1234); }});
  ASSERT_TRUE(s.started);
  const std::string p = "Canvas/lose_panel/frame";
  EXPECT_EQ(alpha_of(s, "Canvas/lose_panel/backdrop"), 0.0f);
  EXPECT_LT(scale_of(s, p + "/retry"), 0.5f);
  EXPECT_LT(scale_of(s, p + "/fail_txt"), 0.5f);

  s.find("Canvas/lose_panel")->set_active(true);
  s.frames(1);
  // One frame is enough: the coins text must be there at once, not counted up or held back by the
  // tweens.
  EXPECT_EQ(text_of(s, p + "/coins_total/coins"), "1234");
  s.seconds(2.0);
  EXPECT_FLOAT_EQ(alpha_of(s, "Canvas/lose_panel/backdrop"), 0.4f);
  EXPECT_FLOAT_EQ(y_of(s, p + "/header"), -151.0f);
  // The retry button rests at half scale, unlike fail_txt, so the earlier strict check below 0.5
  // still tells its start from its end.
  EXPECT_FLOAT_EQ(scale_of(s, p + "/retry"), 0.5f);
  EXPECT_FLOAT_EQ(scale_of(s, p + "/fail_txt"), 1.0f);
  EXPECT_EQ(text_of(s, p + "/header/title"), "挑战失败!");
  EXPECT_FLOAT_EQ(y_of(s, p + "/coins_total"), -315.0f);
}

TEST(PanelButtons, RetryAndNextReachTheGameScreenWhichReloadsTheScene) {
  for (const std::string button : {"Canvas/lose_panel/frame/retry", "Canvas/winpanel/frame/panel_2/next"}) {
    SCOPED_TRACE(button);
    PanelScene s;
    // For example "Canvas/lose_panel/frame/retry" is cut to "Canvas/lose_panel".
    const std::string panel = button.substr(0, button.find("/frame"));
    s.find(panel)->set_active(true);
    // The next button sits on the second win panel, so the two panels are swapped by hand instead
    // of playing through the spin.
    if (auto* second = s.find("Canvas/winpanel/frame/panel_2"); panel == "Canvas/winpanel") {
      s.find("Canvas/winpanel/frame/panel_1")->set_active(false);
      second->set_active(true);
    }
    s.seconds(1.0);
    // Counted after the scene is up, so the check below sees only what the click causes: one
    // rebuild, neither none nor two.
    const int builds = s.scene_builds;
    s.click(button);
    s.frames(1);
    EXPECT_EQ(s.scene_builds, builds + 1);
  }
}

}  // namespace
}  // namespace crewgun
