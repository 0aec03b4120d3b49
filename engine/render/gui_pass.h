// GuiPass: draws the GUI model with GL — the renderer's OverlayPass.
//   Screen: every live root Canvas in sort order (at equal order, hierarchy order), each
//   canvas's objects in hierarchy order (parents below children, earlier siblings below later
//   ones, as the Gui hit-tests them reversed): an Image as its picture tinted by its colour (no
//   picture, or one that cannot be read: a plain quad of the colour), a Text as its laid-out
//   glyphs, both in their Rect's screen_box(). Consecutive quads that share a texture go in one
//   draw call; the whole frame's vertices are sent in one buffer upload.
//   World: every live TextMesh, in the plane of its object's X (right) and Y (up) axes, read by
//   a camera looking along the object's forward (+Z), centred per its alignment on the
//   object's position; one point of font size is text_mesh_units_per_point world units, times
//   the object's scale. Depth tested against the scene, not written.
// Fonts: the label's font asset (below content/) or the default CJK font; glyphs come from a
// TextAtlas filled on demand.
// Depends on: World (objects; services Device through Canvas, Pictures from the Gui), Log,
// FontLibrary, TextAtlas, TextLayout; GL through epoxy in gui_pass.cpp only.
// Traps: GL objects are created at the first draw, with the renderer's context current, and
// must be freed with release_gl() (or by the destructor) while that context is still current.
// Picture textures are uploaded once per picture and kept. A frame allocates nothing once the
// buffers have grown to the largest frame (new glyphs and pictures excepted).
#pragma once

#include <glm/mat3x3.hpp>

#include "engine/render/font_library.h"
#include "engine/render/render_pass.h"
#include "engine/render/text_atlas.h"
#include "engine/render/text_layout.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

struct Box;
class Canvas;
class Content;
class GameObject;
class Image;
class Label;
class Log;
class Picture;
class TextMesh;
class World;

class GuiPass final : public OverlayPass {
 public:
  /// World units of one point of a TextMesh's font size, at object scale 1.
  static constexpr float text_mesh_units_per_point = 0.1f;

  /// Font assets are read from `fonts` (none: every label uses the default font).
  GuiPass(World& world, Log& log, std::shared_ptr<const ContentSource> fonts = {});
  /// Font assets are read from the content's source.
  GuiPass(World& world, Log& log, const Content& content);
  ~GuiPass() override;
  GuiPass(const GuiPass&) = delete;
  GuiPass& operator=(const GuiPass&) = delete;

  /// Publishes this pass as the World's OverlayPass (and GuiPass) service.
  void install();

  // OverlayPass
  void draw_world_labels(const glm::mat4& view, const glm::mat4& projection, glm::ivec2 px) override;
  void draw_screen(glm::ivec2 px) override;
  int last_draw_calls() const override { return draw_calls_; }

  /// Frees every GL object (the context current); the next draw creates them again.
  void release_gl();

  FontLibrary& fonts() { return fonts_; }
  TextAtlas& atlas() { return atlas_; }
  /// Quads of the last draw_screen() (images and glyphs).
  int last_screen_quads() const { return screen_quads_; }

 private:
  struct Vertex {
    float x, y, z;     // screen pixels (z 0), or world units
    float u, v;        // texels / texture size
    float r, g, b, a;
    float coverage;    // 1: the texture's red channel is alpha (glyphs); 0: RGBA (pictures)
  };
  struct Batch {
    unsigned texture;
    int first, count;  // vertices
  };
  [[nodiscard]] bool ensure_gl();
  /// `spin`: the turn of the rects above about their pivots, in drawable pixels (identity: none).
  void walk(GameObject& o, glm::vec2 to_drawable, const glm::mat3& spin);
  /// Turns the corners of the vertices from `first` on by `spin`.
  void turn_vertices(std::size_t first, const glm::mat3& spin);
  void add_image(const Image& image, const Box& box);
  /// Lays a label out in `box` (layout units) with its top-left at `origin`, in screen pixels,
  /// or in the label's plane of `world` when given.
  void add_text(const Label& label, glm::vec2 origin, glm::vec2 box, float units_per_point,
                float pixels_per_unit, const glm::mat4* world);
  void add_quad(unsigned texture, const glm::vec3 corners[4], glm::vec2 uv0, glm::vec2 uv1,
                const glm::vec4& colour, float coverage);
  unsigned picture_texture(const Picture& picture);
  /// Draws the gathered quads through `matrix`; the number of draw calls.
  int flush(const glm::mat4& matrix);

  World& world_;
  Log& log_;
  FontLibrary fonts_;
  TextAtlas atlas_;
  TextLayout layout_;

  // GL objects (0 until ensure_gl()).
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int u_matrix_ = -1, u_texture_ = -1;
  bool gl_failed_ = false;
  std::size_t vbo_capacity_ = 0;
  std::unordered_map<const Picture*, unsigned> pictures_;

  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<Canvas*> canvases_;
  // Every TextMesh of the tree in hierarchy order, live or not, as found at meshes_version_ of
  // the world's hierarchy: found again only once an object or component came, went or moved.
  std::vector<TextMesh*> meshes_;
  std::uint64_t meshes_version_ = 0;
  int draw_calls_ = 0, world_calls_ = 0, screen_quads_ = 0;
};

}  // namespace eng
