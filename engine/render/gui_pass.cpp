/*
 * Gathers textured quads on the CPU and draws them with a single vertex upload per pass.
 * draw_world_labels() and draw_screen() each clear the shared vertices_ and batches_, fill them
 * through add_text() and add_image(), and end in flush(). Atlas pages travel through the batches
 * as tagged indices, which flush() turns into GL names once the new glyphs are uploaded. In a
 * frame the world pass must come first, because draw_screen() adds world_calls_ to its own count
 * and then clears it.
 */
#include "engine/render/gui_pass.h"

#include "engine/content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/gui/canvas.h"
#include "engine/gui/image.h"
#include "engine/gui/picture.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/gui/text_mesh.h"
#include "engine/render/gl_program.h"

#include "engine/render/gl_api.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace eng {

namespace {

// GLSL ES 3.0; link_program() puts the version line in front.
constexpr const char* vertex_source = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in float a_coverage;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_colour;
out float v_coverage;
void main() {
  gl_Position = u_matrix * vec4(a_position, 1.0);
  v_uv = a_uv;
  v_colour = a_colour;
  v_coverage = a_coverage;
}
)";

constexpr const char* fragment_source = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_colour;
in float v_coverage;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
  vec4 t = texture(u_texture, v_uv);
  // Glyph pages hold coverage in red; pictures are RGBA.
  vec4 c = mix(t, vec4(1.0, 1.0, 1.0, t.r), v_coverage) * v_colour;
  if (c.a <= 0.0) discard;
  o_colour = c;
}
)";

// Batches name atlas pages by index until the atlas is uploaded at the flush; pictures by
// their GL texture.
constexpr unsigned atlas_key_bit = 0x80000000u;

// The scale the matrix gives axis c: a column of (0, 2, 0) yields 2.
float column_length(const glm::mat4& m, int c) { return glm::length(glm::vec3(m[c])); }

}  // namespace

// The atlas and the layout are built from fonts_, so fonts_ must stay declared before them in the
// class.
GuiPass::GuiPass(World& world, Log& log, std::shared_ptr<const ContentSource> fonts)
    : world_(world), log_(log), fonts_(log, std::move(fonts)), atlas_(fonts_), layout_(fonts_) {}

GuiPass::GuiPass(World& world, Log& log, const Content& content)
    : GuiPass(world, log, content.shared_source()) {}

GuiPass::~GuiPass() { release_gl(); }

void GuiPass::install() {
  world_.services().set<OverlayPass>(this);
  world_.services().set<GuiPass>(this);
}

void GuiPass::release_gl() {
  atlas_.release_gl();
  for (auto& [picture, texture] : pictures_) {
    GLuint t = texture;
    if (t) glDeleteTextures(1, &t);
  }
  pictures_.clear();
  if (vbo_) {
    GLuint b = vbo_;
    glDeleteBuffers(1, &b);
  }
  if (vao_) {
    GLuint a = vao_;
    glDeleteVertexArrays(1, &a);
  }
  if (program_) glDeleteProgram(program_);
  // Zeroed names let ensure_gl() build everything again and keep a second call from deleting them
  // twice.
  program_ = vao_ = vbo_ = 0;
  // Must fall with the buffer: otherwise flush() would skip glBufferData and write into a new
  // buffer that has no storage.
  vbo_capacity_ = 0;
}

// A non-zero program_ marks everything here as built. A failed link is remembered, so the error is
// logged once and not at each draw.
bool GuiPass::ensure_gl() {
  if (program_) return true;
  if (gl_failed_) return false;
  const GLuint p = link_program(vertex_source, fragment_source, "GUI", log_);
  if (!p) {
    gl_failed_ = true;
    return false;
  }
  program_ = p;
  u_matrix_ = glGetUniformLocation(p, "u_matrix");
  u_texture_ = glGetUniformLocation(p, "u_texture");

  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  vao_ = vao;
  vbo_ = vbo;
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const auto attrib = [](GLuint index, GLint n, std::size_t offset) {
    glEnableVertexAttribArray(index);
    // The vertex array records the buffer bound at this moment along with the offset, so vbo must
    // be bound first. flush() may later give the same buffer new storage without setting the
    // attributes again.
    glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
  };
  attrib(0, 3, offsetof(Vertex, x));
  attrib(1, 2, offsetof(Vertex, u));
  attrib(2, 4, offsetof(Vertex, r));
  attrib(3, 1, offsetof(Vertex, coverage));
  glBindVertexArray(0);
  return true;
}

