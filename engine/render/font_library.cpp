/*
 * Loads font files through FreeType, keeps them open for the library's life, and answers metric,
 * advance and glyph queries by font id. An asset path is resolved once: read_asset() fetches and
 * checks the bytes, add() stores the face, and by_asset remembers the id, including the default
 * font's id for a path that failed. Ids are indices into faces, which only grows, so an id stays
 * valid. advance() and render() also keep per-face state: the cached advances and the last pixel
 * size set.
 */
#include "engine/render/font_library.h"

#include "engine/core/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace eng {

namespace {

struct Face {
  std::filesystem::path file;
  // FreeType does not copy a memory font, so these bytes must outlive face.
  std::shared_ptr<const ContentBytes> bytes;  // a content font's file, read by FreeType in place
  FT_Face face = nullptr;
  FontMetrics metrics;
  float units_per_em = 1.0f;
  int pixel_size = 0;  // the size FT_Set_Pixel_Sizes last set
  std::unordered_map<char32_t, float> advances;
};

}  // namespace

struct FontLibrary::Impl {
  Log& log;
  std::shared_ptr<const ContentSource> source;
  FT_Library ft = nullptr;
  std::vector<Face> faces;
  std::map<std::string, FontId, std::less<>> by_asset;  // content asset path -> font
  bool default_looked_up = false;
  FontId default_id = no_font;

  Impl(Log& l, std::shared_ptr<const ContentSource> s) : log(l), source(std::move(s)) {
    if (FT_Init_FreeType(&ft) != 0) {
      ft = nullptr;
      log.error("text: FreeType did not start; text is not drawn");
    }
  }
  ~Impl() {
    // Faces go before the library that owns them. The font bytes are members of faces, so they are
    // still alive while FreeType closes each face.
    for (Face& f : faces) FT_Done_Face(f.face);
    if (ft) FT_Done_FreeType(ft);
  }

  // The pointer is good only until add() grows faces; keep the id instead. no_font (-1) and
  // out-of-range ids give nullptr.
  Face* get(FontId id) { return id >= 0 && id < static_cast<int>(faces.size()) ? &faces[id] : nullptr; }

  // A font file below content/, from its bytes; no_font with `why` set if it cannot be had.
  FontId read_asset(std::string_view asset, std::string& why) {
    // The fault starts as not_found, so having no source at all is reported like a missing file.
    ContentError e{ContentFault::not_found, std::string(asset), {}};
    std::optional<ContentBytes> bytes = source ? source->read(asset, e) : std::nullopt;
    if (!bytes) {
      const bool missing = e.fault == ContentFault::not_found || e.fault == ContentFault::bad_path;
      why = missing ? "'" + std::string(asset) + "' not found below content/" : e.message();
      return no_font;
    }
    auto kept = std::make_shared<const ContentBytes>(std::move(*bytes));
    FT_Face face = nullptr;
    if (!ft || FT_New_Memory_Face(ft, kept->data(), FT_Long(kept->size()), 0, &face) != 0) {
      why = std::string(asset) + " is not a font FreeType reads";
      return no_font;
    }
    // Metrics and advances are divided by units_per_EM, so bitmap-only fonts and a zero em are
    // refused here.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
      why = std::string(asset) + " is not a scalable font";
      FT_Done_Face(face);
      return no_font;
    }
    return add(face, std::filesystem::path(std::string(asset)), std::move(kept));
  }

  FontId add(FT_Face face, const std::filesystem::path& file, std::shared_ptr<const ContentBytes> bytes) {
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    Face f;
    f.file = file;
    f.bytes = std::move(bytes);
    f.face = face;
    // Font units become ems: an ascender of 1638 in a 2048-unit font is about 0.8, which is 16
    // pixels at size 20.
    f.units_per_em = static_cast<float>(face->units_per_EM);
    f.metrics.ascender = static_cast<float>(face->ascender) / f.units_per_em;
    f.metrics.descender = static_cast<float>(face->descender) / f.units_per_em;
    f.metrics.line_height = static_cast<float>(face->height) / f.units_per_em;
    // A font without a line height gets its full extent: 0.8 - (-0.2) = 1.0 ems.
    if (f.metrics.line_height <= 0.0f) f.metrics.line_height = f.metrics.ascender - f.metrics.descender;
    faces.push_back(std::move(f));
    return static_cast<FontId>(faces.size() - 1);
  }
};

