/*
 * Checks that Euler angles, quaternions and the parent chain agree with each other in Transform.
 * Fixed triples are turned into quaternions and applied to axis vectors, then read back as angles,
 * and lastly a moved, turned and scaled parent is used to compare local values with world ones.
 * Vectors go through near() with a tolerance on each axis, and rotations through same_rotation(),
 * because the trigonometry rounds.
 */
#include "engine/core/transform.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace eng {
namespace {

constexpr float eps = 1e-4f;

std::string str(const glm::vec3& v) {
  std::ostringstream o;
  o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return o.str();
}

// Compares axis by axis, not by distance. A NaN makes the comparison false and so fails, and the
// failure text puts both vectors into the EXPECT_TRUE message.
testing::AssertionResult near(const glm::vec3& got, const glm::vec3& want, float tol = eps) {
  if (glm::all(glm::lessThanEqual(glm::abs(got - want), glm::vec3(tol)))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << str(got) << " != " << str(want);
}

// q and -q are the same rotation, so the sign of the dot product is dropped.
bool same_rotation(const glm::quat& a, const glm::quat& b) {
  return std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1.0f - 1e-5f;
}

// Difference of two angles in degrees, folded into [-180, 180).
float angle_diff(float a, float b) {
  // fmod keeps the sign of a - b and stays inside (-360, 360), so one fold is enough: 359.99
  // against 0 becomes -0.01.
  float d = std::fmod(a - b, 360.0f);
  if (d < -180.0f) d += 360.0f;
  if (d >= 180.0f) d -= 360.0f;
  return d;
}

TEST(Transform, EulerIsDegreesAppliedZThenXThenY) {
  const glm::vec3 fwd(0, 0, 1), right(1, 0, 0);
  struct Case {
    glm::vec3 euler, in, out;
  };
  const Case cases[] = {
      {{0, 90, 0}, fwd, {1, 0, 0}},
      {{90, 0, 0}, fwd, {0, -1, 0}},
      {{0, 0, 90}, right, {0, 1, 0}},
      {{0, 90, 0}, right, {0, 0, -1}},
      {{0, 90, 90}, right, {0, 1, 0}},   // Z before Y
      {{90, 90, 0}, fwd, {0, -1, 0}},    // X before Y
      {{90, 0, 90}, right, {0, 0, 1}},   // Z before X
      {{0, 180, 0}, fwd, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.euler));
    EXPECT_TRUE(near(euler_to_quat(c.euler) * c.in, c.out));
  }

  Log log(false);
  World world(log);
  Transform& t = world.create_object("o").transform;
  EXPECT_TRUE(near(t.forward(), {0, 0, 1}));
  EXPECT_TRUE(near(t.up(), {0, 1, 0}));
  EXPECT_TRUE(near(t.right(), {1, 0, 0}));
  t.set_local_euler({0, 90, 0});
  EXPECT_TRUE(near(t.forward(), {1, 0, 0}));
  EXPECT_TRUE(near(t.right(), {0, 0, -1}));
}

TEST(Transform, QuatToEulerRebuildsTheRotation) {
  struct Case {
    glm::vec3 euler;
    bool same_angles;  // false where another triple is the canonical one
  };
  const Case cases[] = {
      {{0, 0, 0}, true},      {{30, 45, 60}, true},   {{10, 350, 359}, true}, {{-30, 200, 10}, true},
      {{45, -90, 180}, true}, {{89, 12, 34}, true},   {{120, 0, 0}, false},   {{200, 30, 40}, false},
      {{90, 40, 25}, false},  {{-90, 10, 70}, false}, {{0, 720, -360}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.euler));
    const glm::quat q = euler_to_quat(c.euler);
    const glm::vec3 back = quat_to_euler(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
      // An X angle past 90 has a second spelling: (120, 0, 0) is the same turn as (60, 180, 180).
      // Such rows compare just the rebuilt rotation below.
      if (c.same_angles) {
        EXPECT_NEAR(angle_diff(back[i], c.euler[i]), 0.0f, 1e-2f) << "axis " << i;
      }
    }
    EXPECT_TRUE(same_rotation(euler_to_quat(back), q)) << str(back);
  }
}

TEST(Transform, WorldFormsFollowTheParentChain) {
  Log log(false);
  World world(log);
  GameObject& parent = world.create_object("Parent");
  parent.transform.local_position = {10, 0, 0};
  parent.transform.set_local_euler({0, 90, 0});
  parent.transform.local_scale = glm::vec3(2);
  GameObject& child = world.create_object("Child", &parent);
  child.transform.local_position = {0, 0, 1};

  // The parent's scale makes (0, 0, 1) into (0, 0, 2), its 90 degree yaw turns that to (2, 0, 0),
  // and its position adds 10.
  EXPECT_TRUE(near(child.transform.position(), {12, 0, 0}));
  EXPECT_TRUE(near(child.transform.forward(), {1, 0, 0}));
  EXPECT_TRUE(near(child.transform.lossy_scale(), glm::vec3(2)));
  EXPECT_TRUE(near(child.transform.euler(), {0, 90, 0}));

  // The way back: (0, 0, -4) from the parent, unturned to (4, 0, 0), divided by scale 2.
  child.transform.set_position({10, 0, -4});
  EXPECT_TRUE(near(child.transform.local_position, {2, 0, 0}));
  child.transform.set_euler({0, 0, 0});
  EXPECT_TRUE(near(child.transform.local_euler(), {0, 270, 0}));
  const glm::vec3 p(1, 2, 3);
  EXPECT_TRUE(near(child.transform.inverse_transform_point(child.transform.transform_point(p)), p));

  child.transform.set_euler({0, 45, 0});
  // With no parent left, local values must equal the former world ones, including the inherited
  // scale of 2.
  child.set_parent(nullptr, /*keep_world=*/true);
  EXPECT_TRUE(near(child.transform.local_position, {10, 0, -4}));
  EXPECT_TRUE(near(child.transform.local_euler(), {0, 45, 0}));
  EXPECT_TRUE(near(child.transform.local_scale, glm::vec3(2)));
}

}  // namespace
}  // namespace eng
