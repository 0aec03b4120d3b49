/*
 * Drives the mesh renderers, the animator, the particle effect and the camera, mostly through a
 * running scene. The RenderRun tests load one authored scene into a runtime, advance it by fixed
 * steps and look at components, log lines and the dumped JSON. The camera tests need no runtime:
 * they build a bare world, or a lone Camera whose fields are read from JSON. Much of the checking
 * concerns derived state, such as the main material's texture, which has to follow each change of
 * its source.
 */
#include "engine/content/registry.h"
#include "engine/content/scene_dump.h"
#include "engine/core/world.h"
#include "engine/host/runtime.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_types.h"
#include "support/content_fixture.h"
#include "support/content_runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace {

using test_support::ContentDir;
using test_support::Files;

constexpr double dt = 1.0 / 60.0;

// Tests depend on the order here: the dump is read by index, with Runner as object 0 and Gate as
// object 1. Frame gives no colour or texture so that the defaults can be seen, and Free has an
// Animator without a state list.
const char* const scene = R"({"objects": [
  {"name": "Runner", "components": [
    {"type": "Animator", "fields": {"states": ["idle", "run", "dance"]}},
    {"type": "SkinnedMeshRenderer", "fields": {"mesh": "capsule",
      "materials": [{"name": "Skin", "colour": [1, 0.5, 0.25, 1]}]}}]},
  {"name": "Gate", "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "plane", "colour": [0, 0, 1, 0.5], "materials": [
      {"name": "Glass", "colour": [1, 1, 1, 0.4], "texture": {"asset": "resources/glass.png"}},
      {"name": "Frame"}]}}]},
  {"name": "Burst", "components": [{"type": "ParticleEffect", "fields": {"duration": 0.5}}]},
  {"name": "Free", "components": [{"type": "Animator"}]}
]})";

class RenderRun : public testing::Test {
 protected:
  void SetUp() override {
    // The picture holds just the text png: these tests need it to be found by path, not to be an
    // image.
    content_.write(Files{{"project.json", R"({"scenes": ["main"]})"}, {"resources/glass.png", "png"},
                         {"scenes/main.json", scene}});
    rt_ = test_support::runtime_on(content_);
    rt_->log().add_sink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    // A fatal failure here keeps the test body from running, so the tests can use the world
    // without checking it.
    ASSERT_TRUE(rt_->ok() && rt_->start("main"));
  }
  template <class T>
  T& get(const char* name) {
    // Both the object and the component must exist, since neither pointer is checked.
    return *rt_->world().find(name)->get<T>();
  }
  void seconds(double s) {
    // Adding a half rounds to the nearest whole step, so a quotient just under a whole number does
    // not lose one: 0.45 s is 27 steps and 0.1 s is 6.
    for (int i = 0, n = int(s / dt + 0.5); i < n; ++i) rt_->step(dt);
  }

  ContentDir content_;
  std::unique_ptr<Runtime> rt_;
  std::vector<std::string> lines;
};

TEST_F(RenderRun, ScenesAuthorMeshesAndMaterialsAndTheDumpWritesThemBack) {
  MeshRenderer& gate = get<MeshRenderer>("Gate");
  EXPECT_EQ(gate.mesh, MeshKind::plane);
  ASSERT_EQ(gate.materials().size(), 2u);
  EXPECT_EQ(gate.material()->name, "Glass");
  EXPECT_FLOAT_EQ(gate.material()->colour.a, 0.4f);
  EXPECT_EQ(gate.material()->texture.path, "resources/glass.png");
  EXPECT_EQ(gate.materials()[1].colour, glm::vec4(1.0f));  // defaults to white, no texture
  EXPECT_FALSE(gate.materials()[1].texture);
  // The main material's picture was found as the scene loaded, before any frame is drawn.
  ASSERT_NE(gate.texture(), nullptr);
  EXPECT_EQ(gate.texture()->path(), "resources/glass.png");
  EXPECT_EQ(get<MeshRenderer>("Runner").texture(), nullptr) << "a material without a texture";

  // The skinned renderer is found as a mesh renderer too.
  EXPECT_EQ(get<MeshRenderer>("Runner").mesh, MeshKind::capsule);

  const Json dump = dump_world(rt_->world(), rt_->registry());
  const Json& fields = dump["objects"][1]["components"][0]["fields"];
  EXPECT_EQ(dump["objects"][1]["components"][0]["type"], "MeshRenderer");
  EXPECT_EQ(fields["mesh"], "plane");
  EXPECT_EQ(fields["materials"][0]["name"], "Glass");
  EXPECT_EQ(fields["materials"][0]["texture"], (Json{{"asset", "resources/glass.png"}}));
  // The skinned renderer must be written under its own type name, although it is also found as a
  // MeshRenderer, or reloading the dump would create the plain one.
  EXPECT_EQ(dump["objects"][0]["components"][1]["type"], "SkinnedMeshRenderer");
}

