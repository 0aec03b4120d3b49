/*
 * Tests the GUI toolkit from canvas scaling and rect layout up to a scripted click through the
 * headless host. The pure functions are driven by tables of inputs and expected values. The tests
 * that need objects share a fixture holding a world, a screen, scripted input, the GUI service and
 * tweens, where input is queued on the scripted source and takes effect when a frame is stepped.
 * Canvas points have their origin at the lower left and screen pixels at the top left, so the
 * fixture converts between them. Expected failures are checked through the captured log as well as
 * through return values.
 */
#include "engine/gui/button.h"
#include "engine/gui/canvas.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_tweens.h"
#include "engine/gui/gui_types.h"
#include "engine/gui/image.h"
#include "engine/gui/picture.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/gui/text_mesh.h"

#include "engine/content/folder_source.h"
#include "engine/content/registry.h"
#include "engine/device/device.h"
#include "engine/host/headless.h"
#include "engine/input/input.h"
#include "engine/tween/tweens.h"

#include "support/content_fixture.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test_support::LogCapture;

// The tween tests turn durations into frame counts with this step: 60 frames are one second, so a
// 2 second tween needs at least 120.
constexpr double dt = 1.0 / 60.0;

// The tiny pictures made for these tests: rgb_3x2.png (3 x 2, red green blue / white black
// clear), bad_pixels_3x2.png (a good header over data that is not zlib), not_a_picture.png,
// wide_9000x10.png (a header too wide for a texture).
fs::path picture_dir() { return fs::path(__FILE__).parent_path().parent_path() / "data" / "gui"; }

// The folder is derived from __FILE__, so the source tree must still be reachable at the path the
// compiler was given.
std::shared_ptr<const ContentSource> test_pictures() { return std::make_shared<FolderSource>(picture_dir()); }

std::string show(const Box& b) {
  std::ostringstream s;
  s << "[" << b.min.x << ", " << b.min.y << "]-[" << b.max.x << ", " << b.max.y << "]";
  return s.str();
}

// Takes an optional so that boxes which may be absent and plain boxes can both be passed. The
// ASSERT leaves this helper only: after a missing box the calling test carries on with its next
// line.
void expect_box(const std::optional<Box>& got, const Box& want, float tolerance = 1e-3f) {
  ASSERT_TRUE(got);
  EXPECT_NEAR(got->min.x, want.min.x, tolerance) << show(*got) << " want " << show(want);
  EXPECT_NEAR(got->min.y, want.min.y, tolerance) << show(*got) << " want " << show(want);
  EXPECT_NEAR(got->max.x, want.max.x, tolerance) << show(*got) << " want " << show(want);
  EXPECT_NEAR(got->max.y, want.max.y, tolerance) << show(*got) << " want " << show(want);
}

// Records clicks delivered as named messages.
struct Clicks : Component {
  // Kept in order of arrival. The prefix tells which handler ran, so a message sent to the wrong
  // one shows up in the comparison.
  std::vector<std::string> got;
  void pressed(std::string arg) { got.push_back("pressed:" + arg); }
  // Takes an int where the message carries text, so the argument has to be converted on the way:
  // "7" is recorded as "count:7", while "seven" must not arrive at all.
  void count(int n) { got.push_back("count:" + std::to_string(n)); }
};

// A bare World with the GUI service, a Device, scripted Input, tweens and a registry that
// dispatches messages: the toolkit without a host.
struct GuiWorld : ::testing::Test {
  // Members are built in this order and destroyed in reverse. The log comes first because the
  // registry and the world are built on it, and the scripted source comes before the Input that
  // holds its address.
  Log log{false};
  LogCapture logged{log};
  Registry registry{log};
  World world{log};
  Device device;
  ScriptedInput scripted;
  Input input{&scripted};
  Gui gui{world, test_pictures()};
  Tweens tweens{world};  // after the World: its hook points at it

  // Repeats by hand the wiring a host would do. The services are handed over as pointers to
  // members of this fixture, so they last exactly as long as the test does.
  GuiWorld() {
    register_gui_types(registry);
    registry.component<Clicks>("Clicks").handler("pressed", &Clicks::pressed).handler("count", &Clicks::count);
    world.set_dispatcher(&registry);
    device.screen = {1080, 1920};
    world.services().set<Device>(&device);
    world.services().set<Input>(&input);
    // Events queued on the scripted source become visible input state here, once per step. Without
    // this hook, presses would stay queued and no button would react.
    world.add_phase_hook(Phase::input, [this](World&) { input.snapshot(); });
    gui.install();
  }

