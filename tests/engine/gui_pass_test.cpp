// The GUI pass drawing into a GL frame buffer, read back and checked tolerantly. The GL
// context is a hidden SDL window on an Xvfb server the fixture starts itself (Xvfb picks a free
// display and reports it through -displayfd).
#include "engine/render/gui_pass.h"

#include "engine/content/folder_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/gui/canvas.h"
#include "engine/gui/gui.h"
#include "engine/gui/image.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/gui/text_mesh.h"
#include "engine/render/camera.h"

#include "testkit/gl_display.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Mesa's drivers (and LLVM inside them), X and D-Bus keep allocations until the process ends;
// only this executable's leak report ignores them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libEGL_mesa\n"
         "leak:libglapi\nleak:libdrm\nleak:libX11\nleak:libxcb\nleak:libSDL2\nleak:_dri.so\n"
         "leak:libdbus\n";
}

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr glm::ivec2 screen{320, 480};

std::shared_ptr<const ContentSource> test_pictures() {
  return std::make_shared<FolderSource>(fs::path(__FILE__).parent_path().parent_path() / "data" / "gui");
}

// One Xvfb server and one GL 3.3 core context for every test of this file, kept to its end.
const test_support::GlDisplay& display() {
  static const test_support::GlDisplay d({.title = "gui draw test"});
  return d;
}

struct Rgba {
  int r, g, b, a;
};

// An off-screen frame buffer of the screen's size, as the renderer's.
class Target {
 public:
  Target() {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(2, rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, screen.x, screen.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, screen.x, screen.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, screen.x, screen.y);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb_);
    glDeleteFramebuffers(1, &fbo_);
  }
  bool complete() const { return complete_; }
  void read() {
    pixels_.resize(static_cast<std::size_t>(screen.x) * screen.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen.x, screen.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  /// The pixel at (x, y), top-left origin.
  Rgba at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(screen.y - 1 - y) * screen.x + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
  }
  /// Pixels of the box [x0, x1) x [y0, y1) for which `pred` holds.
  template <class F>
  int count(int x0, int y0, int x1, int y1, F pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
    return n;
  }

 private:
  GLuint fbo_ = 0, rb_[2] = {0, 0};
  bool complete_ = false;
  std::vector<std::uint8_t> pixels_;
};

bool bright(Rgba p) { return p.r > 128 && p.g > 128 && p.b > 128; }
bool black(Rgba p) { return p.r < 8 && p.g < 8 && p.b < 8; }

struct GuiDraw : ::testing::Test {
  Log log{false};
  World world{log};
  Device device;
  Gui gui{world, test_pictures()};
  std::optional<GuiPass> pass;

  void SetUp() override {
    const std::string& error = display().error();
    ASSERT_TRUE(error.empty()) << error;
    device.screen = screen;
    world.services().set<Device>(&device);
    gui.install();
    pass.emplace(world, log, std::make_shared<FolderSource>(CREWGUN_CONTENT_DIR));  // the game's fonts
    pass->install();
  }
  void TearDown() override {
    if (pass) pass->release_gl();
  }
  GameObject& canvas() {
    GameObject& o = world.create_object("Canvas");
    o.add<Canvas>();
    auto& s = o.add<CanvasScaler>();
    s.mode = ScaleMode::constant_pixel_size;
    s.scale_factor = 1.0f;
    return o;
  }
  /// A rect whose top-left corner is at screen pixel `at`.
  GameObject& rect(const char* name, GameObject& parent, glm::vec2 at, glm::vec2 size) {
    GameObject& o = world.create_object(name, &parent);
    Rect& r = o.add<Rect>();
    r.anchor_min = r.anchor_max = r.pivot = {0, 1};
    r.anchored_position = {at.x, -at.y};
    r.size_delta = size;
    return o;
  }
};

