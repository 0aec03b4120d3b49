// The compliance panels and buttons on the real content, through the headless runtime with the
// launch's channel: which record each channel's panels take and how they look and scale, the
// panels' life on the tools canvas, and what each kind of QorBtn does when pressed or enabled,
// with its channel limit, on screen and on a 3D object.
#include "sdk/qor_age_appropriate.h"
#include "sdk/qor_btn.h"
#include "sdk/qor_panel.h"
#include "sdk/qor_privacy_policy.h"
#include "support/ad_run.h"

#include "engine/content/content.h"
#include "engine/gui/button.h"
#include "engine/gui/canvas.h"
#include "engine/gui/gui.h"
#include "engine/gui/rect.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>
#include <string>

namespace crewgun {
namespace {

using test_support::AdRun;
using test_support::AdRunOptions;
using Channel = QorType::Channel;

constexpr const char* privacy_message = "ShowPrivacyPolicy";
constexpr const char* age_message = "ShowAgeAppropriateTips";

/// Asks the tools for a panel as a button or a script does: the named message to "QorTools".
void ask(AdRun& run, const char* message) {
  eng::GameObject* tools = run.world().find("QorTools");
  ASSERT_NE(tools, nullptr);
  run.world().send_message(*tools, message);
}

eng::GameObject* live_panel(AdRun& run, const char* name) {
  eng::GameObject* tools = run.world().find("QorTools");
  return tools ? tools->find_child(name) : nullptr;
}

template <class P>
P* panel_of(AdRun& run, const char* name) {
  eng::GameObject* o = live_panel(run, name);
  return o ? o->get<P>() : nullptr;
}

// ---- which record, and how it looks

struct PanelCase {
  const char* channel;
  const char* message;
  const char* object;  ///< the panel object under the tools
  const char* record;  ///< the record the channel's entry names
  float scale;         ///< the panel picture's enlargement on a 1080x1920 screen
};

class PanelPerChannel : public testing::TestWithParam<PanelCase> {};

TEST_P(PanelPerChannel, TakesItsChannelsEntryAndAppliesIt) {
  const PanelCase& c = GetParam();
  AdRun run(AdRunOptions{}.on_channel(c.channel));
  ASSERT_TRUE(run.started);
  ask(run, c.message);
  run.frames(1);

  eng::GameObject* obj = live_panel(run, c.object);
  ASSERT_NE(obj, nullptr) << "made on the tools canvas";
  auto* panel = obj->get<QorPanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->config.has_value());

  const bool privacy = std::string(c.message) == privacy_message;
  auto& content = run.rt().content();
  std::optional<QorPanelConfig> expected;
  if (privacy) {
    if (auto r = content.load_record<QorPrivacyPolicyConfig>(c.record)) expected = *r;
  } else {
    if (auto r = content.load_record<QorAgeAppropriateConfig>(c.record)) expected = *r;
  }
  ASSERT_TRUE(expected.has_value()) << c.record;
  EXPECT_NE(expected->content.find(c.channel), std::string::npos) << "each channel's text names its channel";

  const QorPanelConfig& got = *panel->config;
  EXPECT_EQ(got.content, expected->content);
  EXPECT_EQ(got.panel, expected->panel);

  // The look: pictures at their own size, the text as typed in the record's colour.
  eng::Image* image = panel->panel.get();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->picture, expected->panel);
  const auto picture = image->picture_size();
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(image->object().get<eng::Rect>()->size_delta, glm::vec2(*picture));
  EXPECT_FLOAT_EQ(image->transform().local_scale.x, c.scale);
  EXPECT_FLOAT_EQ(image->transform().local_scale.y, c.scale);
  EXPECT_EQ(image->transform().local_scale.z, c.scale == 1.0f ? 1.0f : 0.0f);
  EXPECT_EQ(panel->close->picture, expected->close);
  eng::Text* label = panel->content.get();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, expected->content);
  EXPECT_FALSE(label->rich_text) << "a record's text is shown as typed";
  const glm::vec4 colour = expected->color == QorWordColor::WHITE ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
  EXPECT_EQ(label->color, colour);

  // The margins: on the policy's text area, or on the age tips' label itself.
  eng::GameObject* area = privacy ? &obj->get<QorPrivacyPolicy>()->maskView->object() : &label->object();
  const eng::Rect* rect = area->get<eng::Rect>();
  EXPECT_EQ(rect->offset_min(), glm::vec2(expected->left, expected->bottom));
  EXPECT_EQ(rect->offset_max(), glm::vec2(-expected->right, -expected->top));

  // It fills the tools canvas, shown.
  EXPECT_TRUE(obj->active_in_hierarchy());
  EXPECT_EQ(obj->get<eng::Rect>()->offset_min(), glm::vec2(0.0f));
  EXPECT_EQ(obj->get<eng::Rect>()->offset_max(), glm::vec2(0.0f));
}

