/*
 * Rasterises glyphs on first request and packs them into page images in memory, which upload()
 * later mirrors to GL textures. glyph() looks in the map, and on a miss renders into scratch_ and
 * calls place(), which copies the bitmap and widens the page's range of dirty rows. upload() must
 * run after the glyphs are requested and before drawing with them. Since the pixels stay in
 * memory, textures can be freed and rebuilt.
 */
#include "engine/render/text_atlas.h"

#include "engine/render/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

constexpr int padding = 1;  // empty texels around each glyph, so linear filtering stays inside
constexpr int white_block = 4;  // solid texels at (0, 0) of every page, for plain quads

// Font in the top 16 bits, bucket in the next 16, character in the low 32: font 1, bucket 24, 'A'
// gives 0x0001001800000041.
std::uint64_t key_of(FontId font, char32_t c, int bucket) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(font) & 0xFFFF) << 48) |
         (static_cast<std::uint64_t>(bucket & 0xFFFF) << 32) | static_cast<std::uint64_t>(c);
}

}  // namespace

TextAtlas::TextAtlas(FontLibrary& fonts) : fonts_(fonts) {}

TextAtlas::~TextAtlas() { release_gl(); }

int TextAtlas::bucket(float pixel_size) {
  if (!(pixel_size > 1.0f)) return 1;  // also NaN
  if (pixel_size <= 24.0f) return static_cast<int>(std::lround(pixel_size));
  // Rounds to the nearest multiple of 4: 30 becomes 32, 25 becomes 24.
  const int stepped = static_cast<int>(std::lround(pixel_size / 4.0f)) * 4;
  return std::min(stepped, max_bucket);
}

int TextAtlas::world_bucket(float pixel_size) {
  // 20 gives 32 and 65 gives max_bucket; the negated comparison sends NaN to 16.
  for (int b = 16; b < max_bucket; b *= 2)
    if (!(pixel_size > static_cast<float>(b))) return b;
  return max_bucket;
}

const AtlasGlyph& TextAtlas::glyph(FontId font, char32_t c, int bucket) {
  const std::uint64_t key = key_of(font, c, bucket);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  AtlasGlyph g;
  g.bucket = bucket;
  if (fonts_.render(font, c, bucket, scratch_)) {
    g.left = scratch_.left;
    g.top = scratch_.top;
    if (scratch_.width > 0 && scratch_.height > 0) place(scratch_, g);
  }
  // Failed and empty glyphs are stored too, with page -1, so they are not rendered again.
  // References into an unordered_map survive later insertions.
  return glyphs_.emplace(key, g).first->second;
}

void TextAtlas::ensure_first_page() {
  if (!pages_.empty()) return;
  add_page();
}

void TextAtlas::add_page() {
  Page p;
  p.pixels.assign(static_cast<std::size_t>(page_size) * page_size, 0);
  for (int y = 0; y < white_block; ++y)
    std::memset(p.pixels.data() + static_cast<std::size_t>(y) * page_size, 0xFF, white_block);
  // The first shelf starts to the right of the white block and is at least as tall, so no glyph
  // overwrites it.
  p.cursor_x = white_block + padding;
  p.shelf_h = white_block + padding;
  p.dirty_min = 0;
  p.dirty_max = white_block;
  pages_.push_back(std::move(p));
}

void TextAtlas::place(const GlyphBitmap& b, AtlasGlyph& g) {
  const int w = std::min(b.width, page_size - 2 * padding);
  const int h = std::min(b.height, page_size - 2 * padding);
  ensure_first_page();
  Page* p = &pages_.back();
  // Glyphs go left to right on a shelf as tall as its tallest glyph. A 10 x 12 glyph first on a
  // page lands at (5, 1) and makes the shelf 13 high, so the next shelf's glyphs start at row 14,
  // leaving row 13 empty.
  if (p->cursor_x + w + padding > page_size) {  // next shelf
    p->shelf_y += p->shelf_h;
    p->shelf_h = 0;
    p->cursor_x = padding;
  }
  if (p->shelf_y + h + padding > page_size) {  // page full: a new one
    add_page();
    // add_page() may move the vector's storage, so the pointer has to be fetched again.
    p = &pages_.back();
    p->shelf_y += p->shelf_h;
    p->shelf_h = 0;
    p->cursor_x = padding;
  }
  const int x = p->cursor_x, y = p->shelf_y + padding;
  for (int row = 0; row < h; ++row)
    std::memcpy(p->pixels.data() + static_cast<std::size_t>(y + row) * page_size + x,
                b.pixels.data() + static_cast<std::size_t>(row) * b.width, w);
  p->cursor_x += w + padding;
  p->shelf_h = std::max(p->shelf_h, h + padding);
  if (p->dirty_max <= p->dirty_min) {
    p->dirty_min = y;
    p->dirty_max = y + h;
  } else {
    p->dirty_min = std::min(p->dirty_min, y);
    p->dirty_max = std::max(p->dirty_max, y + h);
  }
  g.page = static_cast<int>(pages_.size()) - 1;
  g.origin = {x, y};
  g.size = {w, h};
}

void TextAtlas::upload() {
  // Even without text, plain quads need a page for their white texel.
  ensure_first_page();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (Page& p : pages_) {
    if (p.texture == 0) {
      GLuint t = 0;
      glGenTextures(1, &t);
      p.texture = t;
      glBindTexture(GL_TEXTURE_2D, t);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, page_size, page_size, 0, GL_RED, GL_UNSIGNED_BYTE, p.pixels.data());
      p.dirty_min = p.dirty_max = 0;
      continue;
    }
    if (p.dirty_max <= p.dirty_min) continue;
    glBindTexture(GL_TEXTURE_2D, p.texture);
    // Whole rows are sent, so the source needs no row stride: dirty rows 14 to 26 send 12 x 1024
    // bytes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirty_min, page_size, p.dirty_max - p.dirty_min, GL_RED,
                    GL_UNSIGNED_BYTE, p.pixels.data() + static_cast<std::size_t>(p.dirty_min) * page_size);
    p.dirty_min = p.dirty_max = 0;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// The point (2, 2) is the corner shared by four solid texels, so linear filtering still reads full
// coverage.
glm::vec2 TextAtlas::white_texel() { return {white_block * 0.5f, white_block * 0.5f}; }

void TextAtlas::release_gl() {
  for (Page& p : pages_) {
    // Pages without a texture make no GL call, so an atlas that was never uploaded can be
    // destroyed without a context.
    if (p.texture == 0) continue;
    GLuint t = p.texture;
    glDeleteTextures(1, &t);
    p.texture = 0;
  }
}

}  // namespace eng