  // With the default reference and match 0 on the default 1080 wide screen the scale is 1, so
  // canvas units equal pixels. px() and hit_name() depend on that.
  GameObject& canvas(const std::string& name, int order = 0, glm::vec2 reference = {1080, 1920}, float match = 0) {
    GameObject& o = world.create_object(name);
    o.add<Canvas>().sort_order = order;
    auto& s = o.add<CanvasScaler>();
    s.reference_resolution = reference;
    s.match = match;
    return o;
  }
  /// A rect with its lower-left corner at `at` (in the parent's rect, anchored at its lower left).
  Rect& rect(const std::string& name, GameObject& parent, glm::vec2 at, glm::vec2 size) {
    GameObject& o = world.create_object(name, &parent);
    Rect& r = o.add<Rect>();
    // With both anchors and the pivot in the lower-left corner, the position is the corner itself
    // and size_delta is the full size: at {10, 10} with size {100, 100} the rect covers 10 to 110
    // on both axes.
    r.anchor_min = r.anchor_max = r.pivot = {0, 0};
    r.anchored_position = at;
    r.size_delta = size;
    return r;
  }
  // The Image gives the object a picture that takes the pointer in addition to the button's own
  // rect. The hit tests switch the two off separately.
  Button& button(const std::string& name, GameObject& parent, glm::vec2 at, glm::vec2 size) {
    GameObject& o = rect(name, parent, at, size).object();
    o.add<Image>();
    return o.add<Button>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  /// Pixel (top-left origin) of canvas point `p` on the 1080 x 1920 screen at scale 1.
  static glm::vec2 px(glm::vec2 p) { return {p.x, 1920.0f - p.y}; }
  // Gives "-" when no button would get the press, either because nothing lies there or because
  // what lies on top is not a usable button. The point must be in canvas units at scale 1.
  std::string hit_name(glm::vec2 canvas_point) {
    Button* b = gui.button_at(px(canvas_point));
    return b ? b->object().name : "-";
  }
};

// The suites, each named for the part of the toolkit it tests, on that one fixture.
struct CanvasOnDevice : GuiWorld {};
struct RectOnScreen : GuiWorld {};
struct PointerTarget : GuiWorld {};
struct ButtonClick : GuiWorld {};
struct PictureSize : GuiWorld {};
struct GuiTweenRun : GuiWorld {};
struct TypewriterTween : GuiWorld {};

// ---------------------------------------------------------------- scaler

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
  struct Case {
    glm::vec2 screen;
    float match;
    float want;
  };
  const glm::vec2 ref{1080, 1920};
  // The factor is (width ratio)^(1 - match) times (height ratio)^match. For 1920 x 1080 at match
  // 0.5 the ratios are 1.778 and 0.5625, whose product is 1, so the blend is 1. A plain average
  // would give 1.17.
  const Case cases[] = {
      {{1080, 1920}, 0.0f, 1.0f},
      {{1080, 1920}, 1.0f, 1.0f},
      {{2160, 3840}, 0.3f, 2.0f},
      {{1440, 3200}, 0.0f, 1440.0f / 1080.0f},
      {{1440, 3200}, 1.0f, 3200.0f / 1920.0f},
      {{1440, 3200}, 0.5f, std::sqrt(1440.0f / 1080.0f * 3200.0f / 1920.0f)},
      // The tools canvas's factor on this screen: 1 - 1920 / 3200.
      {{1440, 3200}, 0.4f, std::pow(1440.0f / 1080.0f, 0.6f) * std::pow(3200.0f / 1920.0f, 0.4f)},
      {{1920, 1080}, 0.0f, 1920.0f / 1080.0f},
      {{1920, 1080}, 1.0f, 1080.0f / 1920.0f},
      {{1920, 1080}, 0.5f, 1.0f},
      {{720, 1280}, 0.0f, 720.0f / 1080.0f},
      // Outside [0, 1] the factor is clamped: a negative one matches the width.
      {{1440, 3200}, -0.5f, 1440.0f / 1080.0f},
      {{1440, 3200}, 2.0f, 3200.0f / 1920.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) + " match " + std::to_string(c.match));
    EXPECT_NEAR(canvas_scale(c.screen, ref, c.match), c.want, 1e-5f);
  }
  // A zero reference width would mean dividing by zero, so the scale falls back to 1. The NaN
  // match below gets the same answer, since clamping alone need not remove a NaN.
  EXPECT_EQ(canvas_scale({1080, 1920}, {0, 1920}, 0.5f), 1.0f) << "a degenerate reference";
  EXPECT_EQ(canvas_scale({1080, 1920}, ref, NAN), 1.0f);
}

TEST_F(CanvasOnDevice, CanvasSizeIsTheScreenInCanvasUnitsFromTheDevice) {
  GameObject& c = canvas("Canvas");
  // The screen changes after the canvas exists and no frame is stepped, so size() has to work from
  // the device's current value. The factor is 1440 / 1080 = 1.333, and 3200 / 1.333 = 2400.
  device.screen = {1440, 3200};
  EXPECT_NEAR(c.get<Canvas>()->size().x, 1080.0f, 1e-3f) << "matching the width keeps the reference width";
  EXPECT_NEAR(c.get<Canvas>()->size().y, 2400.0f, 1e-3f);

  auto& scaler = *c.get<CanvasScaler>();
  // In this mode the reference resolution and match play no part: the canvas is the screen divided
  // by the factor, 1440 / 2 by 3200 / 2.
  scaler.mode = ScaleMode::constant_pixel_size;
  scaler.scale_factor = 2.0f;
  EXPECT_EQ(c.get<Canvas>()->size(), glm::vec2(720, 1600));

  // A rect on the canvas object itself is the whole canvas (what the tools measure).
  Rect& own = c.add<Rect>();
  EXPECT_EQ(own.size(), glm::vec2(720, 1600));
}

// ---------------------------------------------------------------- layout