TEST_F(GuiDraw, ImagesShowTheirPictureOrColourAndAChineseLabelShowsGlyphs) {
  GameObject& c = canvas();
  // The 3 x 2 picture: red, green, blue over white, black, clear; drawn 3 x 2 times 30 pixels.
  rect("picture", c, {20, 20}, {90, 60}).add<Image>().picture = AssetRef{"rgb_3x2.png"};
  rect("plain", c, {200, 20}, {100, 60}).add<Image>().color = {1.0f, 0.5f, 0.0f, 0.5f};
  Text& label = rect("label", c, {20, 200}, {280, 120}).add<Text>();
  label.set_text("关卡");
  label.font_size = 60;
  label.color = {1, 1, 1, 1};
  label.alignment = TextAlignment::middle_center;
  Text& hidden = rect("faded", c, {20, 380}, {280, 80}).add<Text>();
  hidden.set_text("看不见");
  hidden.color = {1, 1, 1, 0};

  Target target;
  ASSERT_TRUE(target.complete());
  pass->draw_screen(screen);
  target.read();
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const auto near = [](Rgba p, Rgba want) {
    return std::abs(p.r - want.r) <= 12 && std::abs(p.g - want.g) <= 12 && std::abs(p.b - want.b) <= 12;
  };
  // Sample the middle of each picture cell, away from the filtered seams.
  EXPECT_TRUE(near(target.at(35, 35), {255, 0, 0, 255}));
  EXPECT_TRUE(near(target.at(65, 35), {0, 255, 0, 255}));
  EXPECT_TRUE(near(target.at(95, 35), {0, 0, 255, 255}));
  EXPECT_TRUE(near(target.at(35, 65), {255, 255, 255, 255}));
  EXPECT_TRUE(black(target.at(95, 65))) << "the clear texel shows what is below";
  EXPECT_EQ(target.count(205, 25, 295, 75, [&](Rgba p) { return near(p, {128, 64, 0, 255}); }), 90 * 50)
      << "a picture-less image is a plain quad of its colour, half faded over black";

  // The label: glyph pixels in the middle of its rect, around its centre, none at its edges.
  const int lit = target.count(20, 200, 300, 320, bright);
  EXPECT_GT(lit, 600) << "glyph pixels of 关卡 at 60 px";
  EXPECT_LT(lit, 280 * 120 / 2);
  EXPECT_EQ(target.count(20, 200, 300, 215, bright), 0) << "centred: the top band is empty";
  EXPECT_EQ(target.count(20, 200, 60, 320, bright), 0) << "centred: the left band is empty";
  const int left = target.count(20, 200, 160, 320, bright), right = target.count(160, 200, 300, 320, bright);
  EXPECT_GT(left, lit / 4);
  EXPECT_GT(right, lit / 4);
  EXPECT_EQ(target.count(20, 380, 300, 460, [](Rgba p) { return !black(p); }), 0) << "alpha 0 draws nothing";
  EXPECT_EQ(target.count(0, 90, 320, 190, [](Rgba p) { return !black(p); }), 0) << "nothing outside the rects";

  EXPECT_EQ(pass->last_draw_calls(), 2) << "the picture, then one batch of the plain quad and the glyphs";
}

TEST_F(GuiDraw, CanvasesDrawInSortOrderAndHiddenObjectsDoNot) {
  GameObject& top = canvas();
  top.get<Canvas>()->sort_order = 5;
  rect("blue", top, {0, 0}, {100, 100}).add<Image>().color = {0, 0, 1, 1};
  GameObject& below = canvas();
  rect("red", below, {50, 50}, {100, 100}).add<Image>().color = {1, 0, 0, 1};
  GameObject& off = rect("off", below, {200, 200}, {50, 50});
  off.add<Image>().color = {0, 1, 0, 1};
  off.set_active(false);

  Target target;
  pass->draw_screen(screen);
  target.read();
  const Rgba overlap = target.at(75, 75);
  EXPECT_EQ(overlap.b, 255) << "the higher sort order is above, though earlier in the hierarchy";
  EXPECT_EQ(overlap.r, 0);
  EXPECT_EQ(target.at(125, 125).r, 255);
  EXPECT_TRUE(black(target.at(225, 225))) << "an inactive object is not drawn";
}

