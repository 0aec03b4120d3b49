/*
 * Builds each frame's instance data on the CPU and passes it to the GL backend. draw() empties the
 * lists of the last frame, finds the main camera and lets collect() fill Scratch with culled mesh
 * instances and, through add_particles(), particle cubes. Scratch lives as long as the renderer,
 * so its batches and buffers carry over between frames while their contents do not. init() must
 * succeed first, since draw() and read_pixels() do nothing until ready_ is set.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gui/picture.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/meshes.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_list.h"
#include "engine/render/render_pass.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

// Planes of the view volume (inward normals, xyz) and their offsets (w), from view x projection.
using Frustum = std::array<glm::vec4, 6>;

// GLM matrices are indexed [column][row], so r0 to r3 gather the rows. A point is inside when -w
// <= x, y, z <= w in clip space, which makes each plane the sum or difference of the w row and
// another row.
Frustum frustum_of(const glm::mat4& vp) {
  const glm::vec4 r0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
  const glm::vec4 r1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
  const glm::vec4 r2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
  const glm::vec4 r3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
  Frustum f{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  // Unit normals turn the plane test into a distance in world units, which sphere_visible()
  // compares with a radius. The lower bound prevents a division by zero.
  for (auto& p : f) p /= std::max(glm::length(glm::vec3(p)), 1e-20f);
  return f;
}

// Rejects a sphere only when it lies wholly behind one plane: at distance -2, radius 3 stays and
// radius 1 goes. A sphere outside near a corner may still pass, which costs a draw but loses
// nothing visible.
bool sphere_visible(const Frustum& f, const glm::vec3& centre, float radius) {
  for (const auto& p : f)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

float largest_axis(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// A fixed integer hash (deterministic on every platform), to spread particles.
std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is
// 16777215/16777216 and never rounds up to 1.
float unit(std::uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }  // [0, 1)

constexpr float gravity = 9.81f;  // particles fall, world units / s²

}  // namespace

struct Renderer::Scratch {
  std::vector<DrawBatch> batches;  // never shrinks: the GL side keys its buffers by slot
  std::vector<std::pair<float, std::uint32_t>> blend_order;  // (eye z, instance) of one batch
  std::vector<DrawInstance> sorted;
  std::vector<DrawInstance> particles;

  // The returned reference lasts only until the next call that adds a batch, because push_back may
  // move the vector. Use it at once, as collect() does.
  DrawBatch& batch(MeshKind mesh, const Picture* texture, bool blended) {
    for (auto& b : batches)
      if (b.mesh == mesh && b.texture == texture && b.blended == blended) return b;
    // New kinds of batch come with new content (a level's first frame), not in steady frames.
    batches.push_back({.mesh = mesh, .texture = texture, .blended = blended, .instances = {}});
    return batches.back();
  }
};

Renderer::Renderer(World& world, Log& log)
    : world_(world), log_(log), gl_(std::make_unique<GlBackend>(log)), scratch_(std::make_unique<Scratch>()) {}
Renderer::~Renderer() = default;

bool Renderer::init() {
  ready_ = gl_->init();
  return ready_;
}

bool Renderer::ready() const { return ready_; }

void Renderer::collect(const glm::mat4& view, const glm::mat4& view_projection) {
  const Frustum frustum = frustum_of(view_projection);
  const double now = world_.time().time;

  // The live renderers and effects in hierarchy order, as a walk of the tree would meet them.
  for (const RenderList::Drawable& d : RenderList::of(world_).drawables(world_)) {
    if (const MeshRenderer* mr = d.mesh) {
      const Material* mat = mr->material();
      glm::vec4 colour = mr->colour;
      if (mat) colour *= mat->colour;
      colour.a *= mr->fade;
      // Fully transparent instances leave before the matrix and culling work.
      if (colour.a <= 0.0f) continue;
      const glm::mat4 model = mr->transform().world_matrix();
      // The sphere is centred on the model's origin, so bounding_radius has to be measured from
      // the mesh's origin; the largest axis scale keeps it large enough under uneven scaling.
      const float radius = builtin_mesh(mr->mesh).bounding_radius * largest_axis(model);
      if (!sphere_visible(frustum, glm::vec3(model[3]), radius)) continue;
      const Picture* texture = mr->texture();
      if (texture && !texture->ok()) texture = nullptr;
      // Only the combined colour decides blending, not the texture's own alpha: tint 1 x material
      // 0.5 x fade 1 gives 0.5, a blended batch.
      scratch_->batch(mr->mesh, texture, colour.a < 1.0f).instances.push_back({model, colour});
    } else if (d.effect->is_playing()) {
      add_particles(*d.effect, d.effect->object(), now);
    }
  }

  // Blended instances far to near along the view direction.
  Scratch& sc = *scratch_;
  // Sorting works within one batch; the batches themselves keep their slot order.
  for (DrawBatch& b : sc.batches) {
    if (!b.blended || b.instances.size() < 2) continue;
    auto& order = sc.blend_order;
    order.clear();
    for (std::uint32_t k = 0; k < b.instances.size(); ++k)
      order.push_back({(view * b.instances[k].model[3]).z, k});  // eye z: more negative is farther
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b2) { return a.first < b2.first; });
    sc.sorted.clear();
    for (const auto& [z, k] : order) sc.sorted.push_back(b.instances[k]);
    // Swapping keeps both buffers' capacity, so later frames can reuse them.
    b.instances.swap(sc.sorted);
  }
}

// Keeps no state per particle: each position follows from the effect's age and a hash, so any
// frame can be computed on its own.
void Renderer::add_particles(const ParticleEffect& fx, const GameObject& o, double now) {
  const float length = fx.play_length();
  if (length <= 0.0f || settings.particles_per_effect <= 0) return;
  double t = now - fx.started_at();
  if (fx.looping) t = std::fmod(t, double(length));
  const float age = float(std::max(t, 0.0));
  // A play that does not loop stays at 1 after its end, which makes the size 0 and returns below.
  const float progress = std::clamp(age / length, 0.0f, 1.0f);
  const glm::vec3 origin = o.transform.position();
  // The same effect play always bursts the same way; the next play of it differs.
  const std::uint32_t seed = mix(o.id().index * 0x9e3779b9u ^ mix(o.id().generation + 0x51ed27u * std::uint32_t(fx.play_count())));
  const float size = settings.particle_size * (1.0f - progress);
  if (size <= 0.0f) return;
  for (int i = 0; i < settings.particles_per_effect; ++i) {
    // One hash per particle; XOR with a different small constant before mixing again gives each
    // property its own value.
    const std::uint32_t h = mix(seed + std::uint32_t(i) * 0x632be5abu);
    const float around = glm::two_pi<float>() * unit(h);
    // Elevation runs from 25 to 80 degrees, and speed below from 0.6 to 1.4 times the setting.
    const float up = glm::radians(25.0f + 55.0f * unit(mix(h ^ 0x1u)));
    const float speed = settings.particle_speed * (0.6f + 0.8f * unit(mix(h ^ 0x2u)));
    const glm::vec3 dir(std::cos(up) * std::cos(around), std::sin(up), std::cos(up) * std::sin(around));
    glm::vec3 p = origin + dir * speed * age;
    p.y -= 0.5f * gravity * age * age;
    // Holds the cube's centre half an edge above the ground, so a landed particle slides on
    // instead of sinking.
    p.y = std::max(p.y, settings.ground_height + 0.5f * size);
    // The fixed y of 0.5 means the vector is never zero, so normalize is always defined.
    const glm::vec3 axis = glm::normalize(glm::vec3(unit(mix(h ^ 0x3u)) - 0.5f, 0.5f, unit(mix(h ^ 0x4u)) - 0.5f));
    glm::mat4 model = glm::translate(glm::mat4(1.0f), p);
    model = glm::rotate(model, 7.0f * age + glm::two_pi<float>() * unit(mix(h ^ 0x5u)), axis);
    model = glm::scale(model, glm::vec3(size));
    glm::vec4 colour = fx.colour;
    colour.a *= 1.0f - progress * progress;
    scratch_->particles.push_back({model, colour});
  }
}

void Renderer::draw(glm::ivec2 drawable_px) {
  if (!ready_) return;
  Scratch& sc = *scratch_;
  // Cleared before the camera test, so a frame without a camera cannot show the previous frame's
  // instances.
  for (auto& b : sc.batches) b.instances.clear();
  sc.particles.clear();

  FrameInput f;
  f.px = drawable_px;
  f.settings = &settings;
  f.overlay = world_.services().get<OverlayPass>();
  glm::vec3 background(0.19f, 0.30f, 0.47f);
  if (const Camera* cam = Camera::main(world_); cam && drawable_px.x > 0 && drawable_px.y > 0) {
    f.has_camera = true;
    f.view = cam->view_matrix();
    f.projection = cam->projection_matrix(float(drawable_px.x) / float(drawable_px.y));
    background = glm::vec3(cam->background);
    collect(f.view, f.projection * f.view);
    // Rearms the warning, so losing the camera again later is logged again.
    camera_missing_logged_ = false;
  } else if (!camera_missing_logged_) {
    camera_missing_logged_ = true;
    log_.warn("renderer: the scene has no main camera (a live Camera on an object tagged \"MainCamera\"); "
              "drawing the background only");
  }
  f.sky_top = background;
  f.sky_bottom = glm::mix(background, glm::vec3(1.0f), std::clamp(settings.sky_horizon_whiten, 0.0f, 1.0f));
  f.batches = sc.batches;
  f.particles = sc.particles;

  gl_->draw(f, stats_);
  stats_.batches = 0;
  stats_.instances = 0;
  // Batches stay in the list when nothing uses them, so only those with instances count.
  for (const auto& b : sc.batches)
    if (!b.instances.empty()) {
      ++stats_.batches;
      stats_.instances += int(b.instances.size());
    }
  stats_.particles = int(sc.particles.size());
}

bool Renderer::read_pixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
  return ready_ && gl_->read_pixels(rgba, size);
}

}  // namespace eng
