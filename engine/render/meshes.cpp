#include "engine/render/meshes.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr int segments = 16;  // around Y
constexpr int arc_steps = 4;  // per quarter circle of a sphere or capsule profile: low poly, phone-cheap

void add_quad(MeshData& m, glm::vec3 normal, glm::vec3 u, glm::vec3 v, glm::vec3 centre) {
  const auto base = std::uint16_t(m.vertices.size());
  const std::array<glm::vec2, 4> corners{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
  for (const auto& c : corners)
    m.vertices.push_back({centre + c.x * u + c.y * v, normal, c + glm::vec2(0.5f)});
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(std::uint16_t(base + i));
}

// One point of a profile revolved about Y: radius, height and the outward normal in (r, y).
struct ProfilePoint {
  float r, y;
  glm::vec2 n;
};

// Revolves a profile (listed top to bottom) about Y. Quads whose side on the axis collapses
// (at a pole) become single triangles.
void add_lathe(MeshData& m, const std::vector<ProfilePoint>& profile) {
  const auto base = std::uint16_t(m.vertices.size());
  const int rows = int(profile.size());
  for (int i = 0; i < rows; ++i) {
    const ProfilePoint& p = profile[std::size_t(i)];
    for (int j = 0; j <= segments; ++j) {
      const float phi = glm::two_pi<float>() * float(j) / segments;
      const float c = std::cos(phi), s = std::sin(phi);
      m.vertices.push_back({{p.r * c, p.y, p.r * s},
                            glm::normalize(glm::vec3(p.n.x * c, p.n.y, p.n.x * s)),
                            {float(j) / segments, 1.0f - float(i) / float(rows - 1)}});
    }
  }
  const int stride = segments + 1;
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j < segments; ++j) {
      const auto a = std::uint16_t(base + i * stride + j), d = std::uint16_t(a + 1);
      const auto b = std::uint16_t(a + stride), c = std::uint16_t(b + 1);
      if (profile[std::size_t(i)].r > 0.0f) m.indices.insert(m.indices.end(), {a, d, c});
      if (profile[std::size_t(i) + 1].r > 0.0f) m.indices.insert(m.indices.end(), {a, c, b});
    }
}

// A flat disc of radius 0.5 at height y, facing +Y (up) or -Y.
void add_disc(MeshData& m, float y, bool up) {
  const auto centre = std::uint16_t(m.vertices.size());
  const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  m.vertices.push_back({{0.0f, y, 0.0f}, n, {0.5f, 0.5f}});
  for (int j = 0; j <= segments; ++j) {
    const float phi = glm::two_pi<float>() * float(j) / segments;
    const float c = std::cos(phi), s = std::sin(phi);
    m.vertices.push_back({{0.5f * c, y, 0.5f * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
  }
  for (int j = 0; j < segments; ++j) {
    const auto p = std::uint16_t(centre + 1 + j), q = std::uint16_t(p + 1);
    if (up) m.indices.insert(m.indices.end(), {centre, q, p});
    else m.indices.insert(m.indices.end(), {centre, p, q});
  }
}

// A quarter or half circle of radius 0.5 about height `centre_y`, from polar angle t0 to t1
// (0 = straight up), as profile points.
void add_arc(std::vector<ProfilePoint>& out, float centre_y, float t0, float t1, int steps) {
  for (int k = 0; k <= steps; ++k) {
    const float t = t0 + (t1 - t0) * float(k) / float(steps);
    const float s = std::sin(t), c = std::cos(t);
    // Exact zeros at the poles, so pole rows are recognised.
    const float r = (k == 0 && t0 == 0.0f) || (k == steps && t1 == glm::pi<float>()) ? 0.0f : 0.5f * s;
    out.push_back({r, centre_y + 0.5f * c, {s, c}});
  }
}

MeshData make_box() {
  MeshData m;
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // (u, v) with u x v = the face normal, so each quad winds counter-clockwise from outside.
  add_quad(m, x, -z, y, 0.5f * x);
  add_quad(m, -x, z, y, -0.5f * x);
  add_quad(m, y, x, -z, 0.5f * y);
  add_quad(m, -y, x, z, -0.5f * y);
  add_quad(m, z, x, y, 0.5f * z);
  add_quad(m, -z, -x, y, -0.5f * z);
  return m;
}

MeshData make_plane() {
  MeshData m;
  add_quad(m, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, glm::vec3(0.0f));
  // A picture lies upright seen from above: its left edge at -x, its top towards +z.
  for (auto& v : m.vertices) v.uv = {v.position.x + 0.5f, v.position.z + 0.5f};
  return m;
}

MeshData make_sphere() {
  MeshData m;
  std::vector<ProfilePoint> profile;
  add_arc(profile, 0.0f, 0.0f, glm::pi<float>(), 2 * arc_steps);
  add_lathe(m, profile);
  return m;
}

MeshData make_capsule() {
  MeshData m;
  std::vector<ProfilePoint> profile;
  add_arc(profile, 0.5f, 0.0f, glm::half_pi<float>(), arc_steps);
  add_arc(profile, -0.5f, glm::half_pi<float>(), glm::pi<float>(), arc_steps);
  add_lathe(m, profile);
  return m;
}

MeshData make_cylinder() {
  MeshData m;
  add_lathe(m, {{0.5f, 1.0f, {1, 0}}, {0.5f, -1.0f, {1, 0}}});
  add_disc(m, 1.0f, true);
  add_disc(m, -1.0f, false);
  return m;
}

MeshData finish(MeshData m) {
  for (const auto& v : m.vertices) m.bounding_radius = std::max(m.bounding_radius, glm::length(v.position));
  return m;
}

}  // namespace

const MeshData& builtin_mesh(MeshKind kind) {
  static const std::array<MeshData, mesh_kind_count> meshes{
      finish(make_box()), finish(make_sphere()), finish(make_cylinder()), finish(make_capsule()),
      finish(make_plane())};
  static_assert(int(MeshKind::box) == 0 && int(MeshKind::sphere) == 1 && int(MeshKind::cylinder) == 2 &&
                int(MeshKind::capsule) == 3 && int(MeshKind::plane) == 4);
  const auto i = std::size_t(kind);
  return meshes[i < meshes.size() ? i : 0];
}

}  // namespace eng
