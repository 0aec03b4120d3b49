/*
 * Draws a frame with OpenGL into an off-screen buffer, then copies it to whatever frame buffer the
 * host had bound. init() must succeed first: it links the programs and uploads the built-in
 * meshes, and until then draw() and read_pixels() do nothing useful. draw() runs the passes in a
 * fixed order: sky, opaque meshes, ground shadows, blended meshes and particles, world labels,
 * screen overlay. The stencil written by the opaque pass steers the shadows, and its depth hides
 * what lies behind solids in later passes. read_pixels() reads back the off-screen copy.
 */
#include "engine/render/gl_backend.h"

#include "engine/core/log.h"
#include "engine/gui/picture.h"
#include "engine/render/gl_program.h"
#include "engine/render/meshes.h"
#include "engine/render/render_pass.h"
#include "engine/render/shaders.h"

#include "engine/render/gl_api.h"
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace eng {

namespace {

// A mat4 attribute takes four locations, so attr_model covers 3 to 6 and the colour comes at 7.
constexpr GLuint attr_position = 0, attr_normal = 1, attr_uv = 2, attr_model = 3, attr_colour = 7;

// One struct serves all three programs. A uniform a program lacks stays at -1, and GL ignores
// writes to location -1.
struct Program {
  GLuint id = 0;
  GLint view_projection = -1;
  GLint to_light = -1, light_colour = -1, ambient = -1, texture = -1;  // lit
  GLint two_sided = -1;
  GLint light_travel = -1, ground = -1, strength = -1;                 // shadow
  GLint top = -1, bottom = -1;                                         // sky
};

struct GpuMesh {
  GLuint vertices = 0, indices = 0;
  GLsizei index_count = 0;
};

// An instance buffer and the vertex array that binds it to one mesh.
struct InstanceBuffer {
  GLuint vao = 0, buffer = 0;
  // Size of the storage allocated in buffer, which may exceed the number of instances drawn.
  std::size_t capacity = 0;  // instances
};

}  // namespace

struct GlBackend::Impl {
  Log& log;
  bool ok = false;
  Program lit, shadow, sky;
  std::array<GpuMesh, mesh_kind_count> meshes{};
  std::vector<InstanceBuffer> batch_buffers;  // by batch slot
  InstanceBuffer particle_buffer;
  GLuint sky_vao = 0;
  GLuint white = 0;
  // Keyed by the picture's address and kept until the backend ends, so a picture's pixels are
  // uploaded once and later changes to them are not seen.
  std::unordered_map<const Picture*, GLuint> textures;  // 0: a bad picture, drawn plain
  GLuint fbo = 0, colour_rb = 0, depth_rb = 0;
  glm::ivec2 fbo_size{0};
  // Whether the off-screen buffer holds a finished frame of the current fbo_size; read_pixels()
  // depends on it.
  bool drawn = false;
  bool blit_warned = false;
  bool error_logged = false;

  explicit Impl(Log& l) : log(l) {}
  ~Impl();

  bool link(Program& p, const char* vertex, const char* fragment, const char* name);
  bool ensure_target(glm::ivec2 px);
  void bind_instances(InstanceBuffer& ib, MeshKind mesh);
  void upload(InstanceBuffer& ib, std::span<const DrawInstance> instances);
  GLuint texture_of(const Picture* picture);
  void check_errors(const char* where);
};

// The GL context must still be current here, since these are GL calls. Names of 0 were never
// created and are skipped, so this also works after an init() that stopped halfway.
GlBackend::Impl::~Impl() {
  auto del_buffer = [](GLuint& b) {
    if (b) glDeleteBuffers(1, &b);
  };
  auto del_vao = [](GLuint& v) {
    if (v) glDeleteVertexArrays(1, &v);
  };
  for (auto& m : meshes) {
    del_buffer(m.vertices);
    del_buffer(m.indices);
  }
  for (auto& b : batch_buffers) {
    del_vao(b.vao);
    del_buffer(b.buffer);
  }
  del_vao(particle_buffer.vao);
  del_buffer(particle_buffer.buffer);
  del_vao(sky_vao);
  for (auto& [pic, tex] : textures)
    if (tex) glDeleteTextures(1, &tex);
  if (white) glDeleteTextures(1, &white);
  for (Program* p : {&lit, &shadow, &sky})
    if (p->id) glDeleteProgram(p->id);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (colour_rb) glDeleteRenderbuffers(1, &colour_rb);
  if (depth_rb) glDeleteRenderbuffers(1, &depth_rb);
}

bool GlBackend::Impl::link(Program& p, const char* vertex, const char* fragment, const char* name) {
  p.id = link_program(vertex, fragment, name, log);
  if (!p.id) return false;
  auto at = [&](const char* u) { return glGetUniformLocation(p.id, u); };
  p.view_projection = at("u_view_projection");
  p.to_light = at("u_to_light");
  p.light_colour = at("u_light_colour");
  p.ambient = at("u_ambient");
  p.texture = at("u_texture");
  p.two_sided = at("u_two_sided");
  p.light_travel = at("u_light_travel");
  p.ground = at("u_ground");
  p.strength = at("u_strength");
  p.top = at("u_top");
  p.bottom = at("u_bottom");
  return true;
}

void GlBackend::Impl::check_errors(const char* where) {
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return;
  // GL can hold several error flags; draining them keeps old ones from being blamed on the next
  // pass. Only the first is reported.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (error_logged) return;
  error_logged = true;  // once: a broken driver would flood the log every frame
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", unsigned(e));
  log.error(std::string("renderer: GL error ") + code + " in " + where);
}

// Makes the off-screen buffer match px, reusing the GL names and replacing only their storage when
// the size changes. It leaves its own frame buffer bound, so the caller must note the host's
// binding beforehand.
bool GlBackend::Impl::ensure_target(glm::ivec2 px) {
  if (fbo && px == fbo_size) return true;
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour_rb);
    glGenRenderbuffers(1, &depth_rb);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colour_rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, px.x, px.y);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, px.x, px.y);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_rb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log.error("renderer: the " + std::to_string(px.x) + " x " + std::to_string(px.y) +
              " frame buffer is incomplete");
    // No drawable size equals 0 x 0, so the next frame sets the buffer up again.
    fbo_size = {0, 0};
    return false;
  }
  fbo_size = px;
  // New storage has undefined contents, so there is nothing to read back until a frame is drawn.
  drawn = false;
  return true;
}

