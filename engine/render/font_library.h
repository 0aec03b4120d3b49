// FontLibrary: the fonts text is drawn with, all read from the content: the default font is
// the content's fonts/default.ttf (a CJK font cut down to the characters the game shows, made
// by tools/make_font.py), and a label's font asset names another file below content/. No
// system font is looked up, so every platform draws the same glyphs. Gives the metrics layout
// needs (in ems, so they scale linearly with the size) and glyph bitmaps for the atlas.
// Depends on: FreeType (only in font_library.cpp), the ContentSource fonts are read from
// (normally the Content's; FreeType reads them from memory, kept while the face lives), Log.
// Traps: without a source, or with no readable fonts/default.ttf in it, default_font() is
// no_font (one log line) and text draws nothing; every query on no_font answers zeros. A font
// asset that is missing or bad is logged once and falls back to the default. A character the
// font lacks draws as its missing-glyph box (tools/make_font.py --check keeps every shown text
// covered). Main thread only.
#pragma once

#include "engine/content/content_source.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {

class Log;

/// Index of a loaded font; no_font when there is none.
using FontId = int;
inline constexpr FontId no_font = -1;

/// Vertical metrics of a font, in ems (multiply by the pixel size). y up from the baseline.
struct FontMetrics {
  float ascender = 0.0f;     ///< ems above the baseline
  float descender = 0.0f;    ///< ems below the baseline (negative)
  float line_height = 0.0f;  ///< ems from one baseline to the next at line spacing 1
};

/// A rendered glyph: 8-bit coverage, rows from the top.
struct GlyphBitmap {
  int width = 0;          ///< pixels
  int height = 0;         ///< pixels
  int left = 0;           ///< pixels from the pen to the bitmap's left edge
  int top = 0;            ///< pixels from the baseline up to the bitmap's top row
  std::vector<std::uint8_t> pixels;  ///< width * height coverage values (reused between calls)
};

class FontLibrary {
 public:
  /// Font assets are read from `source`; none: every asset falls back to the default.
  explicit FontLibrary(Log& log, std::shared_ptr<const ContentSource> source = {});
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// Where the default font is below content/.
  static constexpr std::string_view default_font_asset = "fonts/default.ttf";

  /// The content's default font, read once; no_font (logged) if it is missing or bad.
  FontId default_font();
  /// The font of a content asset path; empty, missing or bad: the default font.
  FontId font(std::string_view asset_path);
  /// The asset path behind a font, empty for no_font.
  std::filesystem::path file(FontId font) const;

  FontMetrics metrics(FontId font) const;
  /// Horizontal advance of a character, ems (unhinted, so it scales linearly); a character
  /// the font lacks advances as the font's missing-glyph box. Cached per character.
  float advance(FontId font, char32_t c);
  /// Renders `c` at `pixel_size` (pixels per em) into `out`; false (out empty) for no_font.
  /// Whitespace renders as an empty bitmap.
  [[nodiscard]] bool render(FontId font, char32_t c, int pixel_size, GlyphBitmap& out);
  /// Whether the font has a glyph of its own for `c`.
  [[nodiscard]] bool has_glyph(FontId font, char32_t c) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