// Entries 1, 3 and 4 of both panels' lists; the dark pictures (760 wide) are enlarged to 0.8 of
// the 1080-unit canvas width, the light ones (864 wide) already are that wide.
INSTANTIATE_TEST_SUITE_P(
    Entries, PanelPerChannel,
    testing::Values(
        PanelCase{"TARVIN", privacy_message, "PrivacyPolicy", "QorPanels/TARVIN/PrivacyPolicy", 864.0f / 760.0f},
        PanelCase{"FENDRA", privacy_message, "PrivacyPolicy", "QorPanels/FENDRA/PrivacyPolicy", 864.0f / 760.0f},
        PanelCase{"P_GANTE", privacy_message, "PrivacyPolicy", "QorPanels/P_GANTE/PrivacyPolicy", 1.0f},
        PanelCase{"TARVIN", age_message, "AgeAppropriateTips", "QorPanels/TARVIN/AgeAppropriate", 864.0f / 760.0f},
        PanelCase{"FENDRA", age_message, "AgeAppropriateTips", "QorPanels/FENDRA/AgeAppropriate", 1.0f},
        PanelCase{"P_GANTE", age_message, "AgeAppropriateTips", "QorPanels/P_GANTE/AgeAppropriate", 864.0f / 760.0f}),
    [](const auto& info) { return std::string(info.param.channel) + "_" + info.param.object; });

TEST(PanelWithoutRecord, KeepsItsTemplateLookAndSaysSoOnlyWhenTheChannelShouldHaveOne) {
  struct Case {
    const char* channel;
    const char* message;
    const char* object;
    bool logged;
  };
  for (const Case c :
       {Case{"NONE", privacy_message, "PrivacyPolicy", false}, Case{"QUENDA", age_message, "AgeAppropriateTips", false},
        Case{"P_SORVI", privacy_message, "PrivacyPolicy", false},
        // LUSKAR's entry of the age tips is empty: the channel has no such record.
        Case{"LUSKAR", age_message, "AgeAppropriateTips", true}}) {
    SCOPED_TRACE(c.channel);
    AdRun run(AdRunOptions{}.on_channel(c.channel));
    ask(run, c.message);
    run.frames(1);
    auto* panel = panel_of<QorPanel>(run, c.object);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->config.has_value());
    EXPECT_EQ(panel->panel->transform().local_scale, glm::vec3(1.0f)) << "no record: not scaled either";
    EXPECT_FALSE(panel->content->text.empty()) << "the template's own text";
    EXPECT_EQ(run.count("no record for channel " + std::string(c.channel)), c.logged ? 1u : 0u);
    EXPECT_TRUE(panel->object().active_in_hierarchy());
  }
}

TEST(PanelWithoutRecord, ARecordOfTheOtherPanelsKindIsRefusedWithALogLine) {
  AdRun run(AdRunOptions{}.on_channel("FENDRA"));
  eng::GameObject& obj = run.world().create_object("misfiled");
  obj.set_active(false);
  auto& panel = obj.add<QorAgeAppropriate>();
  panel.configs.assign(5, QorPanelConfigRef{"QorPanels/FENDRA/PrivacyPolicy"});
  obj.set_active(true);  // created now: adapts
  EXPECT_FALSE(panel.config.has_value());
  EXPECT_EQ(run.count("could not be read"), 1u);
}