TEST(RectLayout, PlacesByAnchorsPivotPositionAndSize) {
  struct Case {
    const char* what;
    glm::vec2 anchor_min, anchor_max, pivot, position, size_delta;
    Box want;
  };
  const Box parent{{0, 0}, {1000, 2000}};
  // The size is the anchor span plus size_delta, and the pivot point sits at the anchors plus the
  // position. For the top bar the span is 1000 x 0, so the size is 1000 x 200. The pivot is its
  // top edge at 2000 - 126 = 1874, which puts the bottom at 1674. The last row reaches below the
  // parent: nothing is clipped.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{450, 975}, {550, 1025}}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{10, 20}, {110, 70}}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {{890, 1940}, {990, 1990}}},
      {"pivot at the top-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {{500, 950}, {600, 1000}}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {{10, 20}, {990, 1980}}},
      {"top bar, slid down", {0, 1}, {1, 1}, {0.5f, 1}, {0, -126}, {0, 200}, {{0, 1674}, {1000, 1874}}},
      {"half-width band", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {0, 80}, {{250, 1060}, {750, 1140}}},
      {"bottom centre banner", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0}, {1000, 150}, {{0, -75}, {1000, 75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This Rect belongs to no object. in_parent() works from the rect's own fields and the box it
    // is given, so no canvas or world is needed.
    Rect r;
    r.anchor_min = c.anchor_min;
    r.anchor_max = c.anchor_max;
    r.pivot = c.pivot;
    r.anchored_position = c.position;
    r.size_delta = c.size_delta;
    expect_box(r.in_parent(parent), c.want);
    // The same rectangle in a parent that does not start at the origin.
    const Box moved = r.in_parent({{-500, 100}, {500, 2100}});
    // The second parent has the same 1000 x 2000 size and differs in its origin alone, so the
    // result must shift by exactly (-500, 100) and keep its size.
    expect_box(moved, {c.want.min + glm::vec2(-500, 100), c.want.max + glm::vec2(-500, 100)});
  }
}

// Setting one offset has to change both the position and size_delta, because either of them alone
// would move the opposite corner too. The three starts cover point anchors, full stretch with an
// uneven pivot, and a partial stretch with the pivot in a corner.
TEST(RectLayout, CornerOffsetsMoveOneCornerAndKeepTheOther) {
  const Box parent{{0, 0}, {800, 600}};
  struct Start {
    glm::vec2 anchor_min, anchor_max, pivot;
  };
  const Start starts[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {{0, 0}, {1, 1}, {0.2f, 0.7f}},
      {{0.1f, 0.3f}, {0.6f, 0.9f}, {1, 0}},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE("pivot " + std::to_string(s.pivot.x) + "," + std::to_string(s.pivot.y));
    Rect r;
    r.anchor_min = s.anchor_min;
    r.anchor_max = s.anchor_max;
    r.pivot = s.pivot;
    r.anchored_position = {13, -7};
    r.size_delta = {40, 30};
    // The anchors as points in the parent, worked out independently of Rect so that the offsets
    // are checked against something other than themselves.
    const glm::vec2 lower_anchor = parent.min + parent.size() * s.anchor_min;
    const glm::vec2 upper_anchor = parent.min + parent.size() * s.anchor_max;
    // Offsets read back as the corners' distances from their anchors.
    Box b = r.in_parent(parent);
    EXPECT_NEAR(r.offset_min().x, b.min.x - lower_anchor.x, 1e-3f);
    EXPECT_NEAR(r.offset_max().y, b.max.y - upper_anchor.y, 1e-3f);

    r.set_offset_min({-25, 5});
    Box after = r.in_parent(parent);
    // For the first start the anchors are both at (400, 300) and the box begins as (393, 278) to
    // (433, 308). The new offset moves the lower corner to (375, 305) while the upper one stays.
    expect_box(after, {lower_anchor + glm::vec2(-25, 5), b.max});
    EXPECT_NEAR(r.offset_min().x, -25, 1e-4f);

    r.set_offset_max({60, -15});
    // In the first start this puts the upper corner at (460, 285), under the lower corner's y of
    // 305. The expected height is then -20, so a negative size must be kept as it is, not clamped
    // or swapped.
    expect_box(r.in_parent(parent), {after.min, upper_anchor + glm::vec2(60, -15)});
    EXPECT_NEAR(r.offset_min().y, 5, 1e-4f) << "the other corner's offset is kept";
  }
  // Both offsets to zero on stretched anchors: the rect fills its parent.
  Rect fill;
  fill.anchor_min = {0, 0};
  fill.anchor_max = {1, 1};
  // Arbitrary values that both setters together must wipe out. Zero offsets on full-stretch
  // anchors leave no trace of the earlier position or size.
  fill.anchored_position = {33, 44};
  fill.size_delta = {-100, 250};
  fill.set_offset_min({0, 0});
  fill.set_offset_max({0, 0});
  expect_box(fill.in_parent(parent), parent);
  // Compared exactly, with no tolerance: a small remainder here would leave the rect slightly off
  // its parent's edges.
  EXPECT_EQ(fill.size_delta, glm::vec2(0, 0));
  EXPECT_EQ(fill.anchored_position, glm::vec2(0, 0));
}

TEST_F(RectOnScreen, NestedRectsStackScalesAndMapToScreenPixels) {
  device.screen = {2160, 3840};  // scale factor 2: the canvas is 1080 x 1920 units
  GameObject& c = canvas("Canvas");
  GameObject& panel_obj = world.create_object("panel", &c);
  Rect& panel = panel_obj.add<Rect>();
  panel.anchor_min = {0, 0};
  panel.anchor_max = {1, 1};
  panel.size_delta = {-80, -80};
  // A plain object between two rects is skipped over.
  GameObject& group = world.create_object("group", &panel_obj);
  Rect& item = rect("item", group, {10, 10}, {100, 100});

  // The panel is 1080 - 80 by 1920 - 80, centred on (540, 960), which leaves a margin of 40 on
  // each side. The item is then 10 further in from the panel's corner, at 50.
  expect_box(panel.canvas_box(), {{40, 40}, {1040, 1880}});
  expect_box(item.canvas_box(), {{50, 50}, {150, 150}});
  // Scaling by 2 and turning y round swaps which edge is the minimum: the item's top at 150
  // becomes 3840 - 300 = 3540, and its bottom at 50 becomes 3740.
  expect_box(item.screen_box(), {{100, 3540}, {300, 3740}});
  ASSERT_TRUE(gui.screen_centre(item.object()));
  EXPECT_EQ(*gui.screen_centre(item.object()), glm::vec2(200, 3640));
  // The enclosing rect is given relative to its own pivot, so the 1000 x 1840 panel reads as plus
  // and minus half its size. The plain group in between adds nothing.
  expect_box(item.parent_box(), {{-500, -920}, {500, 920}});
  EXPECT_EQ(item.size(), glm::vec2(100, 100));

  // The panel doubled about its centre (540, 960) carries the item with it.
  panel_obj.transform.local_scale = {2, 2, 1};
  // The item's corner (50, 50) is (-490, -910) from the panel's centre. Doubled, that lands at
  // (-440, -860), and the item covers 200 x 200 canvas units while its own size stays 100 x 100.
  expect_box(item.canvas_box(), {{540 - 2 * 490.0f, 960 - 2 * 910.0f}, {540 - 2 * 390.0f, 960 - 2 * 810.0f}});
  EXPECT_EQ(item.size(), glm::vec2(100, 100)) << "size is unscaled";
  panel_obj.transform.local_scale = {1, 1, 1};

  // The transform's position displaces the rect (a position shake).
  item.object().transform.local_position = {5, -5, 0};
  // The offset is added on top of anchored_position, which is not changed, so an effect can move
  // the transform and put it back without disturbing the layout.
  expect_box(item.canvas_box(), {{55, 45}, {155, 145}});

  // Stretched children follow a resized parent.
  panel.set_size({500, 400});
  EXPECT_EQ(panel.size(), glm::vec2(500, 400));
  // On stretched anchors size_delta is the wanted size less the anchor span, hence negative here:
  // -580 and -1520.
  EXPECT_EQ(panel.size_delta, glm::vec2(500 - 1080, 400 - 1920));

  GameObject& loose = world.create_object("loose");
  Rect& off = loose.add<Rect>();
  // Without a canvas there is no space to express the box in, so the answer is empty. Callers have
  // to test it before use.
  EXPECT_FALSE(off.canvas_box()) << "no canvas above";
  EXPECT_FALSE(gui.screen_centre(loose));
  EXPECT_FALSE(gui.screen_centre(group)) << "no rect of its own";
}

// ---------------------------------------------------------------- hit testing

TEST_F(PointerTarget, TheTopmostThingUnderThePointerTakesIt) {
  GameObject& low = canvas("Low");
  Button& back = button("back", low, {0, 0}, {500, 500});
  button("front", low, {200, 200}, {500, 500});        // later sibling: above back
  button("inner", back.object(), {50, 50}, {100, 100});  // child: above its parent
  GameObject& high = canvas("High", 1);
  button("overlay", high, {600, 600}, {200, 200});
  // A third root canvas with nothing in it. It takes no pointer in the table below and matters
  // once a cover is added at the end.
  GameObject& twin = world.create_object("Twin");
  twin.add<Canvas>();

  struct Case {
    glm::vec2 at;
    const char* want;
  };
  // back covers 0 to 500, front 200 to 700, inner 50 to 150 and overlay 600 to 800. At (650, 650)
  // front and overlay overlap and the higher sort order wins. At (200, 200) the point is exactly
  // on front's corner, which counts as inside.
  const Case cases[] = {
      {{100, 100}, "inner"}, {{20, 20}, "back"},  {{300, 300}, "front"},   {{650, 650}, "overlay"},
      {{690, 690}, "overlay"}, {{850, 850}, "-"},  {{200, 200}, "front"},   {{1000, 1800}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(hit_name(c.at), c.want);
  }

  // Sort order beats hierarchy order; at equal order the later root canvas is above.
  high.get<Canvas>()->sort_order = -1;
  EXPECT_EQ(hit_name({650, 650}), "front");
  high.get<Canvas>()->sort_order = 0;
  EXPECT_EQ(hit_name({650, 650}), "overlay") << "High comes after Low";
  // The cover has a picture but no button above it. It still takes the pointer, so the answer is
  // nothing, not the overlay beneath it.
  Rect& cover = rect("cover", twin, {0, 0}, {1080, 1920});
  cover.object().add<Image>();
  EXPECT_EQ(hit_name({650, 650}), "-") << "the last root canvas covers both";
}

TEST_F(PointerTarget, HiddenDisabledAndUncaughtThingsLetThePointerThroughOrSwallowIt) {
  GameObject& c = canvas("Canvas");
  Button& under = button("under", c, {0, 0}, {400, 400});
  Button& top = button("top", c, {0, 0}, {400, 400});
  // Undoes whatever any row may have switched off, so that the rows do not depend on their order.
  // A row that changes a further property needs it put back here.
  auto reset = [&] {
    top.object().set_active(true);
    top.set_enabled(true);
    top.interactable = true;
    top.object().get<Image>()->set_enabled(true);
    top.object().get<Image>()->raycast_target = true;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* want;
  };
  // The topmost thing that takes the pointer decides the outcome, even when no usable button comes
  // of it: the search does not then go on to what lies beneath. Both the picture and the enabled
  // button can take it, so "under" is reached when neither does.
  const Case cases[] = {
      {"both there", [] {}, "top"},
      {"top hidden", [&] { top.object().set_active(false); }, "under"},
      {"top not interactable: it still covers", [&] { top.interactable = false; }, "-"},
      {"top's button disabled: its picture still covers", [&] { top.set_enabled(false); }, "-"},
      {"top's button disabled, picture not a target",
       [&] {
         // Both have to be switched off. With either one left, the rows around this one show that
         // the pointer still stops at the top button.
         top.set_enabled(false);
         top.object().get<Image>()->raycast_target = false;
       },
       "under"},
      {"top's picture not a target: the button's rect still takes it",
       [&] { top.object().get<Image>()->raycast_target = false; }, "top"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset();
    k.change();
    EXPECT_EQ(hit_name({200, 200}), k.want);
  }
  reset();

  // A label on a button hands the press to it; a backdrop over everything swallows it.
  GameObject& caption = world.create_object("caption", &under.object());
  // The rect keeps its default centred anchors, so it lies over the middle of the 400 x 400
  // button, where (200, 200) falls. The text takes the pointer and the button above it in the
  // hierarchy gets the press.
  caption.add<Rect>();
  caption.add<Text>();
  top.object().set_active(false);
  EXPECT_EQ(hit_name({200, 200}), "under") << "the caption sits at the centre of its button";
  Rect& backdrop = rect("backdrop", c, {0, 0}, {1080, 1920});
  // A fully transparent picture still blocks the pointer. What lets it through is raycast_target,
  // switched off below.
  backdrop.object().add<Image>().color.a = 0.0f;
  EXPECT_EQ(hit_name({200, 200}), "-");
  backdrop.object().get<Image>()->raycast_target = false;
  EXPECT_EQ(hit_name({200, 200}), "under");

  // A hidden canvas takes nothing.
  c.set_active(false);
  // The active state is inherited: the buttons themselves are untouched, yet nothing under the
  // inactive canvas is found.
  EXPECT_EQ(hit_name({200, 200}), "-");
}

// ---------------------------------------------------------------- clicks

TEST_F(ButtonClick, AClickIsAPressAndAReleaseOnTheSameButton) {
  GameObject& c = canvas("Canvas");
  Button& a = button("a", c, {0, 0}, {400, 400});
  Button& b = button("b", c, {500, 0}, {400, 400});
  int clicks_a = 0, clicks_b = 0;
  a.add_listener([&] { ++clicks_a; });
  b.add_listener([&] { ++clicks_b; });

  // Each frame's input events, then the clicks expected on a and b at the end.
  enum Do { press_a, press_b, press_out, move_a, move_b, move_out, release, unhook_a, hide_a };
  // The outer list has one entry per frame and the inner one the events queued before that frame.
  // An empty entry is a frame in which the pointer stays as it was.
  struct Case {
    const char* what;
    std::vector<std::vector<Do>> frames;
    int want_a, want_b;
  };
  // A click needs the press and the release on the same button, and the button usable at the
  // release. Leaving in between does no harm if the pointer comes back, while a press that began
  // elsewhere does not count.
  const Case cases[] = {
      {"press, release", {{press_a}, {}, {release}}, 1, 0},
      {"press and release in one frame", {{press_a, release}}, 1, 0},
      {"wander inside and back", {{press_a}, {move_out}, {move_a}, {release}}, 1, 0},
      {"released outside", {{press_a}, {move_out}, {release}}, 0, 0},
      {"pressed outside, released on it", {{press_out}, {move_a}, {release}}, 0, 0},
      {"pressed on one, released on the other", {{press_a}, {move_b}, {release}}, 0, 0},
      {"made uninteractable while held", {{press_a}, {unhook_a}, {release}}, 0, 0},
      {"hidden while held", {{press_a}, {hide_a}, {release}}, 0, 0},
      {"two clicks", {{press_a}, {release}, {press_b}, {release}, {press_a, release}}, 2, 1},
  };
  // a spans 0 to 400 and b 500 to 900 in x, both 400 high, so (200, 1000) is above the two of them
  // and hits nothing.
  const glm::vec2 on_a = px({200, 200}), on_b = px({700, 200}), out = px({200, 1000});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clicks_a = clicks_b = 0;
    // Earlier rows may have left the button uninteractable or hidden, and the counters carry over,
    // so all of it is put back before the next row.
    a.interactable = true;
    a.object().set_active(true);
    for (const auto& events : k.frames) {
      for (Do d : events) switch (d) {
          case press_a: scripted.press(on_a); break;
          case press_b: scripted.press(on_b); break;
          case press_out: scripted.press(out); break;
          case move_a: scripted.move(on_a); break;
          case move_b: scripted.move(on_b); break;
          case move_out: scripted.move(out); break;
          case release: scripted.release(); break;
          case unhook_a: a.interactable = false; break;
          case hide_a: a.object().set_active(false); break;
        }
      // One step handles everything queued for this frame, which is how a press and its release
      // can land in the same frame and still make one click.
      frames(1);
    }
    EXPECT_EQ(clicks_a, k.want_a);
    EXPECT_EQ(clicks_b, k.want_b);
    // Each row ends with a release, after which no button may remain held, even where the button
    // was hidden or disabled in the meantime. A leftover would leak into the next row.
    EXPECT_EQ(gui.pressed(), nullptr);
  }
}

TEST_F(ButtonClick, ClickRunsContentTargetsThenListenersInOrder) {
  GameObject& c = canvas("Canvas");
  GameObject& panel = world.create_object("Panel", &c);
  Clicks& on_panel = panel.add<Clicks>();
  GameObject& tools = world.create_object("Tools");
  Clicks& on_tools = tools.add<Clicks>();
  Button& ok = button("ok", c, {0, 0}, {100, 100});
  Clicks& on_self = ok.object().add<Clicks>();
  std::vector<std::string> order;
  // Each entry is a direct target, a path, a handler and its argument. Three of the six can be
  // delivered, one each to the panel, the tools and the button itself. The other three must be
  // logged without stopping the rest.
  ok.on_click = {
      {ObjectRef(&panel), "", "pressed", "one"},
      {ObjectRef(), "Tools", "count", "7"},          // found by path at click time
      {ObjectRef(), "", "pressed", ""},              // no target: the button's own object
      {ObjectRef(), "Tools", "count", "seven"},      // not an integer: logged, not delivered
      {ObjectRef(), "Nowhere", "pressed", "x"},      // logged
      {ObjectRef(&panel), "", "no_such_handler", ""},  // logged by the message dispatch
  };
  ok.add_listener([&] {
    // Counting what the targets have recorded so far proves that they ran before the first
    // listener: 3 at this moment means all three deliveries are done.
    const std::size_t targets_run = on_panel.got.size() + on_tools.got.size() + on_self.got.size();
    order.push_back("listener 1 after " + std::to_string(targets_run) + " targets");
  });
  const auto second = ok.add_listener([&] { order.push_back("listener 2"); });
  ok.add_listener([&] { order.push_back("listener 3"); });
  ok.remove_listener(second);

  // Called directly, with no pointer involved. It reports true although three targets fail: the
  // result says whether the button could be clicked, not whether the messages arrived.
  ASSERT_TRUE(ok.click());
  EXPECT_EQ(on_panel.got, (std::vector<std::string>{"pressed:one"}));
  EXPECT_EQ(on_tools.got, (std::vector<std::string>{"count:7"}));
  EXPECT_EQ(on_self.got, (std::vector<std::string>{"pressed:"}));
  EXPECT_EQ(order, (std::vector<std::string>{"listener 1 after 3 targets", "listener 3"}));
  EXPECT_TRUE(logged.has(LogLevel::warn, {"no object \"Nowhere\""}));
  EXPECT_TRUE(logged.has(LogLevel::warn, {"no_such_handler"}));
  EXPECT_TRUE(logged.has(LogLevel::warn, {"seven"}));

  // A target whose object was destroyed is skipped with a log line.
  ok.remove_all_listeners();  // they read the panel's component
  ok.add_listener([&] { order.push_back("ran"); });
  world.destroy(panel);
  frames(1);
  // The earlier entry is cleared so that what follows comes from the second click alone. on_panel
  // must not be read any more, because its object was destroyed.
  on_tools.got.clear();
  ASSERT_TRUE(ok.click());
  EXPECT_EQ(on_tools.got, (std::vector<std::string>{"count:7"}));
  EXPECT_TRUE(logged.has(LogLevel::warn, {"'Canvas/ok'", "its target object is gone"}));

  // Not clickable: nothing runs.
  ok.interactable = false;
  order.clear();
  // A refused click returns false and runs no listener, so order, emptied just before, stays
  // empty.
  EXPECT_FALSE(ok.click());
  EXPECT_TRUE(order.empty());
}

TEST_F(ButtonClick, ListenersMayChangeTheListWhileAClickRuns) {
  GameObject& c = canvas("Canvas");
  Button& b = button("b", c, {0, 0}, {100, 100});
  std::vector<std::string> order;
  // Declared ahead of the listener because the lambda needs its own id, which exists once
  // add_listener() has returned. Capturing it by reference lets it read the value when the click
  // runs.
  Button::ListenerId self = 0;
  self = b.add_listener([&] {
    order.push_back("once");
    b.remove_listener(self);  // removes the running listener
    // The lambda is already off the list here and still uses its captures, so the button has to
    // keep a running listener alive until it returns. Forty additions also make it likely that the
    // list's storage moves during the call.
    for (int i = 0; i < 40; ++i) b.add_listener([&order] { order.push_back("late"); });
  });
  b.add_listener([&] { order.push_back("second"); });
  ASSERT_TRUE(b.click());
  EXPECT_EQ(order, (std::vector<std::string>{"once", "second"})) << "listeners added meanwhile wait";
  // Two listeners, less the one that removed itself, plus 40 new ones. The next click then runs
  // "second" followed by the 40 late ones, in the order they were added.
  EXPECT_EQ(b.listener_count(), 41u);
  order.clear();
  (void)b.click();  // what ran is the check
  EXPECT_EQ(order.size(), 41u);
  EXPECT_EQ(order.front(), "second");
  b.remove_all_listeners();
  EXPECT_EQ(b.listener_count(), 0u);
}

// ---------------------------------------------------------------- pictures

TEST_F(PictureSize, PicturesReadTheirSizeAtOnceAndPixelsOnceWhenAsked) {
  Pictures& pics = gui.pictures();
  // get() returns a reference into the cache. The same file gives the same object, which is
  // compared by address further down.
  const Picture& p = pics.get("rgb_3x2.png");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.size(), glm::ivec2(3, 2));
  auto px = p.pixels();
  ASSERT_EQ(px.size(), 3u * 2u * 4u);
  // RGBA bytes, row by row from the top: red, green, blue, then white, black, clear. Six pixels of
  // four bytes make 24.
  const std::vector<std::uint8_t> want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                          255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(px.begin(), px.end()), want);
  EXPECT_EQ(p.pixels().data(), px.data()) << "decoded once";
  EXPECT_EQ(&pics.get("rgb_3x2.png"), &p) << "cached per file";

  struct Bad {
    const char* file;
    const char* logged;
  };
  const Bad bad[] = {
      {"not_a_picture.png", "not a readable PNG"},
      {"missing.png", "no such file"},
      {"wide_9000x10.png", "more than 8192 a side"},  // never decoded
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.file);
    // A bad file still yields a Picture, so callers need no null check. It reports not ok, a zero
    // size and no pixels, and the reason is logged once.
    const Picture& q = pics.get(b.file);
    EXPECT_FALSE(q.ok());
    EXPECT_EQ(q.size(), glm::ivec2(0, 0));
    EXPECT_TRUE(q.pixels().empty());
    EXPECT_TRUE(logged.has(LogLevel::error, {b.file, b.logged}));
  }
  // A good header over broken data: the size is known until the pixels fail, then it is bad.
  const Picture& broken = pics.get("bad_pixels_3x2.png");
  // Asking for the picture reads the header alone, which is sound in this file. The damage shows
  // when pixels() decodes the data, and ok() turns false from then on, so an earlier ok() is no
  // promise of pixels.
  EXPECT_TRUE(broken.ok());
  EXPECT_EQ(broken.size(), glm::ivec2(3, 2));
  EXPECT_TRUE(broken.pixels().empty());
  EXPECT_FALSE(broken.ok());
  EXPECT_TRUE(logged.has(LogLevel::error, {"bad_pixels_3x2.png", "cannot decode"}));

  // Asking again for a file known to be bad must not add a line, or a picture drawn each frame
  // would flood the log.
  const std::size_t lines = logged.count();
  pics.get("not_a_picture.png");
  broken.pixels();
  EXPECT_EQ(logged.count(), lines) << "one line per bad file";
}

