// The GL renderer on a real context: Mesa's software rasterizer in a hidden SDL window on an
// Xvfb display that the fixture starts (and stops) itself. Pixel checks are tolerant: they
// compare against the lighting model's expected colours, never against stored images.
#include "engine/content/folder_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gui/picture.h"
#include "engine/render/camera.h"
#include "engine/render/meshes.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/gui_pass.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_pass.h"
#include "engine/render/renderer.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"
#include "testkit/gl_display.h"

#include <gtest/gtest.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <glm/geometric.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RENDER_GL_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RENDER_GL_TEST_LSAN 1
#endif
#endif
#ifdef RENDER_GL_TEST_LSAN
namespace {
// Mesa's and LLVM's own leaks would fail this program under LeakSanitizer, which reads its
// options once, at start-up: so the program runs itself again, once, with the suppression file
// beside this source added (renderer_test.supp; it applies to this program alone).
const bool lsan_suppressions = [] {
  const std::string file = (std::filesystem::path(__FILE__).parent_path() / "renderer_test.supp").string();
  const char* options = std::getenv("LSAN_OPTIONS");
  if ((options && std::strstr(options, file.c_str())) || !std::filesystem::exists(file)) return false;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string merged = (options && *options ? std::string(options) + ":" : std::string()) + "suppressions=" + file;
  ::setenv("LSAN_OPTIONS", merged.c_str(), 1);
  ::execv("/proc/self/exe", argv.data());
  return false;  // exec failed: run on without the suppressions
}();
}  // namespace
#endif

namespace eng {
namespace {

constexpr double dt = 1.0 / 60.0;
constexpr glm::ivec2 phone{540, 960};
constexpr glm::vec3 default_background{0.19f, 0.30f, 0.47f};  // a Camera's

// ---------------------------------------------------------------- meshes (no GL)

TEST(BuiltinMeshes, HaveTheAuthoredSizesAndFacesPointingOutwards) {
  struct Case {
    MeshKind kind;
    glm::vec3 half_extent;
  };
  const Case cases[] = {
      {MeshKind::box, {0.5f, 0.5f, 0.5f}},      {MeshKind::sphere, {0.5f, 0.5f, 0.5f}},
      {MeshKind::cylinder, {0.5f, 1.0f, 0.5f}}, {MeshKind::capsule, {0.5f, 1.0f, 0.5f}},
      {MeshKind::plane, {0.5f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mesh kind " + std::to_string(int(c.kind)));
    const MeshData& m = builtin_mesh(c.kind);
    EXPECT_EQ(&m, &builtin_mesh(c.kind)) << "built once";
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      EXPECT_GE(m.bounding_radius + 1e-5f, glm::length(v.position));
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(hi[a], c.half_extent[a], 1e-4f);
      EXPECT_NEAR(lo[a], -c.half_extent[a], 1e-4f);
    }
    // Every triangle has area, winds counter-clockwise about its outward normal (the face's
    // cross product agrees with its vertex normals) and its uvs lie in 0-1.
    int bad = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(std::max({m.indices[i], m.indices[i + 1], m.indices[i + 2]}), m.vertices.size());
      const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
      if (glm::length(face) < 1e-7f || glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++bad;
      for (const MeshVertex* v : {&a, &b, &d})
        if (v->uv.x < 0 || v->uv.x > 1 || v->uv.y < 0 || v->uv.y > 1) ++bad;
    }
    EXPECT_EQ(bad, 0);
  }
}

// ---------------------------------------------------------------- a GL context

// One hidden 540 x 960 window and GL context for the whole test program, kept to its end.
// CREWGUN_RENDER_TEST_GLES=1 runs the same tests on an OpenGL ES 3.0 context (the phones').
const test_support::GlDisplay& display() {
  static const test_support::GlDisplay d({.title = "render test",
                                           .width = phone.x,
                                           .height = phone.y,
                                           .gles = std::getenv("CREWGUN_RENDER_TEST_GLES") != nullptr});
  return d;
}

// One frame's pixels with colour look-ups at world points.
struct Frame {
  std::vector<std::uint8_t> rgba;
  glm::ivec2 size{0};

  glm::vec3 at(glm::ivec2 p) const {
    p = glm::clamp(p, glm::ivec2(0), size - 1);
    const std::uint8_t* c = &rgba[(std::size_t(p.y) * std::size_t(size.x) + std::size_t(p.x)) * 4];
    return glm::vec3(c[0], c[1], c[2]) / 255.0f;
  }
  glm::vec3 at_world(const Camera& cam, glm::vec3 world) const {
    const glm::vec3 s = cam.world_to_screen(world, glm::vec2(size));
    return at(glm::ivec2(int(s.x), int(s.y)));
  }
};

float distance(glm::vec3 a, glm::vec3 b) {
  const glm::vec3 d = glm::abs(a - b);
  return std::max({d.x, d.y, d.z});
}

// The lighting model: colour x (ambient + light x max(n . to_light, 0)), clamped.
glm::vec3 lit(const RenderSettings& s, glm::vec3 colour, glm::vec3 normal) {
  const float diffuse = std::max(glm::dot(normal, -glm::normalize(s.light_direction)), 0.0f);
  return glm::clamp(colour * (s.ambient + s.light_colour * diffuse), 0.0f, 1.0f);
}

class RenderGl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display().ok()) << "no GL context for the render tests: " << display().error();
    log_.add_sink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
  }