unsigned GuiPass::picture_texture(const Picture& picture) {
  if (auto it = pictures_.find(&picture); it != pictures_.end()) return it->second;
  const auto pixels = picture.pixels();
  const glm::ivec2 size = picture.size();
  GLuint t = 0;
  if (picture.ok() && !pixels.empty() && size.x > 0 && size.y > 0) {
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  // A picture that cannot be used is stored as 0, so it is not tried again and add_image() falls
  // back to a plain quad.
  pictures_.emplace(&picture, t);
  return t;
}

void GuiPass::add_quad(unsigned texture, const glm::vec3 corners[4], glm::vec2 uv0, glm::vec2 uv1,
                       const glm::vec4& c, float coverage) {
  // corners: top-left, top-right, bottom-right, bottom-left; uv0 top-left, uv1 bottom-right.
  const glm::vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  constexpr int order[6] = {0, 1, 2, 0, 2, 3};
  // Only the last batch may grow, since the draw order decides what covers what. Quads with
  // textures A, A, B, A become three batches of 12, 6 and 6 vertices.
  if (batches_.empty() || batches_.back().texture != texture)
    batches_.push_back(Batch{texture, static_cast<int>(vertices_.size()), 0});
  for (int i : order)
    vertices_.push_back(Vertex{corners[i].x, corners[i].y, corners[i].z, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, coverage});
  batches_.back().count += 6;
}

void GuiPass::add_text(const Label& label, glm::vec2 origin, glm::vec2 box, float units_per_point,
                       float pixels_per_unit, const glm::mat4* world) {
  if (label.text.empty() || label.color.a * label.fade <= 0.0f) return;
  const FontId font = fonts_.font(label.font.path);
  if (font == no_font) return;
  TextLayoutParams params = TextLayout::params_of(label, font, box, units_per_point);
  // World labels pass a box of zero size, so they have no width to wrap at.
  params.wrap = world == nullptr;
  const LaidText& laid = layout_.layout(label.text, params);
  const float inv_page = 1.0f / static_cast<float>(TextAtlas::page_size);
  for (const PlacedGlyph& g : laid.glyphs) {
    const float px = g.size * pixels_per_unit;
    const int bucket = world ? TextAtlas::world_bucket(px) : TextAtlas::bucket(px);
    const AtlasGlyph& a = atlas_.glyph(font, g.c, bucket);
    if (a.page < 0) continue;
    // A size of 30 drawn from bucket 24 gives 1.25, so a bitmap 16 texels wide covers 20 units.
    const float s = g.size / static_cast<float>(a.bucket);  // layout units per texel
    float x0 = origin.x + g.pen.x + static_cast<float>(a.left) * s;
    float y0 = origin.y + g.pen.y - static_cast<float>(a.top) * s;
    // At the bucket's own size one texel covers about one pixel, and whole-pixel corners keep the
    // glyph from being smeared across neighbours.
    if (!world && a.bucket == static_cast<int>(std::lround(g.size))) {  // texel-exact on screen
      x0 = std::round(x0);
      y0 = std::round(y0);
    }
    const float x1 = x0 + static_cast<float>(a.size.x) * s, y1 = y0 + static_cast<float>(a.size.y) * s;
    // The top edge moves right by a fifth of the quad's height, 4 units for a quad 20 high, while
    // the bottom edge stays put.
    const float shear = g.italic ? (y1 - y0) * 0.2f : 0.0f;
    glm::vec3 q[4] = {{x0 + shear, y0, 0}, {x1 + shear, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    if (world)  // layout space is y down; the label's plane is the object's x (right), y (up)
      for (glm::vec3& p : q) p = glm::vec3(*world * glm::vec4(p.x, -p.y, 0.0f, 1.0f));
    const glm::vec2 uv0 = glm::vec2(a.origin) * inv_page, uv1 = glm::vec2(a.origin + a.size) * inv_page;
    const unsigned key = atlas_key_bit | static_cast<unsigned>(a.page);
    const glm::vec4 colour{glm::vec3(g.color), g.color.a * label.fade};
    add_quad(key, q, uv0, uv1, colour, 1.0f);
    if (g.bold) {  // a second copy a little to the right thickens the strokes
      // On screen the shift is at least one pixel: size 20 would give 0.8 and gets 1, while size
      // 50 gives 2. World units are not pixels, so no minimum applies there.
      const float dx = std::max(g.size * 0.04f, world ? 0.0f : 1.0f);
      glm::vec3 b[4];
      // The w of 0 leaves out the matrix's translation, which q already contains; only the
      // object's turn and scale act on the shift.
      for (int i = 0; i < 4; ++i) b[i] = world ? glm::vec3(*world * glm::vec4(dx, 0, 0, 0)) + q[i] : q[i] + glm::vec3(dx, 0, 0);
      add_quad(key, b, uv0, uv1, colour, 1.0f);
    }
  }
}

void GuiPass::add_image(const Image& image, const Box& box) {
  const glm::vec4& c = image.color;
  if (c.a <= 0.0f) return;
  const glm::vec3 q[4] = {{box.min.x, box.min.y, 0}, {box.max.x, box.min.y, 0}, {box.max.x, box.max.y, 0}, {box.min.x, box.max.y, 0}};
  if (const Picture* p = image.picture_data()) {
    if (const unsigned t = picture_texture(*p)) {
      add_quad(t, q, {0.0f, 0.0f}, {1.0f, 1.0f}, c, 0.0f);
      return;
    }
  }
  // Both uv corners are the same point, so the whole quad reads the white texel and shows the
  // plain colour. The bare key bit means page 0, which lets such quads share a batch with glyphs
  // of that page.
  const glm::vec2 w = TextAtlas::white_texel() / static_cast<float>(TextAtlas::page_size);
  add_quad(atlas_key_bit, q, w, w, c, 1.0f);
}

// Adds the object's own quads, then those of its children, so children are drawn on top. An
// inactive object hides its whole subtree, while one without a Rect still passes the spin on to
// its children.
void GuiPass::walk(GameObject& o, glm::vec2 to_drawable, const glm::mat3& spin_above) {
  if (!o.active_self()) return;
  glm::mat3 spin = spin_above;
  if (const Rect* rect = o.get<Rect>()) {
    const Image* image = o.get<Image>();
    const Text* text = o.get<Text>();
    if (image && !image->is_live()) image = nullptr;
    if (text && !text->is_live()) text = nullptr;
    // Layout and hit tests ignore rotation; drawing turns the rect and everything below it about
    // its pivot (a glow spinning, a needle). Canvas y is up and the screen's down, so a positive
    // turn (counter-clockwise on screen) is a negative angle here.
    const float degrees = quat_to_euler(o.transform.local_rotation).z;
    // The remainder folds whole turns away, so 360 degrees counts as not turned.
    const bool turned = std::fabs(std::remainder(degrees, 360.0f)) > 1e-3f;
    // The box is only asked for when something is drawn or turned. Without one the object adds no
    // quads and hands the spin down unchanged.
    std::optional<Box> sb = image || text || turned ? rect->screen_box() : std::nullopt;
    if (sb && turned) {
      // pivot.y counts up from the bottom edge but screen y runs down: a box from y 100 to 200
      // with pivot.y 0.25 has its pivot at 175.
      const glm::vec2 pivot{sb->min.x + rect->pivot.x * sb->size().x, sb->max.y - rect->pivot.y * sb->size().y};
      const glm::vec2 p = pivot * to_drawable;
      const float a = glm::radians(-degrees), c = std::cos(a), s = std::sin(a);
      // Columns: about p, the turn is x' = R (x - p) + p.
      const glm::mat3 turn{c, s, 0.0f, -s, c, 0.0f, p.x - c * p.x + s * p.y, p.y - s * p.x - c * p.y, 1.0f};
      // The object's own turn acts first, about its unrotated pivot, and the turns from above
      // follow. The reverse order would turn it about a point that its parents have already moved.
      spin = spin_above * turn;
    }
    const std::size_t first = vertices_.size();
    if (sb && (image || text)) {
      const Box box{sb->min * to_drawable, sb->max * to_drawable};
      if (image) add_image(*image, box);
      if (text) {
        // Pixels per point: the rect's screen width over its width in canvas units, which
        // carries the canvas scale and every transform scale above (a screen box means a
        // canvas above).
        const float units = rect->size().x;
        // A box 300 pixels wide over a rect of 200 units gives 1.5 pixels per point. A rect
        // without width cannot be measured this way and takes the canvas scale.
        const float ppp = units > 0.0f ? sb->size().x / units : rect->canvas()->scale_factor();
        // The box is already in drawable pixels, so one layout unit is one pixel and
        // pixels_per_unit is 1.
        add_text(*text, box.min, box.size(), ppp * to_drawable.y, 1.0f, nullptr);
      }
    }
    // Only the vertices added since `first` are turned. Children turn their own with the combined
    // spin, so no vertex is turned twice.
    if (spin != glm::mat3(1.0f)) turn_vertices(first, spin);
  }
  for (std::size_t i = 0; i < o.child_count(); ++i)
    if (GameObject* ch = o.child(i)) walk(*ch, to_drawable, spin);
}

void GuiPass::turn_vertices(std::size_t first, const glm::mat3& spin) {
  for (std::size_t i = first; i < vertices_.size(); ++i) {
    // The 1 as third component brings in the translation column, which keeps the pivot in place.
    const glm::vec3 p = spin * glm::vec3(vertices_[i].x, vertices_[i].y, 1.0f);
    vertices_[i].x = p.x;
    vertices_[i].y = p.y;
  }
}

int GuiPass::flush(const glm::mat4& matrix) {
  if (vertices_.empty()) return 0;
  if (!ensure_gl()) return 0;
  // Has to run before the loop below asks the atlas for page textures, as gathering may have added
  // glyphs.
  atlas_.upload();
  glUseProgram(program_);
  glUniformMatrix4fv(u_matrix_, 1, GL_FALSE, glm::value_ptr(matrix));
  glUniform1i(u_texture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vbo_capacity_) {
    // Doubling keeps reallocations rare: with 10000 bytes held and 10400 needed, the buffer grows
    // to 20000.
    vbo_capacity_ = std::max(bytes, vbo_capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo_capacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that coverage adds up: 0.5 over 0.5 gives 0.75, where
  // GL_SRC_ALPHA would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The corners run clockwise as seen, a back face under GL's default winding, and world labels
  // can also be seen from behind.
  glDisable(GL_CULL_FACE);
  int calls = 0;
  for (const Batch& b : batches_) {
    const unsigned t = (b.texture & atlas_key_bit) ? atlas_.texture(static_cast<int>(b.texture & ~atlas_key_bit)) : b.texture;
    glBindTexture(GL_TEXTURE_2D, t);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++calls;
  }
  glBindVertexArray(0);
  return calls;
}

void GuiPass::draw_world_labels(const glm::mat4& view, const glm::mat4& projection, glm::ivec2 px) {
  vertices_.clear();
  batches_.clear();
  if (meshes_version_ != world_.hierarchy_version()) {
    meshes_.clear();
    for (ObjectId r : world_.roots())
      if (GameObject* o = world_.resolve(r)) o->get_in_children(meshes_);
    meshes_version_ = world_.hierarchy_version();
  }
  // Pixels per world unit at depth 1. For 720 pixels and a 90 degree vertical field of view,
  // [1][1] is 1 and this is 360; at depth 10 a unit then covers 36 pixels.
  const float half_height_px = static_cast<float>(px.y) * 0.5f * projection[1][1];
  for (const TextMesh* mesh : meshes_) {
    // Tested at each draw, because the list also holds labels that are not live.
    if (!mesh->is_live()) continue;
    const glm::mat4 world = mesh->transform().world_matrix();
    // View space looks down -Z, so the sign is flipped to make depth positive in front. Only the
    // label's origin is tested, not its extent.
    const float depth = -(view * world[3]).z;
    if (depth <= 0.0f) continue;  // behind the camera
    // Screen pixels per layout unit at the label's distance, to pick the glyph bucket.
    const float ppu = half_height_px / depth * column_length(world, 1);
    add_text(*mesh, {0.0f, 0.0f}, {0.0f, 0.0f}, text_mesh_units_per_point, ppu, &world);
  }
  // Labels are tested against depth but must not hide one another through it. Writes come back on
  // afterwards, since the mask would also block a later depth clear.
  glDepthMask(GL_FALSE);
  world_calls_ = flush(projection * view);
  glDepthMask(GL_TRUE);
}

void GuiPass::draw_screen(glm::ivec2 px) {
  vertices_.clear();
  batches_.clear();
  live_canvases(world_, canvases_);
  for (Canvas* c : canvases_) {
    const glm::vec2 screen = c->screen();
    // Canvas boxes are in the canvas's screen size, which may differ from the drawable: 1280
    // against 2560 pixels gives a factor of 2. A size of zero falls back to 1.
    const glm::vec2 to_drawable{screen.x > 0.0f ? static_cast<float>(px.x) / screen.x : 1.0f,
                                screen.y > 0.0f ? static_cast<float>(px.y) / screen.y : 1.0f};
    walk(c->object(), to_drawable, glm::mat3(1.0f));
  }
  // Six vertices make a quad, and a bold glyph counts as two.
  screen_quads_ = static_cast<int>(vertices_.size() / 6);
  glDisable(GL_DEPTH_TEST);
  // Bottom and top are swapped to put (0, 0) at the top left with y down, as the quads are laid
  // out.
  const glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(px.x), static_cast<float>(px.y), 0.0f, -1.0f, 1.0f);
  draw_calls_ = world_calls_ + flush(ortho);
  // Cleared so that a later frame without a world pass does not count these calls again.
  world_calls_ = 0;
}

}  // namespace eng