TEST_F(PictureSize, NativeSizeSizesTheRectToThePicture) {
  GameObject& c = canvas("Canvas");
  Rect& r = rect("icon", c, {0, 0}, {50, 50});
  r.anchor_max = {1, 1};  // stretched: native size collapses the anchors
  Image& img = r.object().add<Image>();
  img.picture = {"rgb_3x2.png"};
  ASSERT_TRUE(img.set_native_size());
  EXPECT_EQ(r.anchor_max, r.anchor_min);
  // One picture pixel becomes one canvas unit, and with the anchors collapsed to a point
  // size_delta is the whole size.
  EXPECT_EQ(r.size(), glm::vec2(3, 2));

  const glm::vec2 kept = r.size_delta;
  for (const char* bad : {"bad_pixels_3x2.png", "not_a_picture.png", "missing.png"}) {
    SCOPED_TRACE(bad);
    img.picture = {bad};
    // Decoding comes first because the broken file passes as a good 3 x 2 picture until then. The
    // rect already is 3 x 2 here, so for that file the return value is what tells a refusal from a
    // success.
    if (const Picture* p = img.picture_data()) (void)p->pixels();  // decoded, as a renderer would
    EXPECT_FALSE(img.set_native_size());
    EXPECT_EQ(r.size_delta, kept) << "the rect is left alone";
  }
  // An empty reference names no picture at all, so there is no size to take and the call is
  // refused.
  img.picture = {};
  EXPECT_FALSE(img.set_native_size());
}

