/*
 * Turns font files into indices into one growing vector of faces, and answers metrics, advances
 * and bitmaps from those faces. System files come in through load and content bytes through
 * load_asset; both hand an opened face to add, which accepts only scalable ones. Lookups are
 * remembered even when they fail: by_file keeps no_font, and by_asset keeps the id of the default
 * font used instead. Faces are not removed before the library is destroyed, so an id stays valid
 * for the library's lifetime.
 */
#include "engine/render/font_library.h"

#include "engine/core/log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace eng {

namespace {

// The FT_Face is a bare handle that moving or destroying a Face does not close; Impl's destructor
// does that.
struct Face {
  std::filesystem::path file;
  std::shared_ptr<const ContentBytes> bytes;  // a content font's file, read by FreeType in place
  FT_Face face = nullptr;
  FontMetrics metrics;
  float units_per_em = 1.0f;
  // Starts at 0, a size render refuses, so the first render of a face sets its size.
  int pixel_size = 0;  // the size FT_Set_Pixel_Sizes last set
  // Held in ems, so one entry per character serves every pixel size.
  std::unordered_map<char32_t, float> advances;
};

// Characters a default font must have to count as CJK-capable ("你好").
constexpr FcChar32 cjk_probe[] = {0x4F60, 0x597D};

struct FoundFont {
  std::string file;
  int index = 0;
};

// The first font fontconfig ranks for `pattern_text` that covers `probe` (every font, when
// `probe` is empty).
std::optional<FoundFont> find_font(FcConfig* config, const char* pattern_text, std::span<const FcChar32> probe) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  if (!pattern) return std::nullopt;
  // FcFontSort expects both substitutions first: one applies the configuration's rules to the
  // pattern, the other fills in values the pattern leaves unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  std::optional<FoundFont> found;
  for (int i = 0; set && i < set->nfont && !found; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    FcCharSet* chars = nullptr;
    bool covers = true;
    if (!probe.empty()) {
      covers = FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && chars;
      // The && stops once covers is false, so chars is not touched when the font gave no character
      // set.
      for (FcChar32 c : probe) covers = covers && FcCharSetHasChar(chars, c);
    }
    if (!covers) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The file string belongs to fontconfig's pattern; FoundFont copies it before the set is
    // destroyed.
    found = FoundFont{reinterpret_cast<const char*>(file), index};
  }
  if (set) FcFontSetDestroy(set);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

struct FontLibrary::Impl {
  Log& log;
  std::shared_ptr<const ContentSource> source;
  FT_Library ft = nullptr;
  std::vector<Face> faces;
  std::map<std::string, FontId, std::less<>> by_file;   // file path (and face index) -> font
  std::map<std::string, FontId, std::less<>> by_asset;  // content asset path -> font
  bool default_looked_up = false;
  FontId default_id = no_font;

  Impl(Log& l, std::shared_ptr<const ContentSource> s) : log(l), source(std::move(s)) {
    if (FT_Init_FreeType(&ft) != 0) {
      ft = nullptr;
      log.error("text: FreeType did not start; text is not drawn");
    }
  }
  // Faces close before the FreeType library they belong to, and while the vector still holds the
  // content bytes they read, since members are destroyed only after this body.
  ~Impl() {
    for (Face& f : faces) FT_Done_Face(f.face);
    if (ft) FT_Done_FreeType(ft);
  }

  // The pointer holds only until the next add, which may reallocate the vector. Any id out of
  // range, no_font included, gives null.
  Face* get(FontId id) { return id >= 0 && id < static_cast<int>(faces.size()) ? &faces[id] : nullptr; }

  // One file can hold several faces, so the index is part of the key: "a.ttc#0" and "a.ttc#1" are
  // separate fonts.
  FontId load(const std::filesystem::path& file, int index) {
    std::string key = file.string() + "#" + std::to_string(index);
    if (auto it = by_file.find(key); it != by_file.end()) return it->second;
    FT_Face face = nullptr;
    FontId id = no_font;
    if (ft && FT_New_Face(ft, file.c_str(), index, &face) == 0) {
      id = add(face, file, nullptr);
    } else {
      log.warn("text: cannot read font file " + file.string());
    }
    // A failure is stored too, so asking for the same file again returns no_font without another
    // warning.
    by_file.emplace(std::move(key), id);
    return id;
  }

  // A font shipped under content/, from its bytes.
  FontId load_asset(std::string_view asset, ContentBytes bytes) {
    // Putting the bytes behind a shared_ptr before opening the face keeps the address FreeType
    // reads from unchanged when the Face moves into the vector or the vector grows.
    auto kept = std::make_shared<const ContentBytes>(std::move(bytes));
    FT_Face face = nullptr;
    if (ft && FT_New_Memory_Face(ft, kept->data(), FT_Long(kept->size()), 0, &face) == 0)
      return add(face, std::filesystem::path(std::string(asset)), std::move(kept));
    log.warn("text: cannot read font file " + std::string(asset) + " (not a font FreeType reads)");
    return no_font;
  }

