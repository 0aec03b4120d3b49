// Conversions between Bullet's math types and glm's. The one place that sees both; included by
// the physics backend only (physics.cpp).
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace eng::bt {

inline btVector3 to_bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

// glm stores w first in its constructor; Bullet takes (x, y, z, w).
inline btQuaternion to_bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) {
  return glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}

inline btTransform to_bt(const glm::quat& rotation, const glm::vec3& position) {
  return btTransform(to_bt(rotation), to_bt(position));
}

}  // namespace eng::bt