  // Draws a frame and reads it back. CREWGUN_RENDER_TEST_DUMP=<folder> keeps each as a PNG.
  Frame render(Renderer& r, glm::ivec2 px = phone) {
    r.draw(px);
    Frame f;
    EXPECT_TRUE(r.read_pixels(f.rgba, f.size));
    EXPECT_EQ(f.size, px);
    if (const char* dump = std::getenv("CREWGUN_RENDER_TEST_DUMP"); dump && f.size == px) {
      const auto* info = testing::UnitTest::GetInstance()->current_test_info();
      const std::string file = std::string(dump) + "/" + info->name() + "-" + std::to_string(dumped_++) + ".png";
      stbi_write_png(file.c_str(), f.size.x, f.size.y, 4, f.rgba.data(), f.size.x * 4);
    }
    return f;
  }
  bool logged(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
  }

  GameObject& mesh(World& w, const char* name, MeshKind kind, glm::vec3 pos, glm::vec3 scale, glm::vec4 colour) {
    GameObject& o = w.create_object(name);
    o.transform.local_position = pos;
    o.transform.local_scale = scale;
    auto& mr = o.add<MeshRenderer>();
    mr.mesh = kind;
    mr.colour = colour;
    return o;
  }
  Camera& camera(World& w, glm::vec3 pos, glm::vec3 euler) {
    GameObject& o = w.create_object("Main Camera");
    o.tag = Tags::main_camera;
    o.transform.local_position = pos;
    o.transform.set_local_euler(euler);
    return o.add<Camera>();
  }

  Log log_{false};
  std::vector<std::string> lines;
  int dumped_ = 0;
};

// ---------------------------------------------------------------- the game scene

