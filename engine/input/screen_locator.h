// ScreenLocator: where a UI object sits on the screen, for a scripted click. The UI module
// provides it as a World service; without one, clicks cannot be aimed.
#pragma once

#include <glm/vec2.hpp>

#include <optional>

namespace eng {

class GameObject;

class ScreenLocator {
 public:
  virtual ~ScreenLocator() = default;
  /// Centre of the object's rectangle in screen pixels (top-left origin), if it has one.
  [[nodiscard]] virtual std::optional<glm::vec2> screen_centre(const GameObject& o) const = 0;
};

}  // namespace eng
