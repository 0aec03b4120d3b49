// TextAtlas: glyph bitmaps packed into atlas pages, filled on demand, one entry per font, pixel
// size bucket and character. Each page is an 8-bit coverage image and, once upload() runs with
// a GL context, a texture that receives only the rows changed since the last upload
// (glTexSubImage2D). A full page starts a new one. Every page begins with a small block of
// full coverage, so plain colour quads batch with text.
// Depends on: FontLibrary (bitmaps); GL through epoxy in text_atlas.cpp, only in upload() and
// the destructor.
// Traps: packing works without GL (tests use it so); textures are created at the first upload
// and freed by release_gl() or the destructor, which need the same context current. Sizes are
// bucketed (bucket()), and quads scale the bucket's bitmap to the exact size.
#pragma once

#include "engine/render/font_library.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

/// Where a glyph lies in the atlas, and how to place it (pixels at its bucket size).
struct AtlasGlyph {
  int page = -1;            ///< atlas page; -1: nothing to draw (whitespace, no font)
  glm::ivec2 origin{0};     ///< top-left texel in the page
  glm::ivec2 size{0};       ///< texels
  int left = 0;             ///< pixels from the pen to the left edge
  int top = 0;              ///< pixels from the baseline up to the top edge
  int bucket = 0;           ///< the pixel size it was rendered at
};

class TextAtlas {
 public:
  static constexpr int page_size = 1024;  ///< texels, square pages
  static constexpr int max_bucket = 128;  ///< larger text scales this bucket's bitmaps up

  explicit TextAtlas(FontLibrary& fonts);
  ~TextAtlas();
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;

  /// The pixel size glyphs for text of `pixel_size` pixels per em are rendered at: whole
  /// pixels up to 24, then steps of 4, at most max_bucket; at least 1.
  static int bucket(float pixel_size);
  /// The coarser bucket of labels in the 3D scene, whose on-screen size changes every frame as
  /// the camera moves: 16, 32, 64 or max_bucket, the smallest at least `pixel_size` (drawn
  /// smaller by filtering), so few sizes of each glyph are ever rendered.
  static int world_bucket(float pixel_size);

  /// The glyph, rendered and packed at its first request.
  const AtlasGlyph& glyph(FontId font, char32_t c, int bucket);

  int page_count() const { return static_cast<int>(pages_.size()); }
  /// A page's coverage texels, rows from the top (page_size * page_size).
  const std::vector<std::uint8_t>& page_pixels(int page) const { return pages_[page].pixels; }

  /// Centre of a block of full-coverage texels on every page, for plain colour quads (texels).
  static glm::vec2 white_texel();

  /// Creates missing textures and sends changed rows to GL. Needs a current GL context.
  void upload();
  /// A page's GL texture name (0 before the first upload).
  unsigned texture(int page) const { return pages_[page].texture; }
  /// Frees the textures (context current); the next upload() recreates them.
  void release_gl();

 private:
  struct Page {
    std::vector<std::uint8_t> pixels;
    unsigned texture = 0;
    int shelf_y = 0, shelf_h = 0, cursor_x = 0;  // shelf packer
    int dirty_min = 0, dirty_max = 0;            // rows [min, max) changed since upload
  };
  void place(const GlyphBitmap& b, AtlasGlyph& g);
  void ensure_first_page();
  void add_page();

  FontLibrary& fonts_;
  std::vector<Page> pages_;
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
  GlyphBitmap scratch_;
};

}  // namespace eng
