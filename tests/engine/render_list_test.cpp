// RenderList: the live renderers and effects in the order a walk of the active tree meets them,
// kept as components are enabled, disabled, created, destroyed and moved; the main camera found
// among the live cameras.
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

constexpr double dt = 1.0 / 60.0;

// What the renderer used to collect each frame: every live renderer and effect, walking the tree.
std::vector<const Component*> walked(const World& world) {
  std::vector<const Component*> out;
  world.walk_active([&](GameObject& o) {
    for (const auto& c : o.components())
      if (c->is_live() && (dynamic_cast<MeshRenderer*>(c.get()) || dynamic_cast<ParticleEffect*>(c.get())))
        out.push_back(c.get());
    return true;
  });
  return out;
}

std::vector<const Component*> listed(World& world) {
  std::vector<const Component*> out;
  for (const RenderList::Drawable& d : RenderList::of(world).drawables(world))
    out.push_back(d.mesh ? static_cast<const Component*>(d.mesh) : d.effect);
  return out;
}

// Seeded changes of every kind, each followed by a frame (a destroy lands at its end), some by a
// look at the list between changes: the list matches the walk at every look.
TEST(RenderList, FollowsTheTreeThroughEveryKindOfChange) {
  Log log{false};
  World world{log};
  Random pick(7);
  std::vector<ObjectId> ids;
  const auto any = [&]() -> GameObject* {
    return ids.empty() ? nullptr : world.resolve(ids[std::size_t(pick.range(0, int(ids.size())))]);
  };
  const auto make = [&](GameObject* parent) {
    GameObject& o = world.create_object("o", parent);
    switch (pick.range(0, 4)) {
      case 0: o.add<MeshRenderer>(); break;
      case 1: o.add<SkinnedMeshRenderer>(); break;
      case 2: o.add<ParticleEffect>(); break;
      default: break;  // a group node
    }
    if (pick.range(0, 3) == 0) o.add<MeshRenderer>().set_enabled(pick.range(0, 2) == 0);  // two on one object
    ids.push_back(o.id());
  };
  for (int i = 0; i < 30; ++i) make(i > 5 && pick.range(0, 2) == 0 ? any() : nullptr);
  int moves = 0, looks = 0;
  for (int round = 0; round < 600; ++round) {
    GameObject* o = any();
    switch (pick.range(0, 6)) {
      case 0:
        if (o && !o->components().empty()) {
          Component& c = *o->components()[std::size_t(pick.range(0, int(o->components().size())))];
          c.set_enabled(!c.enabled());
        }
        break;
      case 1:
        if (o) o->set_active(!o->active_self());
        break;
      case 2:
        if (world.object_count() < 120) make(o && pick.range(0, 3) > 0 ? o : nullptr);
        break;
      case 3:
        if (o) world.destroy(*o);
        break;
      case 4:
        if (GameObject* to = any(); o && to != o) {
          o->set_parent(pick.range(0, 4) == 0 ? nullptr : to);
          ++moves;
        }
        break;
      default: break;
    }
    if (pick.range(0, 2) == 0) {
      ASSERT_EQ(listed(world), walked(world)) << "round " << round;
      ++looks;
    }
    if (pick.range(0, 3) == 0) world.step(dt);
    if (world.object_count() < 10) make(nullptr);
  }
  world.step(dt);
  EXPECT_EQ(listed(world), walked(world));
  EXPECT_GT(moves, 30);
  EXPECT_GT(looks, 200);
}

// A destroy hook that enables a renderer again: the object still goes, and its renderer with it.
struct ReviveOnDestroy : Component {
  Component* target = nullptr;

 protected:
  void on_destroy() override { target->set_enabled(true); }
};

TEST(RenderList, ARendererEnabledByADestroyHookLeavesWithItsObject) {
  Log log{false};
  World world{log};
  GameObject& doomed = world.create_object("doomed");
  auto& hook = doomed.add<ReviveOnDestroy>();
  auto& mesh = doomed.add<MeshRenderer>();
  mesh.set_enabled(false);
  hook.target = &mesh;
  GameObject& kept = world.create_object("kept");
  kept.add<MeshRenderer>();
  ASSERT_EQ(listed(world), walked(world));  // ordered now: a join from here on is placed, not rebuilt
  world.destroy(doomed);
  world.step(dt);
  EXPECT_EQ(listed(world), std::vector<const Component*>{kept.get<MeshRenderer>()});
}

TEST(CameraMain, IsTheFirstInHierarchyOrderAndSeesTagsAsTheyChange) {
  Log log{false};
  World world{log};
  GameObject& first_root = world.create_object("rig");
  GameObject& second = world.create_object("second");
  second.tag = Tags::main_camera;
  auto& late = second.add<Camera>();
  EXPECT_EQ(Camera::main(world), &late);
  // Made later but earlier in the tree: it comes first.
  GameObject& early_obj = world.create_object("early", &first_root);
  early_obj.tag = Tags::main_camera;
  auto& early = early_obj.add<Camera>();
  EXPECT_EQ(Camera::main(world), &early);
  early_obj.tag = Tags::untagged;
  EXPECT_EQ(Camera::main(world), &late);
  early_obj.tag = Tags::main_camera;
  early_obj.set_parent(&second);  // now below the other camera's object
  EXPECT_EQ(Camera::main(world), &late);
  world.destroy(second);  // takes both
  world.step(dt);
  EXPECT_EQ(Camera::main(world), nullptr);
}

}  // namespace
}  // namespace eng