TEST(PanelScale, EnlargesToTheCanvasNeverShrinks) {
  struct Case {
    glm::vec2 screen, canvas, image;
    std::optional<float> scale;
  };
  for (const Case c : {
           // Landscape: by the height, to 0.85 of the canvas.
           Case{{1920, 1080}, {1777, 1000}, {900, 600}, 850.0f / 600.0f},
           Case{{1920, 1080}, {1777, 1000}, {900, 900}, std::nullopt},
           Case{{1920, 1080}, {1777, 1000}, {400, 850}, std::nullopt},  // exactly 0.85: as it is
           // Portrait, and square like portrait: by the width, to 0.8 of the canvas.
           Case{{1080, 1920}, {1080, 1920}, {500, 2000}, 864.0f / 500.0f},
           Case{{1080, 1920}, {1080, 1920}, {900, 300}, std::nullopt},
           Case{{1000, 1000}, {1080, 1080}, {540, 100}, 864.0f / 540.0f},
           // A picture that could not be read has no size: nothing to scale by.
           Case{{1080, 1920}, {1080, 1920}, {0, 0}, std::nullopt},
       }) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " image " << c.image.x << "x" << c.image.y);
    const auto s = QorPanel::FitScale(c.screen, c.canvas, c.image);
    ASSERT_EQ(s.has_value(), c.scale.has_value());
    if (s) {
      EXPECT_FLOAT_EQ(*s, *c.scale);
    }
  }
}

TEST(PanelScale, OnALandscapeScreenATallPanelKeepsItsSize) {
  // 1920x1080 matched by width: a 1080x607.5 canvas, and the 1100-unit-high FENDRA picture is
  // taller than 0.85 of it already.
  AdRun run(AdRunOptions{}.on_channel("FENDRA").on_screen({1920, 1080}));
  ask(run, privacy_message);
  auto* panel = panel_of<QorPanel>(run, "PrivacyPolicy");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->config.has_value());
  EXPECT_EQ(panel->panel->transform().local_scale, glm::vec3(1.0f));
}

// ---- the panels' life on the tools canvas

TEST(PanelLife, MadeOnceClosedByItsButtonShownAgainAsItWasAndKeptAcrossScenes) {
  AdRun run(AdRunOptions{}.on_channel("FENDRA"));
  ask(run, privacy_message);
  ask(run, privacy_message);
  run.frames(1);
  auto* tools = run.world().find("QorTools");
  std::size_t made = 0;
  for (std::size_t i = 0; i < tools->child_count(); ++i) made += tools->child(i)->name == "PrivacyPolicy";
  EXPECT_EQ(made, 1u);
  auto* panel = panel_of<QorPanel>(run, "PrivacyPolicy");
  ASSERT_NE(panel, nullptr);
  panel->content->set_text("read so far");  // not adapted again when shown again

  // The close button, clicked where the player sees it.
  auto& gui = run.rt().gui();
  const auto at = gui.screen_centre(panel->close->object());
  ASSERT_TRUE(at.has_value());
  run.rt().scripted_input().press(*at);
  run.frames(1);
  run.rt().scripted_input().release();
  run.frames(1);
  EXPECT_FALSE(panel->object().active_self());
  EXPECT_EQ(run.count("ccc"), 1u);

  panel->object().transform.local_scale = {0.5f, 0.5f, 1.0f};
  ask(run, privacy_message);
  run.frames(1);
  EXPECT_EQ(panel_of<QorPanel>(run, "PrivacyPolicy"), panel);
  EXPECT_TRUE(panel->object().active_in_hierarchy());
  EXPECT_EQ(panel->object().transform.local_scale, glm::vec3(1.0f));
  EXPECT_EQ(panel->content->text, "read so far");

  // It survives scene loads with the tools.
  (void)run.world().scenes().load("levels");  // a scene of the build order
  run.frames(2);
  EXPECT_EQ(panel_of<QorPanel>(run, "PrivacyPolicy"), panel);

  // Destroyed since (even if it is still there until the end of this frame): made anew.
  run.world().destroy(panel->object());
  ask(run, privacy_message);
  run.frames(1);
  auto* again = panel_of<QorPanel>(run, "PrivacyPolicy");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->content->text, "read so far");
}

