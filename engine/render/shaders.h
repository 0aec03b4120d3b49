// The renderer's shader bodies, written to the GLSL ES 3.0 subset. The GL backend puts
// "#version 330 core" (desktop) or "#version 300 es" plus precision lines (GLES) in front.
// Vertex inputs: 0 position, 1 normal, 2 uv (the mesh); 3-6 the world matrix's columns and
// 7 the RGBA colour (per instance).
#pragma once

namespace eng::shaders {

/// Lit meshes and particles: one directional light plus ambient, colour times texture.
inline constexpr const char* lit_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_colour;
uniform mat4 u_view_projection;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_colour;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  mat3 m = mat3(model);
  // Inverse transpose of rotation x scale: divide by the squared axis lengths.
  vec3 inv_sq = vec3(1.0 / max(dot(m[0], m[0]), 1e-12), 1.0 / max(dot(m[1], m[1]), 1e-12),
                     1.0 / max(dot(m[2], m[2]), 1e-12));
  v_normal = m * (a_normal * inv_sq);
  v_uv = a_uv;
  v_colour = i_colour;
  gl_Position = u_view_projection * (model * vec4(a_position, 1.0));
}
)";

inline constexpr const char* lit_fragment = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_colour;
uniform vec3 u_to_light;
uniform vec3 u_light_colour;
uniform vec3 u_ambient;
uniform sampler2D u_texture;
uniform float u_two_sided;
layout(location = 0) out vec4 o_colour;
void main() {
  vec3 n = normalize(v_normal);
  if (u_two_sided > 0.5 && !gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, u_to_light), 0.0);
  vec4 base = v_colour * texture(u_texture, v_uv);
  o_colour = vec4(base.rgb * (u_ambient + u_light_colour * diffuse), base.a);
}
)";

/// Ground shadows: each caster flattened along the light onto y = u_ground.
inline constexpr const char* shadow_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
uniform mat4 u_view_projection;
uniform vec3 u_light_travel;
uniform float u_ground;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 w = model * vec4(a_position, 1.0);
  // Parts below the ground stay where they are, so they cast nothing beside the caster.
  float above = max(w.y - u_ground, 0.0);
  w.xz += u_light_travel.xz * (above / -u_light_travel.y);
  w.y = u_ground;
  gl_Position = u_view_projection * w;
}
)";

inline constexpr const char* shadow_fragment = R"(
uniform float u_strength;
layout(location = 0) out vec4 o_colour;
void main() { o_colour = vec4(0.0, 0.0, 0.0, u_strength); }
)";

/// The sky: one triangle over the screen, a vertical gradient.
inline constexpr const char* sky_vertex = R"(
out float v_height;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_height = p.y;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

inline constexpr const char* sky_fragment = R"(
in float v_height;
uniform vec3 u_top;
uniform vec3 u_bottom;
layout(location = 0) out vec4 o_colour;
void main() { o_colour = vec4(mix(u_bottom, u_top, clamp(v_height, 0.0, 1.0)), 1.0); }
)";

}  // namespace eng::shaders
