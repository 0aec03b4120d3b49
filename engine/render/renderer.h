// Renderer: draws a World's scene with GL through the scene's main camera (Camera::main).
// Each frame it collects every live MeshRenderer (and SkinnedMeshRenderer), as the world's
// RenderList holds them in hierarchy order, into instance
// batches keyed by (mesh kind, texture, opaque or blended) — the colour (renderer tint times
// material colour) travels per instance — and draws each batch with one instanced call: a sky
// gradient, the opaque batches lit by one directional light plus ambient, planar ground shadows
// of every caster on the ground planes, the blended batches (far to near), the particles of
// playing ParticleEffects, the world labels of the OverlayPass, then the screen overlay.
// The frame is drawn into an off-screen buffer and copied to the window's, so read_pixels()
// returns the last frame at any time (screenshots).
// Depends on: World (objects, Services: OverlayPass), the pictures MeshRenderers found for their
// textures, Camera (engine/physics), a current GL 3.3 core or GLES 3.0 context (the host makes
// it current before init()).
// Traps: main thread only, with the context current for every call but stats(). Nothing in
// the headless path creates one. Steady frames allocate nothing (buffers grow, then are reused).
// Built-in mesh sizes (as the content authors them): box 1 x 1 x 1 centred; sphere diameter 1;
// cylinder and capsule height 2, radius 0.5, along Y, centred; plane 1 x 1 in XZ facing +Y.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class GameObject;
class GlBackend;
class Log;
class ParticleEffect;
class World;

/// Counts of the last frame drawn.
struct RenderStats {
  int draw_calls = 0;           ///< GL draw calls, the overlay pass's included
  int overlay_draw_calls = 0;   ///< of which the OverlayPass issued
  int batches = 0;              ///< instance batches of meshes (opaque and blended)
  int instances = 0;            ///< mesh instances drawn (shadows and particles not counted)
  int particles = 0;            ///< particle instances drawn
  std::int64_t triangles = 0;   ///< every triangle submitted, shadows and particles included
  int shadow_casters = 0;       ///< mesh instances that cast a ground shadow
};

/// Look of the scene; change freely between frames.
struct RenderSettings {
  glm::vec3 light_direction{-0.35f, -1.0f, 0.45f};  ///< world direction the light travels
  glm::vec3 light_colour{0.55f, 0.53f, 0.50f};      ///< RGB 0-1
  glm::vec3 ambient{0.56f, 0.58f, 0.62f};           ///< RGB 0-1, added to every surface
  /// The sky runs from the camera's background at the top to this mix of it and white at the
  /// bottom (0 = a flat background colour).
  float sky_horizon_whiten = 0.55f;
  bool shadows = true;
  float ground_height = 0.0f;     ///< world y the shadows fall on (drawn on plane meshes only)
  float shadow_strength = 0.35f;  ///< 0-1, how much a shadow darkens the ground
  int particles_per_effect = 14;  ///< cubes one playing ParticleEffect bursts into
  float particle_speed = 4.0f;    ///< world units per second at the burst
  float particle_size = 0.22f;    ///< edge of a particle cube at the burst, world units
};

class Renderer {
 public:
  Renderer(World& world, Log& log);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// With the GL context current: compiles the shaders, builds the meshes. False (and one log
  /// line naming the reason) when the context lacks what the renderer needs; draw() then does
  /// nothing.
  [[nodiscard]] bool init();
  [[nodiscard]] bool ready() const;

  /// Draws one frame into a `drawable_px` frame buffer and copies it to the bound window's.
  /// Without a main camera only the background is drawn (logged once).
  void draw(glm::ivec2 drawable_px);

  RenderStats stats() const { return stats_; }

  /// The last frame's pixels, RGBA 8 bits a channel, the top row first. False before the
  /// first frame.
  [[nodiscard]] bool read_pixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;

  RenderSettings settings;

 private:
  struct Scratch;  // the frame's batches and particles, reused from frame to frame

  void collect(const glm::mat4& view, const glm::mat4& view_projection);
  void add_particles(const ParticleEffect& fx, const GameObject& o, double now);

  World& world_;
  Log& log_;
  std::unique_ptr<GlBackend> gl_;
  std::unique_ptr<Scratch> scratch_;
  RenderStats stats_{};
  bool ready_ = false;
  bool camera_missing_logged_ = false;
};

}  // namespace eng
