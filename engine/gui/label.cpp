/*
 * Writes integers into label text and registers the reflected fields of both concrete label types.
 * The common field list is a template over the builder's type; each reflect() runs its own builder
 * through it, so a field added there reaches Text and TextMesh alike.
 */
#include "engine/gui/label.h"

#include "engine/content/registry.h"
#include "engine/gui/text.h"
#include "engine/gui/text_mesh.h"

#include <charconv>

namespace eng {

const std::vector<std::pair<std::string, TextAlignment>>& text_alignment_names() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string, TextAlignment>> names = {
      {"upper_left", TextAlignment::upper_left},     {"upper_center", TextAlignment::upper_center},
      {"upper_right", TextAlignment::upper_right},   {"middle_left", TextAlignment::middle_left},
      {"middle_center", TextAlignment::middle_center}, {"middle_right", TextAlignment::middle_right},
      {"lower_left", TextAlignment::lower_left},     {"lower_center", TextAlignment::lower_center},
      {"lower_right", TextAlignment::lower_right},
  };
  return names;
}

void Label::set_number(std::int64_t n) {
  // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminating
  // null, so the text is assigned as the range up to `end`.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  text.assign(buf, ec == std::errc() ? end : buf);
}

namespace {

// The shared fields, registered on each label type under the same names.
template <class T>
TypeBuilder<T>& label_fields(TypeBuilder<T>& b) {
  // &Label::text is a pointer to a member of Label; the cast makes it a member pointer of T,
  // matching the builder's component type.
  return b.field("text", static_cast<std::string T::*>(&Label::text))
      .field("font", static_cast<AssetRef T::*>(&Label::font))
      .field("font_size", static_cast<float T::*>(&Label::font_size))
      .field("auto_size", static_cast<bool T::*>(&Label::auto_size))
      .field("min_size", static_cast<float T::*>(&Label::min_size))
      .field("max_size", static_cast<float T::*>(&Label::max_size))
      .field("line_spacing", static_cast<float T::*>(&Label::line_spacing))
      .field("color", static_cast<glm::vec4 T::*>(&Label::color))
      .field("alignment", static_cast<TextAlignment T::*>(&Label::alignment), text_alignment_names())
      .field("rich_text", static_cast<bool T::*>(&Label::rich_text));
}

}  // namespace

void Text::reflect(Registry& r) {
  auto b = r.component<Text>("Text");
  label_fields(b).field("raycast_target", &Text::raycast_target);
}

void TextMesh::reflect(Registry& r) {
  auto b = r.component<TextMesh>("TextMesh");
  label_fields(b);
}

}  // namespace eng