TEST_F(RenderRun, BadMeshOrMaterialIsALoadErrorNamingTheField) {
  struct Case {
    const char* fields;
    const char* named;
  };
  // The third colour has three numbers and lacks the alpha; the fourth case names a picture that
  // SetUp never wrote.
  const Case cases[] = {
      {R"({"mesh": "cone"})", "expected one of box, sphere, cylinder, capsule, plane"},
      {R"({"materials": [{"name": "A", "shine": 1}]})", "unknown field \"shine\""},
      {R"({"materials": [{"colour": [1, 1, 1]}]})", "array of 4 numbers"},
      {R"({"materials": [{"texture": {"asset": "resources/none.png"}}]})", "resources/none.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    content_.write(Files{{"scenes/bad.json", std::string(R"({"objects": [{"name": "M", "components": [
        {"type": "MeshRenderer", "fields": )") + c.fields + "}]}]}"}});
    const auto errors = rt_->content().check_scene("bad");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
  }
}

TEST_F(RenderRun, SetMaterialReplacesTheFirstOnThisRendererOnly) {
  MeshRenderer& gate = get<MeshRenderer>("Gate");
  MeshRenderer& runner = get<MeshRenderer>("Runner");
  const Material red{.name = "red", .colour = {1, 0, 0, 1}};
  gate.set_material(red);
  EXPECT_EQ(*gate.material(), red);
  EXPECT_EQ(gate.materials()[1].name, "Frame");
  EXPECT_EQ(runner.material()->name, "Skin");
  EXPECT_EQ(gate.texture(), nullptr) << "the glass picture went with the material";

  // A renderer without materials returns null for its main one, and setting it then adds a first
  // entry instead of replacing one.
  MeshRenderer& bare = rt_->world().create_object("Bare").add<MeshRenderer>();
  EXPECT_EQ(bare.material(), nullptr);
  bare.set_material(red);
  ASSERT_EQ(bare.materials().size(), 1u);
  EXPECT_EQ(bare.material()->name, "red");
}

// Each way of setting materials finds the main one's picture then: the setters, and the field as
// the loader and an instance's override write it.
TEST_F(RenderRun, EveryWayOfSettingMaterialsFindsTheMainPicture) {
  const Material glass{.name = "Glass", .texture = {"resources/glass.png"}};
  MeshRenderer& runner = get<MeshRenderer>("Runner");
  runner.set_material(glass);
  ASSERT_NE(runner.texture(), nullptr);
  EXPECT_EQ(runner.texture()->path(), "resources/glass.png");
  runner.set_materials({{.name = "plain"}, glass});
  EXPECT_EQ(runner.texture(), nullptr) << "only the main material is drawn";
  runner.set_materials({glass});
  EXPECT_NE(runner.texture(), nullptr);

  const TypeInfo* t = rt_->registry().find("MeshRenderer");
  ASSERT_NE(t, nullptr);
  MeshRenderer& gate = get<MeshRenderer>("Gate");
  ReadContext ctx = rt_->content().read_context();
  ASSERT_TRUE(t->field("materials")->read(&gate, Json::parse(R"([{"name": "plain"}])"), ctx));
  EXPECT_EQ(gate.texture(), nullptr);
  ASSERT_TRUE(t->field("materials")->read(&gate, Json::parse(R"([{"texture": {"asset": "resources/glass.png"}}])"), ctx));
  EXPECT_NE(gate.texture(), nullptr);
  // A colour must be an array, so the read fails; the list keeps the one entry from the read
  // before.
  EXPECT_FALSE(t->field("materials")->read(&gate, Json::parse(R"([{"colour": 1}])"), ctx));
  EXPECT_NE(gate.texture(), nullptr) << "a refused value leaves the materials and their picture";
  EXPECT_EQ(gate.materials().size(), 1u);
}

TEST_F(RenderRun, AnimatorPlaysKnownStatesAndRecordsThem) {
  Animator& a = get<Animator>("Runner");
  EXPECT_EQ(a.current_state(), "idle");
  EXPECT_TRUE(a.played().empty());
  // Two steps first, so that the recorded frame is 2 and cannot be mistaken for a zero default.
  seconds(2 * dt);
  a.play("run");
  a.play("run");  // starts it again: a play of its own
  a.play("dance");
  EXPECT_EQ(a.current_state(), "dance");
  ASSERT_EQ(a.played().size(), 3u);
  EXPECT_EQ(a.played()[0].state, "run");
  EXPECT_EQ(a.played()[0].frame, 2u);

  // An unknown name leaves the current state alone, adds no play to the record and is reported in
  // the log.
  a.play("die");
  EXPECT_EQ(a.current_state(), "dance");
  EXPECT_EQ(a.played().size(), 3u);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Animator on \"Runner\": no state \"die\"");

  // Without a state list any name plays.
  Animator& free = get<Animator>("Free");
  free.play("die");
  EXPECT_EQ(free.current_state(), "die");
}