// ---------------------------------------------------------------- tweens

TEST_F(GuiTweenRun, AnchoredMovesAndFadesEndExactlyAtTheirTargets) {
  GameObject& c = canvas("Canvas");
  // Fractions such as 3.3 have no exact float form, so an end reached by adding up steps could
  // miss its target by a rounding error. The exact comparisons below require the target itself to
  // be written at the end.
  Rect& header = rect("header", c, {3.3f, 7.7f}, {100, 100});
  Rect& coins = rect("coins", c, {-1.1f, 2.2f}, {100, 100});
  Rect& hand = rect("hand", c, {0.4f, 0.6f}, {100, 100});
  Image& backdrop = header.object().add<Image>();
  backdrop.color = {0.1f, 0.2f, 0.3f, 0.0f};
  Text& title = coins.object().add<Text>();
  title.color = {1, 1, 1, 1};
  TextMesh& count = world.create_object("count").add<TextMesh>();

  // Two tweens run on the same position at once. Each must write its own axis alone, or the one
  // that updates later would undo the other.
  gui_tween::anchor_move_y(header, -126.0f, 1.0f).ease(Ease::in_out_back);
  gui_tween::anchor_move_x(header, 142.0f, 0.7f).ease(Ease::out_back);  // the other axis, at once
  gui_tween::anchor_move(coins, {-315.3f, 17.9f}, 0.55f, false).ease(Ease::in_out_back);
  // The last argument asks for snapping: the end (10.6, -20.4) becomes (11, -20).
  gui_tween::anchor_move(hand, {10.6f, -20.4f}, 0.5f, true);
  gui_tween::fade(backdrop, 0.5f, 2.0f).ease(Ease::linear);
  gui_tween::color(title, {0.3f, 0.6f, 0.9f, 0.25f}, 1.3f);
  gui_tween::fade(count, 0.0f, 0.9f);

  // 20 frames are a third of a second. The linear fade over 2 seconds is then at about 0.5 * 0.333
  // / 2 = 0.083.
  frames(20);
  EXPECT_NE(header.anchored_position.y, -126.0f) << "still moving";
  EXPECT_GT(backdrop.color.a, 0.0f);
  EXPECT_LT(backdrop.color.a, 0.5f);
  // Together 145 frames, about 2.42 seconds, which is past the longest tween of 2 seconds.
  frames(125);
  EXPECT_EQ(header.anchored_position, glm::vec2(142.0f, -126.0f));
  EXPECT_EQ(coins.anchored_position, glm::vec2(-315.3f, 17.9f));
  EXPECT_EQ(hand.anchored_position, glm::vec2(11.0f, -20.0f)) << "snapped to whole units";
  EXPECT_EQ(backdrop.color, glm::vec4(0.1f, 0.2f, 0.3f, 0.5f)) << "only the alpha fades";
  EXPECT_EQ(title.color, glm::vec4(0.3f, 0.6f, 0.9f, 0.25f));
  EXPECT_EQ(count.color, glm::vec4(1, 1, 1, 0));
  EXPECT_EQ(tweens.active_tweens(), 0u);
}

