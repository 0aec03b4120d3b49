// Built-in meshes: the procedural shapes a MeshRenderer names, built once on first use and
// kept for the program's life (they are immutable). GL-free: the GL backend uploads them.
// Sizes, as content authors them: box 1 x 1 x 1 centred; sphere diameter 1; cylinder and
// capsule height 2, radius 0.5, along Y, centred; plane 1 x 1 in XZ, facing +Y.
// Triangles wind counter-clockwise about their outward normal (the cross-product rule; the
// left-handed view shows them clockwise on screen); normals are unit and point outwards; uv runs 0-1 over each face (sphere, cylinder, capsule: around and up).
#pragma once

#include "engine/render/mesh_renderer.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace eng {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  ///< triangles, three per face
  float bounding_radius = 0.0f;        ///< of a sphere about the origin holding every vertex
};

inline constexpr int mesh_kind_count = 5;

/// The built-in mesh of a kind; the same object on every call.
const MeshData& builtin_mesh(MeshKind kind);

}  // namespace eng
