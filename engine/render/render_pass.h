// OverlayPass: what the renderer calls to draw text and GUI around its 3D pass. The text and
// GUI drawing module implements it and publishes it as a World service
// (world.services().set<OverlayPass>(&pass)); the Renderer looks it up every frame, so the pass
// may be installed before or after the renderer and absent altogether.
// Depends on: nothing but glm; implementations live in the GL backend files.
// Traps: both calls run on the main thread with the renderer's GL context current, its frame
// buffer bound and the viewport set to the whole drawable. A pass may change any GL state it
// likes (program, blending, depth, bound buffers and textures, vertex array); the renderer sets
// everything it needs again before its next draw. It must not change the bound frame buffer or
// the viewport, or leave them changed. The world is left-handed (+X right, +Y up, +Z forward)
// and the view matrix mirrors it into GL's eye space, so a face whose vertices run
// counter-clockwise about its outward normal (the cross-product rule) shows clockwise on
// screen: the renderer culls with glFrontFace(GL_CW).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace eng {

class OverlayPass {
 public:
  virtual ~OverlayPass() = default;

  /// Last in the 3D pass, after the opaque meshes, shadows, blended meshes and particles:
  /// labels on 3D objects (TextMesh). The scene's depth buffer is bound with depth testing on (GL_LEQUAL),
  /// so labels are hidden behind nearer meshes. `view` is the camera's GL eye space (looking
  /// down -Z), `projection` its perspective; `px` is the drawable size in pixels.
  virtual void draw_world_labels(const glm::mat4& view, const glm::mat4& projection, glm::ivec2 px) = 0;

  /// After the 3D pass: screen canvases (images, labels) over the scene, depth testing off.
  virtual void draw_screen(glm::ivec2 px) = 0;

  /// GL draw calls the pass issued in its last two calls (the renderer adds them to its stats).
  virtual int last_draw_calls() const { return 0; }
};

}  // namespace eng