// ---- the corner buttons the screens carry

TEST(ComplianceButtons, ShowOnTheChannelsWhosePanelHasARecordAndOpenItThere) {
  struct Case {
    const char* channel;
    bool privacy, age;
  };
  for (const Case c : {Case{"MOBREL", true, true}, Case{"TARVIN", true, true}, Case{"LUSKAR", true, false},
                       Case{"FENDRA", true, true}, Case{"P_GANTE", true, true}, Case{"NONE", false, false},
                       Case{"QUENDA", false, false}, Case{"P_SORVI", false, false}}) {
    SCOPED_TRACE(c.channel);
    AdRun run(AdRunOptions{}.on_channel(c.channel));
    // On a canvas of its own above the scene's, as a screen instances it.
    eng::GameObject& canvas = run.world().create_object("TestCanvas");
    canvas.layer = 5;
    canvas.add<eng::Canvas>().sort_order = 50;
    canvas.add<eng::CanvasScaler>();
    auto& rect = canvas.add<eng::Rect>();
    rect.anchor_min = {0, 0};
    rect.anchor_max = {1, 1};
    rect.size_delta = {0, 0};
    eng::GameObject* group = run.rt().content().instantiate("ui/compliance_buttons", run.world(), &canvas);
    ASSERT_NE(group, nullptr);
    run.frames(1);
    for (const auto& [prefix, message, object, expected] :
         {std::tuple{"privacy_", privacy_message, "PrivacyPolicy", c.privacy},
          std::tuple{"age_", age_message, "AgeAppropriateTips", c.age}}) {
      SCOPED_TRACE(prefix);
      std::vector<eng::GameObject*> shown;
      for (std::size_t i = 0; i < group->child_count(); ++i)
        if (eng::GameObject* b = group->child(i); b->active_self() && b->name.starts_with(prefix)) shown.push_back(b);
      ASSERT_EQ(shown.size(), expected ? 1u : 0u);
      if (!expected) continue;
      const auto at = run.rt().gui().screen_centre(*shown.front());
      ASSERT_TRUE(at.has_value());
      run.rt().scripted_input().press(*at);
      run.frames(1);
      run.rt().scripted_input().release();
      run.frames(1);
      auto* panel = panel_of<QorPanel>(run, object);
      ASSERT_NE(panel, nullptr) << message;
      EXPECT_TRUE(panel->object().active_in_hierarchy());
      EXPECT_TRUE(panel->config.has_value()) << "a button shows only where its panel has the channel's record";
      panel->ClosePanel();
    }
  }
}

// ---- buttons

/// A run on FENDRA with a recording Java side, a canvas of its own above everything that keeps
/// presses from the scene's own UI, and a camera looking down +Z from the origin as the only
/// main camera.
class Buttons : public testing::Test {
 public:
  Buttons() : run(AdRunOptions{}.on_channel("FENDRA").with_recording_java()) {
    eng::World& w = run.world();
    canvas = &w.create_object("TestCanvas");
    canvas->layer = 5;
    canvas->add<eng::Canvas>().sort_order = 300;
    canvas->add<eng::CanvasScaler>();
    auto& r = canvas->add<eng::Rect>();
    r.anchor_min = {0, 0};
    r.anchor_max = {1, 1};
    r.size_delta = {0, 0};
    canvas->add<eng::Image>().color = glm::vec4(0.0f);  // takes every press the test's buttons do not
    for (auto* c : w.find_all_by_type<eng::Camera>())
      if (c->object().tag == eng::Tags::main_camera) c->object().tag = eng::Tags::untagged;
    eng::GameObject& cam = w.create_object("TestCamera");
    cam.tag = eng::Tags::main_camera;
    cam.add<eng::Camera>();
    run.frames(1);
  }

  struct Spec {
    QorBtn::BtnType type = QorBtn::BtnType::AGE;
    QorBtn::UseType use = QorBtn::UseType::SCREEN;
    Channel channel = Channel::NONE;
    bool isActive = true;
    std::string key{};
    std::string callBack{};
  };

