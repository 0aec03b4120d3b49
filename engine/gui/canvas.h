// Canvas and CanvasScaler: a screen-space UI root. A root canvas (one with no canvas above it)
// covers the whole screen; its rectangle is the screen in canvas units, screen pixels divided by
// the scale factor that its CanvasScaler (on the same object) computes. Canvases draw, and take
// the pointer, in sort order (higher above); at equal order, later in the hierarchy is above.
// Depends on: the World's Device service for the screen size (absent: the Device defaults).
// Traps: a canvas nested under another is laid out as a plain rect of the outer one and shares
// its order; its own scaler is not used.
#pragma once

#include "engine/core/component.h"

#include <glm/vec2.hpp>

#include <vector>

namespace eng {

class GameObject;
class Registry;
class World;

/// Scale factor of a reference layout shown on `screen` (pixels): the log-space blend
///   2 ^ lerp(log2(screen.x / reference.x), log2(screen.y / reference.y), match)
/// with `match` clamped to [0, 1] (0 follows the width, 1 the height). A non-positive size
/// gives 1.
float canvas_scale(glm::vec2 screen, glm::vec2 reference, float match);

class Canvas : public Component {
 public:
  static void reflect(Registry& registry);

  int sort_order = 0;  ///< higher draws above, and is hit first

  /// Screen size in pixels.
  glm::vec2 screen() const;
  /// Pixels per canvas unit (the scaler's, or 1 without one).
  float scale_factor() const;
  /// The canvas rectangle's size in canvas units: screen() / scale_factor().
  glm::vec2 size() const;
  /// No canvas above this one.
  [[nodiscard]] bool is_root() const;
  /// The root canvas `o` is on (itself or an ancestor), or nullptr.
  static Canvas* root_of(const GameObject& o);
};

enum class ScaleMode {
  constant_pixel_size,     ///< a fixed factor (`scale_factor`)
  scale_with_screen_size,  ///< the reference resolution blended by `match`
};

class CanvasScaler : public Component {
 public:
  static void reflect(Registry& registry);

  ScaleMode mode = ScaleMode::scale_with_screen_size;
  glm::vec2 reference_resolution{1080.0f, 1920.0f};  ///< pixels the layout is authored for
  float match = 0.0f;         ///< 0 = match width ... 1 = match height; outside [0, 1] clamped
  float scale_factor = 1.0f;  ///< pixels per canvas unit in constant_pixel_size mode

  /// Pixels per canvas unit on a screen of `screen` pixels.
  float factor(glm::vec2 screen) const;
};

/// Every live root canvas of the world in drawing order (sort order, then hierarchy order) into
/// `out`, cleared first; nested canvases are parts of their root. Allocates nothing once `out`
/// has its capacity.
void live_canvases(const World& world, std::vector<Canvas*>& out);

}  // namespace eng