TEST(Typewriter, TypesCharactersAndKeepsTagsWhole) {
  struct Case {
    const char* what;
    std::string from, to;
    std::size_t typed;
    bool rich;
    std::string want;
  };
  // typed counts visible characters, not bytes or tags. Old text shows beyond the typed part, and
  // its surplus shrinks in proportion: from 6 characters to 2 with 1 typed the total is 4, so "a"
  // is followed by "234". Old text shorter than the typed part adds nothing.
  const Case cases[] = {
      {"nothing yet", "", "恭喜过关!", 0, true, ""},
      {"whole characters of UTF-8", "", "恭喜过关!", 2, true, "恭喜"},
      {"all typed", "", "恭喜过关!", 5, true, "恭喜过关!"},
      {"a tag appears whole and closes", "", "<b>ab</b>cd", 1, true, "<b>a</b>"},
      {"before any character the tags stand empty", "", "<b>ab</b>cd", 0, true, "<b></b>"},
      {"past the tag", "", "<b>ab</b>cd", 3, true, "<b>ab</b>c"},
      {"colour tag round Chinese", "", "<color=#ff0000>红色</color>!", 1, true, "<color=#ff0000>红</color>"},
      {"later tags follow the typed part", "", "a<i>b</i>", 1, true, "a<i></i>"},
      {"rich text off: tags are characters", "", "<b>ab", 2, false, "<b"},
      {"a lone < is a character", "", "a < b", 3, true, "a <"},
      {"over the old text", "xyz", "abc", 1, true, "ayz"},
      {"the old text's surplus drops away", "123456", "ab", 1, true, "a234"},
      {"old text at the start", "123456", "ab", 0, true, "123456"},
      {"old text gone at the end", "123456", "ab", 2, true, "ab"},
      {"old text shorter", "x", "abc", 1, true, "a"},
  };
  // One string serves all the rows, so every call has to replace the previous content, not append
  // to it.
  std::string out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    typewriter_text(out, c.from, c.to, c.typed, c.rich, ScrambleMode::none, nullptr);
    EXPECT_EQ(out, c.want);
  }
  // With tags hidden there are 2 Chinese characters and "!". With tags as text, 15 for the opening
  // tag and 8 for the closing one come on top: 15 + 2 + 8 + 1 = 26.
  EXPECT_EQ(typewriter_length("<color=#ff0000>红色</color>!", true), 3u);
  EXPECT_EQ(typewriter_length("<color=#ff0000>红色</color>!", false), 26u);

  Random random(7);
  typewriter_text(out, "", "<b>恭喜</b>过关", 1, true, ScrambleMode::all, &random);
  // rfind() with position 0 can match at the very start alone, so this asks whether the text
  // begins with the typed part and its closed tag.
  ASSERT_EQ(out.rfind("<b>恭</b>", 0), 0u) << out;
  const std::string rest = out.substr(std::string("<b>恭</b>").size());
  // size() counts bytes. The filler is single-byte letters and digits, so 4 characters less 1
  // typed leave 3 bytes.
  EXPECT_EQ(rest.size(), 3u) << "one random character for each left to type";
  for (char ch : rest) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << rest;
  typewriter_text(out, "", "<b>恭喜</b>过关", 4, true, ScrambleMode::all, &random);
  EXPECT_EQ(out, "<b>恭喜</b>过关");
}