  /// A button made as content makes it: every field set before it is first active. `at`: a
  /// screen button's offset from the screen's centre (UI units), a 3D one's world position.
  QorBtn& button(const Spec& s, glm::vec3 at = {0, 0, 10}) {
    eng::World& w = run.world();
    const bool screen = s.use == QorBtn::UseType::SCREEN;
    eng::GameObject& o = w.create_object("btn", screen ? canvas : nullptr);
    o.set_active(false);
    if (screen) {
      o.layer = 5;
      auto& r = o.add<eng::Rect>();
      r.size_delta = {200, 200};
      r.anchored_position = {at.x, at.y};
      o.add<eng::Image>();
    } else {
      o.transform.local_position = at;
      o.add<eng::BoxCollider>().size = {2, 2, 2};
    }
    auto& b = o.add<QorBtn>();
    b.btnType = s.type;
    b.useType = s.use;
    b.channel = s.channel;
    b.isActive = s.isActive;
    b.key = s.key;
    b.callBack = s.callBack;
    o.set_active(true);
    return b;
  }

  /// A pointer press and release at a screen pixel, a frame each.
  void tap(glm::vec2 px) {
    run.rt().scripted_input().press(px);
    run.frames(1);
    run.rt().scripted_input().release();
    run.frames(1);
  }
  void tap(QorBtn& b) {
    const auto at = run.rt().gui().screen_centre(b.object());
    ASSERT_TRUE(at.has_value());
    tap(*at);
  }
  /// Where a world point shows on the screen.
  glm::vec2 on_screen(glm::vec3 p) {
    const glm::vec3 s = eng::Camera::main(run.world())->world_to_screen(p, {1080, 1920});
    return {s.x, s.y};
  }
  /// Java calls of `method` with placement number `param`.
  std::size_t requests(std::string_view method, int param) {
    std::size_t n = 0;
    for (auto& args : run.calls(method)) n += args.size() == 1 && args[0] == eng::JavaArg(param);
    return n;
  }
  bool panel_shown(const char* name) {
    eng::GameObject* p = live_panel(run, name);
    return p && p->active_in_hierarchy();
  }

  AdRun run;
  eng::GameObject* canvas = nullptr;
};

TEST_F(Buttons, EachKindDoesItsOwnThingWhenPressed) {
  using enum QorBtn::BtnType;
  struct Case {
    QorBtn::BtnType type;
    const char* name;
    std::function<bool(Buttons&)> happened;
  };
  for (const Case& c : {
           Case{AGE, "age",
                [](Buttons& t) { return t.panel_shown("AgeAppropriateTips") && !t.panel_shown("PrivacyPolicy"); }},
           Case{PRIVACY, "privacy",
                [](Buttons& t) { return t.panel_shown("PrivacyPolicy") && !t.panel_shown("AgeAppropriateTips"); }},
           // "video" is placement 102 on FENDRA: the rewarded video is asked for, nothing more.
           Case{AD_CLICK_EVENT, "ad",
                [](Buttons& t) {
                  return t.requests("showRewardVideo", 102) == 1 && t.run.calls("showInterstitialAd").empty();
                }},
           Case{MORE_GAME, "more games", [](Buttons& t) { return t.requests("jump", 3) == 1; }},
       }) {
    SCOPED_TRACE(c.name);
    for (const char* p : {"PrivacyPolicy", "AgeAppropriateTips"})
      if (auto* o = live_panel(run, p)) o->set_active(false);
    run.java->calls.clear();
    QorBtn& b = button({.type = c.type, .key = "video"});
    run.frames(1);
    EXPECT_FALSE(c.happened(*this)) << "not before the press";
    tap(b);
    run.frames(2);  // a request reaches the Java side in a later frame
    EXPECT_TRUE(c.happened(*this));
    run.world().destroy(b.object());
    run.frames(1);
  }
}

