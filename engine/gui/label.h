// Label: the text settings shared by screen labels (Text) and labels on 3D objects (TextMesh):
// text, font, size with optional automatic sizing, line spacing, colour, alignment, rich text.
// Depends on: nothing but the component model; a renderer lays the glyphs out later.
// Traps: set_text()/set_number() reuse the text's buffer, so steady frames do not allocate once
// it has grown; assigning `text` directly may. Rich text tags (<b>, <color=#f00>, ...) are part
// of `text` and are not shown when rich_text is on. `fade` is for drawing alone (not a content
// field): it fades the text out without touching `color`, which tweens may be changing.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

enum class TextAlignment {
  upper_left, upper_center, upper_right,
  middle_left, middle_center, middle_right,
  lower_left, lower_center, lower_right,
};

/// The content names of TextAlignment ("upper_left", ...).
const std::vector<std::pair<std::string, TextAlignment>>& text_alignment_names();

class Label : public Component {
 public:
  std::string text;
  AssetRef font;                 ///< font file below content/; empty: the default font
  float font_size = 14.0f;       ///< points (canvas units on screen); fractions allowed
  bool auto_size = false;        ///< shrink or grow the size to fit, within min_size..max_size
  float min_size = 10.0f;        ///< points, with auto_size
  float max_size = 40.0f;        ///< points, with auto_size
  float line_spacing = 1.0f;     ///< multiple of the font's line height
  glm::vec4 color{1.0f};         ///< RGBA, 0..1
  float fade = 1.0f;             ///< 0..1, multiplies the drawn alpha; 0 draws nothing
  TextAlignment alignment = TextAlignment::upper_left;
  bool rich_text = true;         ///< markup tags in `text` style it instead of showing

  void set_text(std::string_view s) { text.assign(s.data(), s.size()); }
  /// Decimal text of `n`, without allocating once the buffer holds 20 characters.
  void set_number(std::int64_t n);
  float alpha() const { return color.a; }
  void set_alpha(float a) { color.a = a; }
};

}  // namespace eng
