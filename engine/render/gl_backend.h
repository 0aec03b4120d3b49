// GlBackend: the GL half of the Renderer. It owns every GL object (shaders, mesh buffers, the
// off-screen frame buffer, instance buffers, textures) and draws one prepared FrameInput.
// Internal to engine/render: only the Renderer uses it. GL-free header; GL lives in
// gl_backend.cpp, which alone includes epoxy.
// Traps: every call needs the context current. Instance buffers are keyed by the batch's slot
// in FrameInput::batches, which the Renderer keeps stable (batches are never removed).
#pragma once

#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace eng {

class Log;
class OverlayPass;
class Picture;

/// One instance as the shaders read it: the world matrix (columns) and the RGBA colour.
struct DrawInstance {
  glm::mat4 model;
  glm::vec4 colour;
};

struct DrawBatch {
  MeshKind mesh = MeshKind::box;
  const Picture* texture = nullptr;  ///< nullptr: plain colour
  bool blended = false;              ///< drawn after the opaque ones, far to near, no depth writes
  std::vector<DrawInstance> instances;
};

struct FrameInput {
  glm::ivec2 px{0};
  bool has_camera = false;
  glm::mat4 view{1.0f}, projection{1.0f};
  glm::vec3 sky_top{0.0f}, sky_bottom{0.0f};
  const RenderSettings* settings = nullptr;
  std::span<const DrawBatch> batches;
  std::span<const DrawInstance> particles;  ///< unit cubes
  OverlayPass* overlay = nullptr;
};

class GlBackend {
 public:
  explicit GlBackend(Log& log);
  ~GlBackend();
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  [[nodiscard]] bool init();
  /// Draws the frame into the off-screen buffer, then copies it to the frame buffer bound at
  /// the call. Fills `stats` (all but instance counts, which the Renderer knows).
  void draw(const FrameInput& frame, RenderStats& stats);
  [[nodiscard]] bool read_pixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
