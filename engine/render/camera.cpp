/*
 * Converts between screen pixels and world space, and keeps the camera on its world's RenderList
 * while it is enabled. main() asks that list for the tagged camera, so a camera has to join before
 * it can be found. The two screen conversions mirror each other through the same half-angle
 * tangent and aspect ratio, and both read the transform afresh, so moving the object needs no
 * update call.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_list.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace eng {

namespace {

float tan_half_fov(float degrees) { return std::tan(glm::radians(degrees) * 0.5f); }

bool usable(const glm::vec2& size) { return size.x > 0.0f && size.y > 0.0f; }

}  // namespace

Camera* Camera::main(const World& world) {
  const RenderList* list = RenderList::find(world);
  return list ? list->first_camera_tagged(Tags::main_camera) : nullptr;
}

Camera::~Camera() {
  // A destroy hook may have enabled it again after its last on_disable.
  if (listed_) RenderList::of(world()).leave(*this);
}

void Camera::on_enable() {
  RenderList::of(world()).join(*this);
  listed_ = true;
}

void Camera::on_disable() {
  RenderList::of(world()).leave(*this);
  listed_ = false;
}

Ray Camera::screen_point_to_ray(const glm::vec2& screen_px, const glm::vec2& screen_size) const {
  const glm::quat rot = transform().rotation();
  const glm::vec3 pos = transform().position();
  // Without a usable size the aspect ratio has no meaning, so the ray is the camera's own position
  // and forward.
  if (!usable(screen_size)) return {pos, rot * glm::vec3(0, 0, 1)};
  const float t = tan_half_fov(field_of_view);
  const float aspect = screen_size.x / screen_size.y;
  // Pixels map to -1..1: on a screen 800 wide, x = 600 gives 2 * 600 / 800 - 1 = 0.5.
  const float ndc_x = 2.0f * screen_px.x / screen_size.x - 1.0f;
  const float ndc_y = 1.0f - 2.0f * screen_px.y / screen_size.y;
  // The point of the near plane at distance 1 along forward, in the camera's axes.
  const glm::vec3 local(ndc_x * t * aspect, ndc_y * t, 1.0f);
  // local has z = 1, so scaling by near_clip puts the origin on the near plane for off-centre
  // pixels too.
  return {pos + rot * (local * near_clip), glm::normalize(rot * local)};
}

glm::vec3 Camera::world_to_screen(const glm::vec3& world, const glm::vec2& screen_size) const {
  const glm::vec3 p = glm::inverse(transform().rotation()) * (world - transform().position());
  // p.z is a divisor below; a point level with the camera has no projection.
  if (!usable(screen_size) || p.z == 0.0f) return {0.0f, 0.0f, p.z};
  const float t = tan_half_fov(field_of_view);
  const float aspect = screen_size.x / screen_size.y;
  const float ndc_x = p.x / (p.z * t * aspect);
  const float ndc_y = p.y / (p.z * t);
  return {(ndc_x + 1.0f) * 0.5f * screen_size.x, (1.0f - ndc_y) * 0.5f * screen_size.y, p.z};
}

glm::mat4 Camera::view_matrix() const {
  const glm::mat4 camera_to_world =
      glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  // Our forward is +Z; GL's eye looks down -Z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
  return glm::perspective(glm::radians(field_of_view), aspect > 0.0f ? aspect : 1.0f, near_clip, far_clip);
}

}  // namespace eng