FontLibrary::FontLibrary(Log& log, std::shared_ptr<const ContentSource> source)
    : impl_(std::make_unique<Impl>(log, std::move(source))) {}
FontLibrary::~FontLibrary() = default;

FontId FontLibrary::default_font() {
  if (!impl_->default_looked_up) {
    // Set before the attempt, so a failed read is neither repeated nor logged again.
    impl_->default_looked_up = true;
    std::string why;
    impl_->default_id = impl_->read_asset(default_font_asset, why);
    if (impl_->default_id == no_font)
      impl_->log.error("text: no default font (" + why + "; tools/make_font.py writes it); text is not drawn");
    else
      impl_->by_asset.emplace(std::string(default_font_asset), impl_->default_id);
  }
  return impl_->default_id;
}

FontId FontLibrary::font(std::string_view asset_path) {
  if (asset_path.empty()) return default_font();
  if (auto it = impl_->by_asset.find(asset_path); it != impl_->by_asset.end()) return it->second;
  std::string why;
  FontId id = impl_->read_asset(asset_path, why);
  if (id == no_font) {
    impl_->log.warn("text: font asset " + why + "; using the default font");
    id = default_font();
  }
  // The fallback id is stored under the failed path too, so its warning appears once and the file
  // is not read again.
  impl_->by_asset.emplace(std::string(asset_path), id);
  return id;
}

std::filesystem::path FontLibrary::file(FontId font) const {
  const Face* f = impl_->get(font);
  return f ? f->file : std::filesystem::path{};
}

FontMetrics FontLibrary::metrics(FontId font) const {
  const Face* f = impl_->get(font);
  return f ? f->metrics : FontMetrics{};
}

float FontLibrary::advance(FontId font, char32_t c) {
  Face* f = impl_->get(font);
  if (!f) return 0.0f;
  if (auto it = f->advances.find(c); it != f->advances.end()) return it->second;
  // FT_LOAD_NO_SCALE leaves the advance in font units: 1024 in a 2048-unit font is 0.5 ems. A
  // failed lookup is cached as 0.
  FT_Fixed adv = 0;
  const FT_UInt index = FT_Get_Char_Index(f->face, c);
  float em = 0.0f;
  if (FT_Get_Advance(f->face, index, FT_LOAD_NO_SCALE, &adv) == 0) em = static_cast<float>(adv) / f->units_per_em;
  f->advances.emplace(c, em);
  return em;
}

bool FontLibrary::has_glyph(FontId font, char32_t c) const {
  const Face* f = impl_->get(font);
  return f && FT_Get_Char_Index(f->face, c) != 0;
}

bool FontLibrary::render(FontId font, char32_t c, int pixel_size, GlyphBitmap& out) {
  out.width = out.height = out.left = out.top = 0;
  out.pixels.clear();
  Face* f = impl_->get(font);
  if (!f || pixel_size <= 0) return false;
  // The size is state of the face, so it is set only when it changes; pixel_size is updated after
  // success, which makes a failed size be tried again.
  if (f->pixel_size != pixel_size) {
    if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return false;
    f->pixel_size = pixel_size;
  }
  // Index 0, for a character the font lacks, loads the missing-glyph box.
  const FT_UInt index = FT_Get_Char_Index(f->face, c);
  if (FT_Load_Glyph(f->face, index, FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_GlyphSlot slot = f->face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return bm.width == 0;  // only 8-bit coverage is packed
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  // Rows are copied one by one because the pitch may be wider than the glyph, while out.pixels is
  // packed without padding.
  for (int y = 0; y < out.height; ++y) {
    // The pitch steps one row down whatever the flow; buffer is the top row.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(bm.pitch) * y;
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width, row, out.width);
  }
  return true;
}

}  // namespace eng
