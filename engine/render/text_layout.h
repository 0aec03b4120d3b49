// TextLayout: places a label's glyphs in its box — UTF-8 decoding, rich-text tags, wrapping at
// the box width (between words, and between any two CJK characters), line spacing, the 9-way
// alignment and automatic sizing (the largest size between min and max, in whole points down
// from max, whose text fits the box; min when none does).
// Units: sizes are points; `units_per_point` turns them into layout units (screen pixels for a
// screen label, world units for a label on a 3D object). Positions are layout units from the
// box's top-left corner, y down, each glyph's pen on its baseline.
// Depends on: FontLibrary for advances and vertical metrics only (no GL, no rendering).
// Traps: the result is held by the TextLayout and overwritten by its next call. Buffers are
// kept, so steady frames do not allocate once warm. Invalid UTF-8 shows U+FFFD. Only the
// recognised tags are markup (<b>, <i>, <color=#rrggbb[aa]> or a colour name, <size=N> and
// their closing forms); anything else, and every tag with rich text off, is shown as typed.
#pragma once

#include "engine/gui/label.h"
#include "engine/render/font_library.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace eng {

/// Decodes one UTF-8 character at `pos` and moves `pos` past it; a malformed or truncated
/// sequence gives U+FFFD and moves past one byte. `pos` must be < text.size().
char32_t decode_utf8(std::string_view text, std::size_t& pos);

/// What to lay out and where.
struct TextLayoutParams {
  FontId font = no_font;
  float font_size = 14.0f;           ///< points
  bool auto_size = false;            ///< pick the size in min_size..max_size
  float min_size = 10.0f;            ///< points
  float max_size = 40.0f;            ///< points
  float line_spacing = 1.0f;         ///< multiple of the font's line height
  TextAlignment alignment = TextAlignment::upper_left;
  bool rich_text = true;
  glm::vec4 color{1.0f};             ///< RGBA 0-1, the text's colour outside colour tags
  glm::vec2 box{0.0f};               ///< layout units; the text is aligned in it
  bool wrap = true;                  ///< break lines at box.x (when box.x > 0)
  float units_per_point = 1.0f;      ///< layout units per point
};

struct PlacedGlyph {
  char32_t c = 0;
  glm::vec2 pen{0.0f};   ///< layout units from the box's top-left, y down, on the baseline
  float size = 0.0f;     ///< layout units per em
  glm::vec4 color{1.0f};
  bool bold = false;
  bool italic = false;
};

struct TextLine {
  int first = 0;          ///< index of its first glyph in LaidText::glyphs
  int count = 0;          ///< visible glyphs on the line
  float width = 0.0f;     ///< layout units, trailing spaces excluded
  float baseline = 0.0f;  ///< layout units from the box top
};

struct LaidText {
  std::vector<PlacedGlyph> glyphs;  ///< visible characters only (no spaces, no tags)
  std::vector<TextLine> lines;
  float font_size = 0.0f;           ///< points used (auto sizing's choice)
  glm::vec2 extent{0.0f};           ///< layout units: widest line, height of all lines
  bool fits = true;                 ///< the text lies inside the box
};

class TextLayout {
 public:
  explicit TextLayout(FontLibrary& fonts) : fonts_(fonts) {}

  /// Lays `text` out; the result stays valid until the next call.
  const LaidText& layout(std::string_view text, const TextLayoutParams& params);
  /// The parameters of a label's settings (font resolved by the caller).
  static TextLayoutParams params_of(const Label& label, FontId font, glm::vec2 box, float units_per_point);

 private:
  struct Item {               // one character after tag parsing
    char32_t c;
    float advance_em;
    float size_pt;            // 0: the base size
    glm::vec4 color;
    bool bold, italic;
  };
  void parse(std::string_view text, const TextLayoutParams& p);
  /// Breaks and places the items at `size_pt` into out_; true when they fit the box.
  [[nodiscard]] bool place(const TextLayoutParams& p, float size_pt);

  FontLibrary& fonts_;
  std::vector<Item> items_;
  std::vector<glm::vec4> color_stack_;
  std::vector<float> size_stack_;
  LaidText out_;
};

}  // namespace eng
