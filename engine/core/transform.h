// Transform: an object's local position, rotation and scale, and their world forms.
// Euler angles are in degrees and applied Z, then X, then Y (q = qY * qX * qZ); forward is +Z,
// up is +Y, right is +X. World forms walk the parent chain on each call (no cache): cheap for
// the shallow trees of this game, and never stale.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace eng {

class GameObject;

glm::quat euler_to_quat(const glm::vec3& degrees);
/// Angles in [0, 360) that rebuild `q` with euler_to_quat.
glm::vec3 quat_to_euler(const glm::quat& q);

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  glm::vec3 local_position{0.0f};
  glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale{1.0f};

  glm::vec3 local_euler() const { return quat_to_euler(local_rotation); }
  void set_local_euler(const glm::vec3& degrees) { local_rotation = euler_to_quat(degrees); }

  glm::mat4 local_matrix() const;
  glm::mat4 world_matrix() const;

  glm::vec3 position() const;
  void set_position(const glm::vec3& world);
  glm::quat rotation() const;
  void set_rotation(const glm::quat& world);
  glm::vec3 euler() const { return quat_to_euler(rotation()); }
  void set_euler(const glm::vec3& degrees) { set_rotation(euler_to_quat(degrees)); }
  /// World scale, ignoring any shear from rotated parents.
  glm::vec3 lossy_scale() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

  glm::vec3 transform_point(const glm::vec3& local) const;
  glm::vec3 inverse_transform_point(const glm::vec3& world) const;

 private:
  const Transform* parent() const;
  GameObject* owner_;
};

}  // namespace eng