TEST_F(RenderRun, ParticleEffectPlaysForItsDurationInGameTime) {
  ParticleEffect& p = get<ParticleEffect>("Burst");
  EXPECT_FALSE(p.is_playing());
  p.play();
  // 27 steps reach 0.45 s of the 0.5 s duration. The 60 steps at time scale 0 add nothing, and 6
  // more make 0.55 s, past the end.
  seconds(0.45);
  EXPECT_TRUE(p.is_playing());
  rt_->world().time().time_scale = 0.0f;  // game time stands still, and the effect with it
  seconds(1.0);
  EXPECT_TRUE(p.is_playing());
  rt_->world().time().time_scale = 1.0f;
  seconds(0.1);
  EXPECT_FALSE(p.is_playing());

  p.play(2.0f);  // this play only
  seconds(1.0);
  EXPECT_TRUE(p.is_playing());
  p.stop();
  EXPECT_FALSE(p.is_playing());
  p.play();
  // 36 steps are past 0.5 s but well short of 2 s, so the effect would still be playing had the
  // earlier duration stuck.
  seconds(0.6);
  EXPECT_FALSE(p.is_playing());  // back to its own duration

  p.looping = true;
  p.play();
  seconds(3.0);
  EXPECT_TRUE(p.is_playing());
  p.object().set_active(false);
  p.object().set_active(true);
  EXPECT_FALSE(p.is_playing());  // hiding stopped it
  // Counts the calls to play() alone: the plain one, the one with 2 seconds, the plain one again
  // and the looping one. Stopping, hiding and repeating add nothing.
  EXPECT_EQ(p.play_count(), 4);
}

// ---------------------------------------------------------------- camera

struct CameraTest : ::testing::Test {
  Log log{false};
  World world{log};
};

TEST_F(CameraTest, RaysPassThroughTheScreenCentreAndCorners) {
  GameObject& o = world.create_object("Cam");
  o.transform.local_position = {0, 5, -10};
  o.transform.set_local_euler({30, 0, 0});  // pitched down
  auto& cam = o.add<Camera>();
  cam.field_of_view = 90;
  const glm::vec2 screen(800, 400);

  const Ray centre = cam.screen_point_to_ray({400, 200}, screen);
  EXPECT_NEAR(glm::distance(centre.direction, o.transform.forward()), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(centre.origin, o.transform.position() + o.transform.forward() * 0.3f), 0.0f, 1e-5f);

  // Top-left pixel: tan 45 = 1, aspect 2 -> (-2, 1, 1) in the camera's axes.
  const Ray corner = cam.screen_point_to_ray({0, 0}, screen);
  const glm::vec3 expected = glm::normalize(o.transform.rotation() * glm::vec3(-2, 1, 1));
  EXPECT_NEAR(glm::distance(corner.direction, expected), 0.0f, 1e-5f);

  // Goes back from a point on the corner ray to the pixel it came from, so the two conversions
  // must agree. The result is in pixels, hence the wider tolerance.
  const glm::vec3 p = corner.point_at(7.0f);
  const glm::vec3 s = cam.world_to_screen(p, screen);
  EXPECT_NEAR(s.x, 0.0f, 1e-2f);
  EXPECT_NEAR(s.y, 0.0f, 1e-2f);
  EXPECT_GT(s.z, 0.0f);
  // Pitched down 30 degrees, forward is about (0, -0.5, 0.87). The point lies 10 units back along
  // z, so its distance along forward is about -8.7, and the sign of z tells it from a point in
  // view.
  const glm::vec3 b = cam.world_to_screen({0, 5, -20}, screen);
  EXPECT_LT(b.z, 0.0f) << "behind the camera";

  // The renderer's matrices agree: the centre ray's points land in the middle of clip space.
  const glm::vec4 clip = cam.projection_matrix(2.0f) * cam.view_matrix() * glm::vec4(centre.point_at(5.0f), 1.0f);
  EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f);
  EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-5f);
  EXPECT_GT(clip.w, 0.0f);
}

TEST_F(CameraTest, MainIsTheFirstLiveCameraTaggedMainCamera) {
  GameObject& untagged = world.create_object("Untagged");
  untagged.add<Camera>();
  GameObject& off = world.create_object("Off");
  off.tag = Tags::main_camera;
  off.add<Camera>().set_enabled(false);
  // One camera lacks the tag and the other is disabled, so there is no main camera and the result
  // is null.
  EXPECT_EQ(Camera::main(world), nullptr);
  GameObject& on = world.create_object("On");
  on.tag = Tags::main_camera;
  on.add<Camera>();
  EXPECT_EQ(Camera::main(world), on.get<Camera>());
  off.get<Camera>()->set_enabled(true);
  // Off was created before On, so it takes over once enabled; deactivating its object hands the
  // role back.
  EXPECT_EQ(Camera::main(world), off.get<Camera>());
  off.set_active(false);
  EXPECT_EQ(Camera::main(world), on.get<Camera>());
}

TEST(CameraTypes, AuthoredFieldsReachTheCamera) {
  Log log{false};
  Registry reg{log};
  register_render_types(reg);
  ReadContext ctx{reg, {}, {}, {}};
  std::vector<std::string> errors;
  Camera cam;
  reg.read_fields(cam, *reg.find("Camera"), Json::parse(R"({"field_of_view": 50, "near_clip": 0.1, "far_clip": 300})"),
                  ctx, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_FLOAT_EQ(cam.field_of_view, 50.0f);
}

}  // namespace
}  // namespace eng