TEST_F(TypewriterTween, TypewriterTweenTypesOverTimeEndsExactAndReusesItsBuffers) {
  GameObject& c = canvas("Canvas");
  Text& title = world.create_object("title", &c).add<Text>();
  const std::string end = "<b>恭喜</b>过关!";
  // The three rounds type a tagged text, a different one, and the first again with scrambling, all
  // on the same label, so leftovers from one round would show in the next.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    title.set_text("");
    gui_tween::typewriter(title, round == 1 ? std::string_view("<i>挑战失败!</i>") : std::string_view(end), 2.0f,
                          true, round == 2 ? ScrambleMode::all : ScrambleMode::none)
        .ease(Ease::linear);
    frames(60);
    const std::string mid = title.text;
    EXPECT_FALSE(mid.empty());
    if (round == 0) {
      bool matches_a_prefix = false;
      std::string expect;
      // Half-way through, the exact count depends on rounding, so any partial text of 1 to 4 of
      // the 5 visible characters is accepted. An empty or complete text is not.
      for (std::size_t k = 1; k < 5; ++k) {
        typewriter_text(expect, "", end, k, true, ScrambleMode::none, nullptr);
        matches_a_prefix = matches_a_prefix || expect == mid;
      }
      EXPECT_TRUE(matches_a_prefix) << mid;
    }
    // With the 60 frames before, 130 frames are about 2.17 seconds, just past the tween's 2
    // seconds.
    frames(70);
    EXPECT_EQ(title.text, round == 1 ? "<i>挑战失败!</i>" : end);
    EXPECT_EQ(gui.typewriter_buffers().in_use(), 0u);
  }
  // The rounds never overlap, so the buffer given back by one must serve the next. A higher
  // capacity would mean a new one was made.
  EXPECT_EQ(gui.typewriter_buffers().capacity(), 1u) << "one buffer, reused";

  // A label destroyed mid-typing ends its tween and hands the buffer back.
  gui_tween::typewriter(title, "abcdef", 1.0f);
  frames(10);
  EXPECT_EQ(gui.typewriter_buffers().in_use(), 1u);
  world.destroy(title.object());
  // The buffer is checked after two steps, so its return need not happen at the moment the object
  // is destroyed.
  frames(2);
  EXPECT_EQ(gui.typewriter_buffers().in_use(), 0u);
}

