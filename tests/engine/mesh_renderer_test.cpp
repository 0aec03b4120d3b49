#include "engine/content/scene_dump.h"
#include "engine/host/runtime.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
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
    content_.write(Files{{"project.json", R"({"scenes": ["main"]})"}, {"resources/glass.png", "png"},
                         {"scenes/main.json", scene}});
    rt_ = test_support::runtime_on(content_);
    rt_->log().add_sink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    ASSERT_TRUE(rt_->ok() && rt_->start("main"));
  }
  template <class T>
  T& get(const char* name) {
    return *rt_->world().find(name)->get<T>();
  }
  void seconds(double s) {
    for (int i = 0, n = int(s / dt + 0.5); i < n; ++i) rt_->step(dt);
  }

  ContentDir content_;
  std::unique_ptr<Runtime> rt_;
  std::vector<std::string> lines;
};

TEST_F(RenderRun, ScenesAuthorMeshesAndMaterialsAndTheDumpWritesThemBack) {
  MeshRenderer& gate = get<MeshRenderer>("Gate");
  EXPECT_EQ(gate.mesh, MeshKind::plane);
  ASSERT_EQ(gate.materials.size(), 2u);
  EXPECT_EQ(gate.material()->name, "Glass");
  EXPECT_FLOAT_EQ(gate.material()->colour.a, 0.4f);
  EXPECT_EQ(gate.material()->texture.path, "resources/glass.png");
  EXPECT_EQ(gate.materials[1].colour, glm::vec4(1.0f));  // defaults to white, no texture
  EXPECT_FALSE(gate.materials[1].texture);

  // The skinned renderer is found as a mesh renderer too.
  EXPECT_EQ(get<MeshRenderer>("Runner").mesh, MeshKind::capsule);

  const Json dump = dump_world(rt_->world(), rt_->registry());
  const Json& fields = dump["objects"][1]["components"][0]["fields"];
  EXPECT_EQ(dump["objects"][1]["components"][0]["type"], "MeshRenderer");
  EXPECT_EQ(fields["mesh"], "plane");
  EXPECT_EQ(fields["materials"][0]["name"], "Glass");
  EXPECT_EQ(fields["materials"][0]["texture"], (Json{{"asset", "resources/glass.png"}}));
  EXPECT_EQ(dump["objects"][0]["components"][1]["type"], "SkinnedMeshRenderer");
}

TEST_F(RenderRun, BadMeshOrMaterialIsALoadErrorNamingTheField) {
  struct Case {
    const char* fields;
    const char* named;
  };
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
  EXPECT_EQ(gate.materials[1].name, "Frame");
  EXPECT_EQ(runner.material()->name, "Skin");

  MeshRenderer& bare = rt_->world().create_object("Bare").add<MeshRenderer>();
  EXPECT_EQ(bare.material(), nullptr);
  bare.set_material(red);
  ASSERT_EQ(bare.materials.size(), 1u);
  EXPECT_EQ(bare.material()->name, "red");
}

TEST_F(RenderRun, AnimatorPlaysKnownStatesAndRecordsThem) {
  Animator& a = get<Animator>("Runner");
  EXPECT_EQ(a.current_state(), "idle");
  EXPECT_TRUE(a.played().empty());
  seconds(2 * dt);
  a.play("run");
  a.play("run");  // starts it again: a play of its own
  a.play("dance");
  EXPECT_EQ(a.current_state(), "dance");
  ASSERT_EQ(a.played().size(), 3u);
  EXPECT_EQ(a.played()[0].state, "run");
  EXPECT_EQ(a.played()[0].frame, 2u);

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
  seconds(0.6);
  EXPECT_FALSE(p.is_playing());  // back to its own duration

  p.looping = true;
  p.play();
  seconds(3.0);
  EXPECT_TRUE(p.is_playing());
  p.object().set_active(false);
  p.object().set_active(true);
  EXPECT_FALSE(p.is_playing());  // hiding stopped it
  EXPECT_EQ(p.play_count(), 4);
}

}  // namespace
}  // namespace eng