TEST_F(RenderGl, GameSceneShowsSkyTrackAndPlayerWithinTheDrawBudget) {
  test_support::TempDir dir;
  test_support::GameRun game(dir.path() / "prefs.db", "levels");
  ASSERT_TRUE(game.started);
  game.frames(10);
  // The view of a run: the pre-run screen (offers, hints) goes, as the play control hides it.
  if (GameObject* screen = game.world().find_path("Canvas/ingame")) screen->set_active(false);
  Renderer r(game.world(), game.rt().log());
  GuiPass gui(game.world(), game.rt().log(), game.rt().content());  // the frame as the game draws it
  gui.install();
  ASSERT_TRUE(r.init());
  Frame f;
  for (int i = 0; i < 3; ++i) {
    game.frames(1);
    f = render(r);
  }
  const RenderStats st = r.stats();
  game.world().services().set<OverlayPass>(nullptr);  // the pass goes before the world
  game.world().services().set<GuiPass>(nullptr);
  EXPECT_LE(st.draw_calls, 40) << st.overlay_draw_calls << " of them the GUI's";
  EXPECT_GT(st.instances, 5);
  EXPECT_GT(st.shadow_casters, 0);

  const Camera* cam = Camera::main(game.world());
  ASSERT_NE(cam, nullptr);
  const glm::vec3 sky = glm::vec3(cam->background);
  for (int x : {0, phone.x / 2, phone.x - 1}) EXPECT_LT(distance(f.at({x, 0}), sky), 0.03f) << "top row, x " << x;

  GameObject* player = game.world().find("Player");
  ASSERT_NE(player, nullptr);
  const glm::vec3 at = player->transform.position();
  GameObject* track_object = game.world().find("Track");
  ASSERT_TRUE(track_object && track_object->get<MeshRenderer>());
  const glm::vec3 track = lit(r.settings, glm::vec3(track_object->get<MeshRenderer>()->colour), {0, 1, 0});
  // Open track below the player on the screen (between it and the camera), out of its shadow.
  for (float x : {-2.5f, 0.0f, 2.5f})
    EXPECT_LT(distance(f.at_world(*cam, at + glm::vec3(x, 0, -3)), track), 0.04f) << "track at x " << x;
  // Where the player stands something is drawn that is neither sky nor bare track.
  const glm::vec3 body = f.at_world(*cam, at + glm::vec3(0, 0.5f, 0));
  EXPECT_GT(distance(body, sky), 0.1f);
  EXPECT_GT(distance(body, track), 0.1f);

  // The first gate's label stands in front of its see-through panel: its glyphs stay white,
  // not tinted by the panel drawn behind them.
  GameObject* label = game.world().find_path("level_1/TrackObjects/gate_0/left/label");
  ASSERT_NE(label, nullptr);
  const glm::vec3 centre = cam->world_to_screen(label->transform.position(), glm::vec2(phone));
  float whitest = 0.0f;
  for (int dy = -40; dy <= 40; ++dy)
    for (int dx = -60; dx <= 60; ++dx) {
      const glm::vec3 c = f.at({int(centre.x) + dx, int(centre.y) + dy});
      whitest = std::max(whitest, std::min({c.r, c.g, c.b}));
    }
  EXPECT_GT(whitest, 0.93f) << "the gate's label is faded";
  EXPECT_FALSE(logged("GL error"));
}

// ---------------------------------------------------------------- small scenes

TEST_F(RenderGl, ShadowsFallAlongTheLightOntoTheGroundOnly) {
  World w(log_);
  // Straight down: the screen shows x in about -3.9..3.9 (left to right), z in -6.9..6.9 (up).
  Camera& cam = camera(w, {0, 12, 0}, {90, 0, 0});
  mesh(w, "ground", MeshKind::plane, {0, 0, 0}, {6, 1, 20}, {0.4f, 0.8f, 0.4f, 1});
  mesh(w, "floating box", MeshKind::box, {0, 2, 0}, {1, 1, 1}, {0.9f, 0.2f, 0.2f, 1});
  // Half over the ground's edge (x = 3): half its shadow has nothing to fall on.
  mesh(w, "edge box", MeshKind::box, {3.4f, 1.5f, -4}, {1, 1, 1}, {0.9f, 0.2f, 0.2f, 1});
  Renderer r(w, log_);
  ASSERT_TRUE(r.init());
  r.settings.light_direction = {0, -1, 1};  // travels towards +z: shadows land 1.5-2.5 units on
  const Frame f = render(r);

  const glm::vec3 ground = lit(r.settings, {0.4f, 0.8f, 0.4f}, {0, 1, 0});
  const glm::vec3 shaded = ground * (1.0f - r.settings.shadow_strength);
  EXPECT_LT(distance(f.at_world(cam, {0, 0, -2}), ground), 0.03f) << "open ground";
  EXPECT_LT(distance(f.at_world(cam, {0, 0, 2}), shaded), 0.03f) << "in the box's shadow, darkened once";
  EXPECT_LT(distance(f.at_world(cam, {1.5f, 0, 2}), ground), 0.03f) << "beside the shadow";
  EXPECT_LT(distance(f.at_world(cam, {0, 2.5f, 0}), lit(r.settings, {0.9f, 0.2f, 0.2f}, {0, 1, 0})), 0.03f)
      << "the box's top";
  EXPECT_LT(distance(f.at_world(cam, {2.95f, 0, -2.5f}), shaded), 0.04f) << "the edge box's shadow on the ground";
  const glm::vec3 off = f.at_world(cam, {3.7f, 0, -2.5f});
  EXPECT_GT(distance(off, shaded), 0.1f) << "no shadow beyond the ground";
  EXPECT_GT(distance(off, ground), 0.1f);

  r.settings.shadows = false;
  const Frame g = render(r);
  EXPECT_LT(distance(g.at_world(cam, {0, 0, 2}), ground), 0.03f);
}

