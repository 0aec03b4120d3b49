/*
 * Converts between Euler degrees and quaternions, and combines an object's local values with its
 * ancestors' to get world ones. Getters recurse through parent() up to the root, where local and
 * world coincide. Setters undo the parent's world form and store only local values, so children
 * follow when a parent moves.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

glm::quat euler_to_quat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 quat_to_euler(const glm::quat& qin) {
  // Inverse of R = Ry * Rx * Rz: m[2][1] (row 1, column 2) = -sin(x).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) > 0.99999f) {
    // Gimbal lock: fold z into y.
    x = std::copysign(glm::half_pi<float>(), sx);
    // Near x = ±90 only y - z (or y + z at -90) can be recovered: (90, 50, 20) comes back as (90,
    // 30, 0), the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  } else {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    deg[i] = std::fmod(deg[i], 360.0f);
    // fmod keeps the sign, so -90 becomes 270.
    if (deg[i] < 0.0f) deg[i] += 360.0f;
    if (deg[i] >= 359.9995f || deg[i] == 0.0f) deg[i] = 0.0f;  // also folds -0 to 0
  }
  return deg;
}

const Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform : nullptr;
}

glm::mat4 Transform::local_matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position);
  m *= glm::mat4_cast(local_rotation);
  // A point is scaled first, then rotated, then translated.
  return glm::scale(m, local_scale);
}

glm::mat4 Transform::world_matrix() const {
  const Transform* p = parent();
  return p ? p->world_matrix() * local_matrix() : local_matrix();
}

glm::vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transform_point(local_position) : local_position;
}

void Transform::set_position(const glm::vec3& world) {
  const Transform* p = parent();
  // Inverts the parent's full matrix, so the parent's world scale must be non-zero on each axis.
  local_position = p ? p->inverse_transform_point(world) : world;
}

glm::quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * local_rotation : local_rotation;
}

void Transform::set_rotation(const glm::quat& world) {
  const Transform* p = parent();
  // Solves parent * local = world; the inverse must stay on the left because quaternion products
  // do not commute.
  local_rotation = p ? glm::inverse(p->rotation()) * world : world;
}

glm::vec3 Transform::lossy_scale() const {
  const Transform* p = parent();
  return p ? p->lossy_scale() * local_scale : local_scale;
}

glm::vec3 Transform::transform_point(const glm::vec3& local) const {
  return glm::vec3(world_matrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverse_transform_point(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(world_matrix()) * glm::vec4(world, 1.0f));
}

}  // namespace eng