// Records in one vertex array where the mesh's vertices and the per-instance data come from. The
// mesh is fixed from then on, so an InstanceBuffer must keep being drawn with the same kind. The
// instance buffer needs no storage yet; upload() allocates it.
void GlBackend::Impl::bind_instances(InstanceBuffer& ib, MeshKind mesh) {
  glGenVertexArrays(1, &ib.vao);
  glGenBuffers(1, &ib.buffer);
  glBindVertexArray(ib.vao);
  const GpuMesh& m = meshes[std::size_t(mesh)];
  glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
  const auto stride = GLsizei(sizeof(MeshVertex));
  glEnableVertexAttribArray(attr_position);
  glVertexAttribPointer(attr_position, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(attr_normal);
  glVertexAttribPointer(attr_normal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(attr_uv);
  glVertexAttribPointer(attr_uv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  // The index buffer binding belongs to the vertex array, so it has to be made while ib.vao is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  // glVertexAttribPointer captures the buffer bound at that moment: the attributes above read the
  // mesh, those below read the instances.
  glBindBuffer(GL_ARRAY_BUFFER, ib.buffer);
  const auto istride = GLsizei(sizeof(DrawInstance));
  // The matrix goes in as four vec4 columns at offsets 0, 16, 32 and 48 from model. Divisor 1
  // advances them once per instance rather than per vertex.
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(attr_model + c);
    glVertexAttribPointer(attr_model + c, 4, GL_FLOAT, GL_FALSE, istride,
                          reinterpret_cast<const void*>(offsetof(DrawInstance, model) + c * sizeof(glm::vec4)));
    glVertexAttribDivisor(attr_model + c, 1);
  }
  glEnableVertexAttribArray(attr_colour);
  glVertexAttribPointer(attr_colour, 4, GL_FLOAT, GL_FALSE, istride,
                        reinterpret_cast<const void*>(offsetof(DrawInstance, colour)));
  glVertexAttribDivisor(attr_colour, 1);
  glBindVertexArray(0);
}

// Replaces the buffer's contents with instances. The buffer name stays the same when the storage
// grows, so the vertex array made by bind_instances() remains valid.
void GlBackend::Impl::upload(InstanceBuffer& ib, std::span<const DrawInstance> instances) {
  glBindBuffer(GL_ARRAY_BUFFER, ib.buffer);
  const std::size_t bytes = instances.size() * sizeof(DrawInstance);
  if (instances.size() > ib.capacity) {
    // Capacity grows to a power of two, at least 64: 10 instances allocate 64, 65 allocate 128.
    // Slowly growing batches therefore seldom reallocate.
    ib.capacity = std::max<std::size_t>(64, std::bit_ceil(instances.size()));
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ib.capacity * sizeof(DrawInstance)), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
}

GLuint GlBackend::Impl::texture_of(const Picture* picture) {
  if (!picture) return white;
  // A stored 0 marks a picture already found to have no usable pixels; it is drawn with the white
  // texture.
  if (auto it = textures.find(picture); it != textures.end()) return it->second ? it->second : white;
  GLuint tex = 0;
  std::span<const std::uint8_t> px = picture->pixels();
  const glm::ivec2 size = picture->size();
  // Four bytes per pixel are needed: a 16 x 16 picture must supply at least 1024 bytes, or
  // glTexImage2D would read past the end.
  if (!px.empty() && px.size() >= std::size_t(size.x) * std::size_t(size.y) * 4u) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows come top first; the meshes' v runs upwards, so the first row is v = 1 once flipped.
    std::vector<std::uint8_t> flipped(px.size());
    // Row y lands at size.y - 1 - y; with 4 rows, row 0 goes to row 3.
    const std::size_t row = std::size_t(size.x) * 4u;
    for (int y = 0; y < size.y; ++y)
      std::copy_n(px.data() + std::size_t(y) * row, row, flipped.data() + std::size_t(size.y - 1 - y) * row);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  } else {
    log.warn("renderer: picture \"" + picture->path() + "\" has no pixels; its meshes are drawn plain");
  }
  // Failures are stored as well, which keeps the warning to one per picture.
  textures.emplace(picture, tex);
  return tex ? tex : white;
}

GlBackend::GlBackend(Log& log) : impl_(std::make_unique<Impl>(log)) {}
GlBackend::~GlBackend() = default;

// Needs a current GL context. Once it has succeeded, further calls return true without touching
// GL; ok is set last, so draw() stays idle after any failure.
bool GlBackend::init() {
  Impl& g = *impl_;
  if (g.ok) return true;
  const int version = gl::version();
  const bool gles = !gl::is_desktop();
  // Versions are times ten, so 33 is 3.3 and the message splits 32 into "3" and "2".
  if (gles ? version < 30 : version < 33) {
    g.log.error("renderer: needs OpenGL 3.3 or OpenGL ES 3.0; the context offers " +
                std::string(gles ? "ES " : "") + std::to_string(version / 10) + "." +
                std::to_string(version % 10));
    return false;
  }
  if (!g.link(g.lit, shaders::lit_vertex, shaders::lit_fragment, "mesh") ||
      !g.link(g.shadow, shaders::shadow_vertex, shaders::shadow_fragment, "shadow") ||
      !g.link(g.sky, shaders::sky_vertex, shaders::sky_fragment, "sky"))
    return false;

  for (int k = 0; k < mesh_kind_count; ++k) {
    const MeshData& data = builtin_mesh(MeshKind(k));
    GpuMesh& m = g.meshes[std::size_t(k)];
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.index_count = GLsizei(data.indices.size());
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // Particles are drawn as boxes. This has to follow the mesh loop, because the vertex array takes
  // the box's buffer names from meshes.
  g.bind_instances(g.particle_buffer, MeshKind::box);
  // The sky reads no vertex attributes, but a core profile context still needs a vertex array
  // bound to draw.
  glGenVertexArrays(1, &g.sky_vao);

  const std::uint8_t white_px[4] = {255, 255, 255, 255};
  glGenTextures(1, &g.white);
  glBindTexture(GL_TEXTURE_2D, g.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white_px);
  // The default minifying filter expects mipmaps; with this single level the texture would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    g.log.error("renderer: GL error " + std::to_string(e) + " while setting up");
    return false;
  }
  g.log.info(std::string("renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  g.ok = true;
  return true;
}

// Renders one frame and fills stats. The counters are cleared before the early returns, so a
// skipped frame reports zeros rather than the last frame's numbers. Each pass sets the GL state it
// relies on, since the host or the overlay may have changed it.
void GlBackend::draw(const FrameInput& f, RenderStats& stats) {
  Impl& g = *impl_;
  stats.draw_calls = stats.overlay_draw_calls = 0;
  stats.triangles = 0;
  stats.shadow_casters = 0;
  if (!g.ok || f.px.x <= 0 || f.px.y <= 0) return;
  const RenderSettings& s = *f.settings;

  // Must be read before ensure_target(), which binds the off-screen buffer in its place.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  if (!g.ensure_target(f.px)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glViewport(0, 0, f.px.x, f.px.y);
  // The scissor and the write masks also limit glClear, so they are reset before it; a depth mask
  // left off would keep the old depth.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClearDepthf(1.0f);
  glClearStencil(0);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // Sky.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // Colour is not cleared above: the sky triangle supplies the background, and with depth testing
  // off it writes no depth.
  glUseProgram(g.sky.id);
  glUniform3fv(g.sky.top, 1, glm::value_ptr(f.sky_top));
  glUniform3fv(g.sky.bottom, 1, glm::value_ptr(f.sky_bottom));
  glBindVertexArray(g.sky_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.draw_calls;
  stats.triangles += 1;

  // Without a camera only the sky and the screen overlay are drawn.
  if (f.has_camera) {
    const glm::mat4 vp = f.projection * f.view;
    // The light direction must not be zero, as it cannot be normalised. Shading uses the direction
    // towards the light, shadows the direction it travels.
    const glm::vec3 travel = glm::normalize(s.light_direction);
    const glm::vec3 to_light = -travel;

    while (g.batch_buffers.size() < f.batches.size()) g.batch_buffers.push_back({});
    // The vertex array is made on a slot's first draw, so batch i must keep its mesh kind from
    // frame to frame. With upload false, the instances already in the buffer are drawn again.
    auto draw_instances = [&](InstanceBuffer& ib, MeshKind mesh, std::span<const DrawInstance> instances, bool upload) {
      if (!ib.vao) g.bind_instances(ib, mesh);
      if (upload) g.upload(ib, instances);
      glBindVertexArray(ib.vao);
      const GpuMesh& m = g.meshes[std::size_t(mesh)];
      glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_SHORT, nullptr, GLsizei(instances.size()));
      ++stats.draw_calls;
      // A mesh of 36 indices drawn 10 times counts 12 * 10 = 120 triangles.
      stats.triangles += std::int64_t(m.index_count / 3) * std::int64_t(instances.size());
    };
    auto draw_batch = [&](std::size_t i, bool upload) {
      draw_instances(g.batch_buffers[i], f.batches[i].mesh, f.batches[i].instances, upload);
    };
    // Called again for the blended pass, because the shadow pass switches to its own program.
    auto use_lit = [&] {
      glUseProgram(g.lit.id);
      glUniformMatrix4fv(g.lit.view_projection, 1, GL_FALSE, glm::value_ptr(vp));
      glUniform3fv(g.lit.to_light, 1, glm::value_ptr(to_light));
      glUniform3fv(g.lit.light_colour, 1, glm::value_ptr(s.light_colour));
      glUniform3fv(g.lit.ambient, 1, glm::value_ptr(s.ambient));
      glUniform1i(g.lit.texture, 0);
      glActiveTexture(GL_TEXTURE0);
      // The view mirrors the left-handed world, so outward faces show clockwise on screen.
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
    };
    // Planes are seen from both sides and lit on the side in view; solids cull their backs.
    auto sidedness = [&](MeshKind mesh) {
      const bool plane = mesh == MeshKind::plane;
      if (plane) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
      // Writes a uniform of the lit program, so use_lit() must have run before.
      glUniform1f(g.lit.two_sided, plane ? 1.0f : 0.0f);
    };

    // Opaque meshes. Ground planes mark the stencil with 1, everything else clears it, so the
    // shadows land on visible ground only.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_STENCIL_TEST);
    // The stencil is replaced only where the depth test passes, so the value left at a pixel is
    // that of the surface in view.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    use_lit();
    for (std::size_t i = 0; i < f.batches.size(); ++i) {
      const DrawBatch& b = f.batches[i];
      if (b.blended || b.instances.empty()) continue;
      sidedness(b.mesh);
      glStencilFunc(GL_ALWAYS, b.mesh == MeshKind::plane ? 1 : 0, 0xff);
      glBindTexture(GL_TEXTURE_2D, g.texture_of(b.texture));
      draw_batch(i, true);
    }

    // Shadows: each caster flattened onto the ground; the stencil goes 1 -> 2 where one lands,
    // so overlapping shadows darken the ground once. No depth test: stencil 1 already means
    // the visible surface is a ground plane (road markings on it included).
    if (s.shadows && travel.y < -0.05f) {
      glUseProgram(g.shadow.id);
      glUniformMatrix4fv(g.shadow.view_projection, 1, GL_FALSE, glm::value_ptr(vp));
      glUniform3fv(g.shadow.light_travel, 1, glm::value_ptr(travel));
      glUniform1f(g.shadow.ground, s.ground_height);
      glUniform1f(g.shadow.strength, std::clamp(s.shadow_strength, 0.0f, 1.0f));
      glDisable(GL_CULL_FACE);
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Only pixels still at 1 pass, and drawing raises them to 2, so a second shadow on the same
      // pixel fails the test.
      glStencilFunc(GL_EQUAL, 1, 0xff);
      glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
      for (std::size_t i = 0; i < f.batches.size(); ++i) {
        const DrawBatch& b = f.batches[i];
        // Planes receive shadows but cast none. The other conditions match the opaque loop, so
        // each slot drawn here was filled there this frame.
        if (b.blended || b.instances.empty() || b.mesh == MeshKind::plane) continue;
        stats.shadow_casters += int(b.instances.size());
        draw_batch(i, false);
      }
      glDisable(GL_BLEND);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
    }
    glDisable(GL_STENCIL_TEST);
    g.check_errors("the opaque pass");

    // Blended meshes and particles: no depth writes, instances already far to near.
    use_lit();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.25 over 1
    // gives 0.25 + 0.75 = 1, whereas the colour factors would give 0.8125.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (std::size_t i = 0; i < f.batches.size(); ++i) {
      const DrawBatch& b = f.batches[i];
      if (!b.blended || b.instances.empty()) continue;
      sidedness(b.mesh);
      glBindTexture(GL_TEXTURE_2D, g.texture_of(b.texture));
      draw_batch(i, true);
    }
    // Particles follow all blended batches in a single draw, so they are not sorted by distance
    // against those meshes.
    if (!f.particles.empty()) {
      sidedness(MeshKind::box);
      glBindTexture(GL_TEXTURE_2D, g.white);
      draw_instances(g.particle_buffer, MeshKind::box, f.particles, true);
    }
    glDepthMask(GL_TRUE);
    g.check_errors("the blended pass");

    // Labels last, against the opaque depth: a see-through panel drawn after a label in front
    // of it would fade the label, as labels write no depth.
    if (f.overlay) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      f.overlay->draw_world_labels(f.view, f.projection, f.px);
    }
  }

  // Drawn with or without a camera. Depth testing is off, so the overlay covers the scene whatever
  // its depth.
  if (f.overlay) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    f.overlay->draw_screen(f.px);
    // Read after draw_screen(), then added to the frame's total.
    stats.overlay_draw_calls = f.overlay->last_draw_calls();
    stats.draw_calls += stats.overlay_draw_calls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Set before the copy, so read_pixels() works even when there is no window to copy to.
  g.drawn = true;

  // Copy to the window's frame buffer (whatever the host had bound).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
  if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // Both rectangles have the same size, so pixels are copied one to one without scaling.
    glBlitFramebuffer(0, 0, f.px.x, f.px.y, 0, 0, f.px.x, f.px.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else if (!g.blit_warned) {
    g.blit_warned = true;
    g.log.warn("renderer: no window frame buffer to show the frame in; drawing off-screen only");
  }
  // GL_FRAMEBUFFER sets both the read and the draw binding, which takes the off-screen buffer off
  // the read side again.
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  g.check_errors("the copy to the window");
}

// Gives the last drawn frame as tightly packed RGBA, top row first; false, with rgba and size
// untouched, if there is none. The host's read binding is put back afterwards. Rows are swapped in
// pairs up to the middle: with 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays.
bool GlBackend::read_pixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
  const Impl& g = *impl_;
  if (!g.ok || !g.drawn) return false;
  size = g.fbo_size;
  const std::size_t row = std::size_t(size.x) * 4u;
  rgba.resize(row * std::size_t(size.y));
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
  // GL's rows run bottom up.
  for (int y = 0; y < size.y / 2; ++y)
    std::swap_ranges(rgba.begin() + std::ptrdiff_t(std::size_t(y) * row),
                     rgba.begin() + std::ptrdiff_t(std::size_t(y + 1) * row),
                     rgba.begin() + std::ptrdiff_t(std::size_t(size.y - 1 - y) * row));
  return true;
}

}  // namespace eng
