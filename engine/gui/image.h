// Image: a picture drawn in its object's Rect, tinted by a colour whose alpha fades it.
// Depends on: the World's Pictures service (the Gui's) for the picture's size and pixels, Rect.
// Traps: setting `picture` reads nothing; the file is read the first time its size or pixels
// are asked for. A raycast target takes the pointer and hides what lies under it, buttons
// included.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>

namespace eng {

class Picture;
class Registry;

class Image : public Component {
 public:
  static void reflect(Registry& registry);

  AssetRef picture;            ///< PNG below content/; empty: a plain rectangle of `color`
  glm::vec4 color{1.0f};       ///< RGBA, 0..1; alpha 0 is invisible (but still a raycast target)
  bool raycast_target = true;  ///< takes the pointer

  float alpha() const { return color.a; }
  void set_alpha(float a) { color.a = a; }

  /// The decoded picture, or nullptr without a picture, a Pictures service or a good file.
  const Picture* picture_data() const;
  /// The picture's size in pixels, or nullopt (as picture_data()).
  [[nodiscard]] std::optional<glm::ivec2> picture_size() const;
  /// Sizes the Rect to the picture's pixels (anchors collapse to anchor_min, so the size
  /// holds whatever the parent's size). false, changing nothing, without a picture size or Rect.
  [[nodiscard]] bool set_native_size();
};

}  // namespace eng