TEST_F(Buttons, AnAccompanyingButtonRequestsAtEveryEnablingAndItsFollowUpAfterTheFirstsSuccess) {
  // K1 "video" (placement 102), K2 "cp" (an interstitial, after a 1 s delay).
  QorBtn& b = button({.type = QorBtn::BtnType::ACCOMPANYING, .key = "video", .callBack = "cp"});
  run.frames(2);
  EXPECT_EQ(requests("showRewardVideo", 102), 1u);
  tap(b);
  run.frames(2);
  EXPECT_EQ(requests("showRewardVideo", 102), 1u) << "a press does nothing";
  b.object().set_active(false);
  b.object().set_active(true);
  run.frames(2);
  EXPECT_EQ(requests("showRewardVideo", 102), 2u);
  EXPECT_TRUE(run.calls("showInterstitialAd").empty());

  run.java->send("SDKManager", "onAdComplete", R"({"type": "40", "param": "102"})");
  run.seconds(1.5);
  EXPECT_EQ(run.calls("showInterstitialAd").size(), 1u) << "the follow-up, once the video completed";
}

TEST_F(Buttons, TheFollowUpOutlivesTheButton) {
  QorBtn& b = button({.type = QorBtn::BtnType::AD_CLICK_EVENT, .key = "video", .callBack = "cp"});
  run.frames(1);
  tap(b);
  run.frames(2);
  ASSERT_EQ(requests("showRewardVideo", 102), 1u);
  run.world().destroy(b.object());
  run.frames(1);
  run.java->send("SDKManager", "onAdComplete", R"({"type": "40", "param": "102"})");
  run.seconds(1.5);
  EXPECT_EQ(run.calls("showInterstitialAd").size(), 1u);
}

TEST_F(Buttons, OnAnotherChannelAButtonIsShownOrHiddenAndAScreenButtonIsNotWired) {
  using enum QorBtn::UseType;
  QorBtn& hidden =
      button({.type = QorBtn::BtnType::PRIVACY, .channel = Channel::LUSKAR, .isActive = false}, {0, 500, 0});
  QorBtn& shown =
      button({.type = QorBtn::BtnType::PRIVACY, .channel = Channel::LUSKAR, .isActive = true}, {-300, 0, 0});
  QorBtn& solid = button({.type = QorBtn::BtnType::PRIVACY, .use = COLLISION, .channel = Channel::LUSKAR}, {0, 0, 10});
  QorBtn& own = button({.type = QorBtn::BtnType::AGE, .channel = Channel::FENDRA}, {300, 0, 0});
  run.frames(1);
  EXPECT_FALSE(hidden.object().active_self()) << "hidden before its first frame";
  EXPECT_TRUE(shown.object().active_self());
  EXPECT_TRUE(own.object().active_self());

  tap(shown);
  EXPECT_FALSE(panel_shown("PrivacyPolicy")) << "shown but not wired";
  tap(own);
  EXPECT_TRUE(panel_shown("AgeAppropriateTips")) << "on its own channel it works";
  live_panel(run, "AgeAppropriateTips")->set_active(false);
  tap(on_screen(solid.transform().position()));
  EXPECT_TRUE(panel_shown("PrivacyPolicy")) << "a collision button still reacts";
}

TEST_F(Buttons, ACollisionButtonReactsOnlyToPressesOnItsOwnCollider) {
  QorBtn& b = button({.type = QorBtn::BtnType::MORE_GAME, .use = QorBtn::UseType::COLLISION}, {0, 0, 10});
  eng::GameObject& other = run.world().create_object("crate");
  other.transform.local_position = {5, 0, 10};
  other.add<eng::BoxCollider>().size = {2, 2, 2};
  run.frames(1);
  tap(on_screen(other.transform.position()));
  tap({60, 60});  // empty space
  EXPECT_EQ(requests("jump", 3), 0u);
  tap(on_screen(b.transform().position()));
  EXPECT_EQ(requests("jump", 3), 1u);
}

TEST_F(Buttons, WithoutTheToolsThePanelButtonsDoNothing) {
  QorBtn& age = button({.type = QorBtn::BtnType::AGE});
  run.frames(1);
  run.world().destroy(*run.world().find("QorTools"));
  run.frames(1);
  tap(age);
  EXPECT_EQ(run.world().find("AgeAppropriateTips"), nullptr);
  EXPECT_EQ(run.count("no \"QorTools\" object"), 1u);
}

}  // namespace
}  // namespace crewgun
