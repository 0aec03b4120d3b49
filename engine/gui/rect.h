// Rect: where a UI object sits — anchors in its parent rectangle, pivot, anchored position and
// size delta (the usual anchor/offset model of a UI toolkit). The rectangle follows from the
// parent's: nested rects stack, and the root of a canvas is the whole screen in canvas units.
//
// Spaces: canvas units have their origin at the screen's bottom-left corner, y up (so anchors
// (0.5, 0) are the middle of the bottom edge). Screen pixels, as Input reports them, have their
// origin at the top-left, y down; screen_box() converts.
// Depends on: Canvas (the root and its scale factor), the object's Transform, whose local scale
// (x, y) scales the rectangle about its pivot and whose local position (x, y) is an extra
// displacement in the parent's units (what position shakes move; 0 when laid out by anchors).
// Traps: offset_min/offset_max are derived from anchored_position and size_delta; set them
// through their setters, which keep the other two consistent. Rotation is ignored by layout and
// hit testing; drawing turns a rect and what lies below it about its pivot (z rotation only). An object without a Rect between two rects is skipped over (its transform is
// ignored); a rect with no canvas above it has no place on the screen.
#pragma once

#include "engine/core/component.h"

#include <glm/vec2.hpp>

#include <optional>

namespace eng {

class Canvas;
class GameObject;
class Registry;

/// An axis-aligned rectangle.
struct Box {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  glm::vec2 size() const { return max - min; }
  glm::vec2 centre() const { return (min + max) * 0.5f; }
  /// Edges included.
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  friend bool operator==(const Box&, const Box&) = default;
};

class Rect : public Component {
 public:
  static void reflect(Registry& registry);

  glm::vec2 anchor_min{0.5f};         ///< fraction of the parent rectangle (0,0 bottom-left)
  glm::vec2 anchor_max{0.5f};         ///< fraction of the parent rectangle (1,1 top-right)
  glm::vec2 pivot{0.5f};              ///< fraction of this rectangle it is placed and scaled by
  glm::vec2 anchored_position{0.0f};  ///< canvas units: pivot relative to the anchors' reference point
  glm::vec2 size_delta{100.0f};       ///< canvas units: size minus the span of the anchors

  /// Lower-left corner relative to the lower-left anchor, canvas units.
  glm::vec2 offset_min() const { return anchored_position - size_delta * pivot; }
  /// Upper-right corner relative to the upper-right anchor, canvas units.
  glm::vec2 offset_max() const { return anchored_position + size_delta * (glm::vec2(1.0f) - pivot); }
  /// Moves the lower-left corner only (the upper-right stays): size delta and anchored position change.
  void set_offset_min(glm::vec2 v);
  /// Moves the upper-right corner only (the lower-left stays).
  void set_offset_max(glm::vec2 v);

  /// Where the rectangle lies in a parent rectangle `parent` (given in the parent's own space).
  Box in_parent(const Box& parent) const;
  /// The pivot's place in `parent`'s space (the anchors' reference point + anchored position).
  glm::vec2 pivot_in_parent(const Box& parent) const;
  /// The rectangle in its own space (pivot at the origin), for a parent of size `parent_size`.
  Box local(glm::vec2 parent_size) const;

  // ---- on a live tree
  /// The parent rectangle in the parent's own space; nullopt when no canvas is above.
  [[nodiscard]] std::optional<Box> parent_box() const;
  /// The rectangle in its own space, pivot at the origin (a root canvas's rect: the whole canvas).
  [[nodiscard]] std::optional<Box> local_box() const;
  /// Width and height in canvas units (unscaled); (0, 0) when no canvas is above.
  glm::vec2 size() const;
  /// Sets the size with the current anchors (size delta = size - the anchors' span).
  void set_size(glm::vec2 size);
  /// On the canvas (canvas units, scales of this rect and its ancestors applied).
  [[nodiscard]] std::optional<Box> canvas_box() const;
  /// On the screen in pixels, top-left origin.
  [[nodiscard]] std::optional<Box> screen_box() const;
  /// The root canvas this rect is drawn on, or nullptr.
  Canvas* canvas() const;
};

}  // namespace eng