TEST(GuiTweens, WithoutATweenServiceNothingStartsAndItSaysSo) {
  Log log{false};
  LogCapture logged{log};
  // Built by hand because the fixture brings a tween service with it, and this test needs a world
  // that has none.
  World world{log};
  GameObject& o = world.create_object("label");
  Rect& r = o.add<Rect>();
  Text& t = o.add<Text>();
  // The returned handle tests as false when nothing was started, so a caller can tell without
  // reading the log.
  EXPECT_FALSE(gui_tween::anchor_move(r, {1, 1}, 1.0f));
  EXPECT_FALSE(gui_tween::typewriter(t, "x", 1.0f));
  EXPECT_TRUE(logged.has(LogLevel::warn, {"label", "no tween service"}));
}

// ---------------------------------------------------------------- through the headless host

TEST(GuiHeadless, AScriptedClickPressesTheButtonAndTheDumpShowsTheToolkit) {
  test_support::ContentDir dir;
  // The world is described as content here, so the same components go through loading, field
  // parsing and reference lookup instead of being built in code. The caption stretches over the
  // whole button, so a press on the button meets the caption first.
  dir.write({
      {"project.json", R"({"scenes": ["ui"]})"},
      {"scenes/ui.json", R"({"objects": [
        {"name": "Canvas", "components": [
           {"type": "Canvas", "fields": {"sort_order": 2}},
           {"type": "CanvasScaler", "fields": {"reference_resolution": [1080, 1920], "match": 0}}],
         "children": [
           {"name": "panel", "components": [
              {"type": "Rect", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [-100, -100]}},
              {"type": "Clicks"}],
            "children": [
              {"name": "ok", "components": [
                 {"type": "Rect", "fields": {"anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0],
                                             "anchored_position": [-20, 20], "size_delta": [300, 120]}},
                 {"type": "Image", "fields": {"color": [1, 1, 1, 0.5]}},
                 {"type": "Button", "fields": {"on_click": [
                    {"target": {"ref": "Canvas/panel"}, "handler": "pressed", "arg": "ok"}]}}],
               "children": [
                 {"name": "caption", "components": [
                    {"type": "Rect", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]}},
                    {"type": "Text", "fields": {"text": "好", "font_size": 70, "alignment": "middle_center"}}]}]},
              {"name": "off", "components": [
                 {"type": "Rect"}, {"type": "Button", "fields": {"interactable": false, "on_click": [
                    {"target": {"ref": "Canvas/panel"}, "handler": "pressed", "arg": "off"}]}}]}]}]},
        {"name": "sign", "components": [{"type": "TextMesh", "fields": {"text": "+3", "font_size": 8.5}}]}]})"},
      {"script.json", R"({"steps": [{"at": 0.1, "click": "Canvas/panel/ok"},
                                    {"at": 0.3, "click": "Canvas/panel/off"},
                                    {"at": 0.5, "click": "sign"}]})"},
  });
  HeadlessOptions o;
  // The run must last beyond the script's final step at 0.5, or the later clicks would not take
  // place and their checks would say nothing.
  o.frames = 60;
  o.content = dir.content().string();
  o.prefs = (dir.content() / "../prefs.db").string();
  o.script = (dir.content() / "script.json").string();
  o.trace = (dir.content() / "../trace.jsonl").string();
  o.dump = (dir.content() / "../dump.json").string();
  // The scale is 720 / 1080 = 0.667 here, unlike in the fixture. The "ok" button covers (710, 70)
  // to (1010, 190) in canvas units, so its centre (860, 130) is at about pixel (573, 1193).
  o.screen_w = 720;
  o.screen_h = 1280;
  // The clicks show in the trace through the log line of this handler.
  struct LoggingClicks : Component {
    void pressed(std::string arg) { log().info("pressed " + arg); }
  };
  GameHooks game;
  // Registered under the name "Clicks", which is what the content asks for. The name in the data,
  // not the C++ type, decides which component is made.
  game.register_types = [](Registry& r) { r.component<LoggingClicks>("Clicks").handler("pressed", &LoggingClicks::pressed); };
  // An ASSERT, because the trace and the dump read below are of use only after a run that
  // succeeded.
  ASSERT_EQ(run_headless(o, game), 0);

  std::ifstream trace(dir.content() / "../trace.jsonl");
  std::vector<std::string> logs;
  for (std::string line; std::getline(trace, line);) {
    auto j = nlohmann::json::parse(line);
    // The trace holds one JSON object per line, of several kinds. The log lines are picked out,
    // since the handler's calls are visible there.
    if (j["kind"] == "log") logs.push_back(j["text"].get<std::string>());
  }
  auto has = [&](std::string_view part) {
    return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  // Compares whole lines, so a second click or a different argument would change the count.
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "pressed ok"), 1) << "one click, through the caption's rect";
  EXPECT_FALSE(has("pressed off")) << "an uninteractable button does nothing";
  // The sign has a TextMesh but no Rect, so the script cannot find a place to click and must say
  // so in the log.
  EXPECT_TRUE(has("\"sign\" has no rectangle on the screen"));

  std::ifstream dump_file(dir.content() / "../dump.json");
  const auto dump = nlohmann::json::parse(dump_file);
  // Written out again without spaces, so searches such as "handler":"pressed" work whatever the
  // layout of the file.
  const std::string text = dump.dump();
  // raycast_target is not set anywhere in the content, so finding it shows that the dump also
  // lists fields left at their defaults.
  for (const char* part : {"\"CanvasScaler\"", "\"reference_resolution\"", "\"anchored_position\"", "\"on_click\"",
                           "\"handler\":\"pressed\"", "\"alignment\":\"middle_center\"", "\"TextMesh\"",
                           "\"raycast_target\""})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace eng