TEST_F(RenderGl, SolidsShowTheirOutsideLitFromTheLight) {
  World w(log_);
  Camera& cam = camera(w, {0, 0, -5}, {0, 0, 0});
  mesh(w, "ball", MeshKind::sphere, {0, 0, 0}, {2, 2, 2}, {1, 1, 1, 1});
  mesh(w, "slab", MeshKind::box, {1.3f, 0, 0}, {1, 3, 0.2f}, {1, 1, 1, 1});
  Renderer r(w, log_);
  ASSERT_TRUE(r.init());
  // Light from the camera, no ambient: a front face facing it is white, a back face black.
  r.settings.light_direction = {0, 0, 1};
  r.settings.ambient = glm::vec3(0.0f);
  r.settings.light_colour = glm::vec3(1.0f);
  const Frame f = render(r);
  EXPECT_GT(f.at_world(cam, {0, 0, -1}).r, 0.95f) << "sphere centre";
  const float rim = f.at_world(cam, {0.8f, 0, -0.6f}).r;  // normal 53 degrees off the light
  EXPECT_NEAR(rim, 0.6f, 0.08f);
  EXPECT_GT(f.at_world(cam, {1.5f, 1.2f, -0.1f}).r, 0.95f) << "box face towards the camera";
  EXPECT_LT(f.at_world(cam, {-1.5f, 1.2f, -0.1f}).r, 0.8f) << "the box is on the right, where world_to_screen puts it";
}

TEST_F(RenderGl, ManyColoursShareOneInstancedDrawAndBlendedOnesMix) {
  World w(log_);
  Camera& cam = camera(w, {0, 20, 0}, {90, 0, 0});
  mesh(w, "ground", MeshKind::plane, {0, 0, 0}, {40, 1, 40}, {0.2f, 0.2f, 0.9f, 1});
  for (int i = 0; i < 60; ++i)
    mesh(w, "block", MeshKind::box, {float(i % 10) - 5.0f, 0.5f, float(i / 10) + 3.0f}, {0.5f, 1, 0.5f},
         {float(i) / 60.0f, 0.5f, 0.2f, 1});
  mesh(w, "glass", MeshKind::plane, {-4, 1, -4}, {3, 1, 3}, {1, 0, 0, 0.5f});
  mesh(w, "behind the camera", MeshKind::box, {0, 40, 0}, {1, 1, 1}, {1, 1, 1, 1});
  Renderer r(w, log_);
  ASSERT_TRUE(r.init());
  r.settings.shadows = false;
  r.settings.ambient = glm::vec3(1.0f);
  r.settings.light_colour = glm::vec3(0.0f);
  const Frame f = render(r);
  const RenderStats st = r.stats();
  EXPECT_EQ(st.instances, 62) << "the box above the camera is left out";
  EXPECT_EQ(st.batches, 3);     // opaque planes, opaque boxes, blended planes
  EXPECT_EQ(st.draw_calls, 4);  // and the sky
  EXPECT_LT(distance(f.at_world(cam, {-4, 1, -4}), glm::vec3(0.6f, 0.1f, 0.45f)), 0.03f) << "half red over blue";
  EXPECT_LT(distance(f.at_world(cam, {4, 0, -4}), glm::vec3(0.2f, 0.2f, 0.9f)), 0.03f);
}