  // Takes over the open face: it is either stored in faces or closed here, so callers must not
  // close it themselves.
  FontId add(FT_Face face, const std::filesystem::path& file, std::shared_ptr<const ContentBytes> bytes) {
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
      log.warn("text: font file " + file.string() + " is not a scalable font");
      FT_Done_Face(face);
      return no_font;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    Face f;
    f.file = file;
    f.bytes = std::move(bytes);
    f.face = face;
    f.units_per_em = static_cast<float>(face->units_per_EM);
    f.metrics.ascender = static_cast<float>(face->ascender) / f.units_per_em;
    f.metrics.descender = static_cast<float>(face->descender) / f.units_per_em;
    f.metrics.line_height = static_cast<float>(face->height) / f.units_per_em;
    // The descender is negative, so subtracting it adds its depth: 0.9 - (-0.2) gives a line
    // height of 1.1 ems.
    if (f.metrics.line_height <= 0.0f) f.metrics.line_height = f.metrics.ascender - f.metrics.descender;
    faces.push_back(std::move(f));
    return static_cast<FontId>(faces.size() - 1);
  }

  FontId find_default() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
      log.error("text: fontconfig did not start; text is not drawn");
      return no_font;
    }
    // The first search insists on both probe characters; only when no font has them does the
    // second accept the best-ranked sans-serif, with a warning.
    std::optional<FoundFont> found =
        find_font(config, "WenQuanYi Micro Hei,sans-serif:lang=zh-cn", cjk_probe);
    if (!found) {
      found = find_font(config, "sans-serif", {});
      if (found)
        log.warn("text: no CJK font installed (fonts-wqy-microhei); Chinese text shows as boxes, using " +
                 found->file);
    }
    // found owns its copy of the path, so the configuration can be released before load uses it.
    FcConfigDestroy(config);
    if (!found) {
      log.error("text: no font found through fontconfig (install fonts-wqy-microhei); text is not drawn");
      return no_font;
    }
    return load(found->file, found->index);
  }
};

FontLibrary::FontLibrary(Log& log, std::shared_ptr<const ContentSource> source)
    : impl_(std::make_unique<Impl>(log, std::move(source))) {}
FontLibrary::~FontLibrary() = default;

FontId FontLibrary::default_font() {
  // A separate flag is needed because no_font is also a possible result; without it, a failed
  // search would run and log on every call.
  if (!impl_->default_looked_up) {
    impl_->default_looked_up = true;
    impl_->default_id = impl_->find_default();
  }
  return impl_->default_id;
}

FontId FontLibrary::font(std::string_view asset_path) {
  if (asset_path.empty()) return default_font();
  if (auto it = impl_->by_asset.find(asset_path); it != impl_->by_asset.end()) return it->second;
  FontId id = no_font;
  // Preset to not_found so that, with no source to fill it in, the warning below still reports the
  // asset as missing.
  ContentError e{ContentFault::not_found, std::string(asset_path), {}};
  std::optional<ContentBytes> bytes = impl_->source ? impl_->source->read(asset_path, e) : std::nullopt;
  if (bytes) id = impl_->load_asset(asset_path, std::move(*bytes));
  if (id == no_font) {
    // When bytes were read but rejected, load_asset or add has already logged why, so only a
    // failed read is reported here.
    if (!bytes) {
      const bool missing = e.fault == ContentFault::not_found || e.fault == ContentFault::bad_path;
      impl_->log.warn("text: font asset '" + std::string(asset_path) + "' " +
                      (missing ? std::string("not found below content/") : e.message()) + "; using the default font");
    }
    id = default_font();
  }
  // The fallback is cached under the asset path as well, so a bad asset is read and logged once.
  impl_->by_asset.emplace(std::string(asset_path), id);
  return id;
}

FontId FontLibrary::load_file(const std::filesystem::path& file) { return impl_->load(file, 0); }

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
  FT_Fixed adv = 0;
  const FT_UInt index = FT_Get_Char_Index(f->face, c);
  float em = 0.0f;
  // FT_LOAD_NO_SCALE yields font units: an advance of 1024 at 2048 units per em is 0.5 em, or 12
  // pixels at size 24. If the call fails, 0 is cached.
  if (FT_Get_Advance(f->face, index, FT_LOAD_NO_SCALE, &adv) == 0) em = static_cast<float>(adv) / f->units_per_em;
  f->advances.emplace(c, em);
  return em;
}

bool FontLibrary::has_glyph(FontId font, char32_t c) const {
  const Face* f = impl_->get(font);
  return f && FT_Get_Char_Index(f->face, c) != 0;
}

bool FontLibrary::render(FontId font, char32_t c, int pixel_size, GlyphBitmap& out) {
  // Cleared before any check, so each false return leaves out empty; clear keeps the vector's
  // capacity for the next glyph.
  out.width = out.height = out.left = out.top = 0;
  out.pixels.clear();
  Face* f = impl_->get(font);
  if (!f || pixel_size <= 0) return false;
  if (f->pixel_size != pixel_size) {
    if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return false;
    f->pixel_size = pixel_size;
  }
  const FT_UInt index = FT_Get_Char_Index(f->face, c);
  if (FT_Load_Glyph(f->face, index, FT_LOAD_TARGET_LIGHT) != 0) return false;
  // The slot belongs to the face and is overwritten by its next glyph load, hence the copy into
  // out.
  FT_GlyphSlot slot = f->face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return bm.width == 0;  // only 8-bit coverage is packed
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  // Rows are copied one by one because the pitch may exceed the width: at width 10 and pitch 12,
  // row 2 starts at byte 24 in the source and at 20 in the packed output.
  for (int y = 0; y < out.height; ++y) {
    // The pitch steps one row down whatever the flow; buffer is the top row.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(bm.pitch) * y;
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width, row, out.width);
  }
  return true;
}

}  // namespace eng