TEST_F(GuiDraw, ATurnedRectDrawsTurnedAboutItsPivotAndTakesItsChildrenAlong) {
  GameObject& c = canvas();
  // A 200 x 20 bar centred at (200, 200), turned a quarter counter-clockwise: a 20 x 200 bar.
  GameObject& bar = rect("bar", c, {100, 190}, {200, 20});
  bar.get<Rect>()->pivot = {0.5f, 0.5f};
  bar.get<Rect>()->anchored_position = {200, -200};
  bar.add<Image>().color = {1, 1, 1, 1};
  bar.transform.set_local_euler({0, 0, 90});
  // A red square at the bar's right end goes round with it, to the top.
  GameObject& tip = world.create_object("tip", &bar);
  Rect& r = tip.add<Rect>();
  r.anchor_min = r.anchor_max = {1.0f, 0.5f};
  r.size_delta = {20, 20};
  tip.add<Image>().color = {1, 0, 0, 1};

  Target target;
  pass->draw_screen(screen);
  target.read();
  EXPECT_TRUE(bright(target.at(200, 120))) << "above the pivot";
  EXPECT_TRUE(bright(target.at(200, 280))) << "below the pivot";
  EXPECT_TRUE(black(target.at(120, 200))) << "where the unturned bar's left end was";
  EXPECT_TRUE(black(target.at(280, 200)));
  const Rgba top = target.at(200, 100);
  EXPECT_EQ(top.r, 255) << "the child turned to the top";
  EXPECT_EQ(top.g, 0);
}

TEST_F(GuiDraw, ALabelOnA3DObjectFacesTheCameraAndReadsLeftToRight) {
  GameObject& eye = world.create_object("camera");
  eye.tag = Tags::main_camera;
  Camera& camera = eye.add<Camera>();
  eye.transform.local_position = {0, 0, -10};
  GameObject& block = world.create_object("block");
  TextMesh& label = block.add<TextMesh>();
  label.set_text("<color=#ff0000>88</color><color=#0000ff>88</color>");
  label.font_size = 20;  // 2 world units an em

  Target target;
  const glm::mat4 view = camera.view_matrix();
  const glm::mat4 projection = camera.projection_matrix(static_cast<float>(screen.x) / screen.y);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  pass->draw_world_labels(view, projection, screen);
  target.read();

  // The label is centred on the object, which the camera sees at the screen's centre.
  long red_x = 0, red_n = 0, blue_x = 0, blue_n = 0, sum_y = 0;
  for (int y = 0; y < screen.y; ++y)
    for (int x = 0; x < screen.x; ++x) {
      const Rgba p = target.at(x, y);
      if (p.r > 128 && p.b < 64) red_x += x, ++red_n, sum_y += y;
      if (p.b > 128 && p.r < 64) blue_x += x, ++blue_n, sum_y += y;
    }
  ASSERT_GT(red_n, 50);
  ASSERT_GT(blue_n, 50);
  EXPECT_LT(red_x / red_n, screen.x / 2) << "the first characters on the left";
  EXPECT_GT(blue_x / blue_n, screen.x / 2);
  EXPECT_NEAR(static_cast<double>(sum_y) / (red_n + blue_n), screen.y / 2.0, 12.0) << "centred vertically";
  EXPECT_EQ(pass->last_draw_calls(), 0) << "counted with the screen pass";
  pass->draw_screen(screen);
  EXPECT_EQ(pass->last_draw_calls(), 1);

  // Behind the camera: nothing.
  Target again;
  block.transform.local_position = {0, 0, -20};
  pass->draw_world_labels(view, projection, screen);
  again.read();
  EXPECT_EQ(again.count(0, 0, screen.x, screen.y, [](Rgba p) { return !black(p); }), 0);
}

// The pass keeps the labels it found until the tree changes: labels made, hidden, shown and
// destroyed between frames are drawn exactly while they are live.
TEST_F(GuiDraw, WorldLabelsAreDrawnWhileLiveAsTheyComeAndGo) {
  GameObject& eye = world.create_object("camera");
  eye.tag = Tags::main_camera;
  Camera& camera = eye.add<Camera>();
  eye.transform.local_position = {0, 0, -10};
  const glm::mat4 view = camera.view_matrix();
  const glm::mat4 projection = camera.projection_matrix(static_cast<float>(screen.x) / screen.y);
  Target target;
  const auto label_calls = [&] {
    pass->draw_world_labels(view, projection, screen);
    pass->draw_screen(screen);
    return pass->last_draw_calls();
  };
  EXPECT_EQ(label_calls(), 0);
  GameObject& block = world.create_object("block");
  block.add<TextMesh>().set_text("88");
  EXPECT_EQ(label_calls(), 1) << "made after a frame";
  block.set_active(false);
  EXPECT_EQ(label_calls(), 0) << "hidden";
  block.set_active(true);
  EXPECT_EQ(label_calls(), 1) << "shown again";
  world.destroy(block);
  world.step(1.0 / 60.0);
  EXPECT_EQ(label_calls(), 0) << "destroyed";
}

}  // namespace
}  // namespace eng