TEST_F(RenderGl, TexturesMapUprightOntoPlanesAndBadPicturesDrawPlain) {
  test_support::TempDir dir;
  // 2 x 2: red, green on the top row; blue, white below.
  const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  ASSERT_TRUE(stbi_write_png((dir.path() / "quad.png").c_str(), 2, 2, 4, px, 8));
  Pictures pictures(std::make_shared<FolderSource>(dir.path()), log_);
  World w(log_);
  w.services().set<Pictures>(&pictures);
  Camera& cam = camera(w, {0, 10, 0}, {90, 0, 0});
  auto& tile = *mesh(w, "tile", MeshKind::plane, {0, 0, 0}, {4, 1, 4}, {1, 1, 1, 1}).get<MeshRenderer>();
  tile.set_material({.name = "tile", .colour = {1, 1, 1, 1}, .texture = {"quad.png"}});
  auto& broken = *mesh(w, "broken", MeshKind::plane, {0, 0, -4}, {2, 1, 2}, {1, 1, 1, 1}).get<MeshRenderer>();
  broken.set_material({.name = "broken", .colour = {0.5f, 0.5f, 0.5f, 1}, .texture = {"missing.png"}});
  Renderer r(w, log_);
  ASSERT_TRUE(r.init());
  r.settings.ambient = glm::vec3(1.0f);
  r.settings.light_colour = glm::vec3(0.0f);
  const Frame f = render(r);
  // The picture's top row lies forward (+z), its left column at -x; near the texel centres.
  struct Case {
    glm::vec3 world, colour;
  };
  const Case cases[] = {{{-1, 0, 1}, {1, 0, 0}}, {{1, 0, 1}, {0, 1, 0}}, {{-1, 0, -1}, {0, 0, 1}},
                        {{1, 0, -1}, {1, 1, 1}}, {{0, 0, -4}, {0.5f, 0.5f, 0.5f}}};
  for (const Case& c : cases)
    EXPECT_LT(distance(f.at_world(cam, c.world), c.colour), 0.1f) << c.world.x << ", " << c.world.z;
  EXPECT_TRUE(logged("missing.png"));
}

TEST_F(RenderGl, ParticlesBurstForTheEffectsPlayTheSameWayEachTime) {
  World w(log_);
  Camera& cam = camera(w, {0, 3, -8}, {15, 0, 0});
  GameObject& burst = w.create_object("burst");
  burst.transform.local_position = {0, 1, 0};
  auto& fx = burst.add<ParticleEffect>();
  fx.duration = 1.0f;
  Renderer r(w, log_);
  ASSERT_TRUE(r.init());
  const Frame before = render(r);
  EXPECT_EQ(r.stats().particles, 0);

  fx.play();
  for (int i = 0; i < 12; ++i) w.step(dt);
  const Frame during = render(r);
  EXPECT_EQ(r.stats().particles, r.settings.particles_per_effect);
  EXPECT_EQ(r.stats().draw_calls, 2);  // sky and one instanced draw
  const Frame again = render(r);
  EXPECT_EQ(during.rgba, again.rgba) << "the same time draws the same burst";
  int changed = 0;
  for (std::size_t i = 0; i < during.rgba.size(); i += 4)
    if (during.rgba[i] != before.rgba[i] || during.rgba[i + 1] != before.rgba[i + 1]) ++changed;
  EXPECT_GT(changed, 50) << "particles show around " << cam.world_to_screen({0, 1, 0}, glm::vec2(phone)).x;

  for (int i = 0; i < 60; ++i) w.step(dt);
  render(r);
  EXPECT_EQ(r.stats().particles, 0) << "the play is over";
}

TEST_F(RenderGl, WithoutACameraOnlyTheBackgroundIsDrawn) {
  World w(log_);
  mesh(w, "ground", MeshKind::plane, {0, 0, 0}, {20, 1, 20}, {0.4f, 0.8f, 0.4f, 1});
  Renderer r(w, log_);
  std::vector<std::uint8_t> rgba;
  glm::ivec2 size;
  EXPECT_FALSE(r.read_pixels(rgba, size)) << "nothing drawn yet";
  ASSERT_TRUE(r.init());
  EXPECT_FALSE(r.read_pixels(rgba, size));
  const Frame f = render(r, {64, 32});
  render(r, {64, 32});
  EXPECT_EQ(r.stats().draw_calls, 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("no main camera") != l.npos; }), 1);
  EXPECT_LT(distance(f.at({32, 0}), default_background), 0.03f);
  EXPECT_GT(f.at({32, 31}).r, f.at({32, 0}).r) << "the sky lightens towards the bottom";
}

}  // namespace
}  // namespace eng
