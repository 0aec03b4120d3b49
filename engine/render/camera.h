// Camera: a perspective view from its object, looking along the object's forward (+Z) with its
// up (+Y). Turns screen pixels into world rays (picking) and world points into screen pixels;
// the renderer takes its view and projection matrices.
// Screen pixels have their origin at the top-left corner, y downwards, as the input module's.
// The scene's main camera is the first live Camera, in hierarchy order, whose object has the tag
// Tags::main_camera ("MainCamera"; found among the live cameras of the world's RenderList, without
// a walk).
// Traps: the world uses +Z forward (left-handed); view_matrix() returns the GL eye space
// (looking down -Z), so projection_matrix() is a plain GL perspective.
#pragma once

#include "engine/core/component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace eng {

class World;

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit
  glm::vec3 point_at(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
 public:
  float field_of_view = 60.0f;  ///< vertical, degrees
  float near_clip = 0.3f;       ///< world units
  float far_clip = 1000.0f;     ///< world units
  glm::vec4 background{0.19f, 0.30f, 0.47f, 1.0f};  ///< clear colour, RGBA 0-1

  /// The scene's main camera, or nullptr.
  static Camera* main(const World& world);

  /// The ray from the near plane through the pixel `screen_px` of a `screen_size` screen.
  Ray screen_point_to_ray(const glm::vec2& screen_px, const glm::vec2& screen_size) const;
  /// x, y: pixels from the top-left corner; z: distance in front of the camera along its
  /// forward axis, world units (negative: behind it, where x and y mean nothing).
  glm::vec3 world_to_screen(const glm::vec3& world, const glm::vec2& screen_size) const;

  /// World to GL eye space (right-handed, looking down -Z); scale of the object ignored.
  glm::mat4 view_matrix() const;
  /// GL perspective for `aspect` = width / height.
  glm::mat4 projection_matrix(float aspect) const;

  ~Camera() override;

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  bool listed_ = false;  // in the world's RenderList
};

}  // namespace eng
