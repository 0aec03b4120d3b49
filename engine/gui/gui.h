// Gui: the UI service of a World. Each frame, in the input phase (after the input snapshot),
// it reads the primary pointer from the Input service: a press picks the button under the
// pointer, and a release over that same button clicks it. It is also the ScreenLocator the
// headless host aims scripted clicks with, and owns the Pictures cache.
// Hit testing: root canvases from the highest sort order down (at equal order, later in the
// hierarchy first); inside a canvas, later siblings and children before earlier ones and their
// parents (draw order reversed). The first active object whose canvas box holds the point and
// that takes the pointer wins: a raycast-target Image or Text, or a Button (a button's rect
// always takes the pointer, picture or not). The click goes to the nearest enabled Button on that
// object or above it, and only if that button is active and interactable; anything else on top
// (a backdrop, a button that is not interactable) swallows the press.
// Depends on: World (Input, Device services), a ContentSource (picture files), normally the Content's.
// Traps: no heap allocation in steady frames (scratch buffers are kept). install() once.
#pragma once

#include "engine/core/world.h"
#include "engine/gui/picture.h"
#include "engine/input/screen_locator.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace eng {

class Button;
class Canvas;
class Content;
class Input;
class TypewriterBuffers;

class Gui final : public ScreenLocator {
 public:
  Gui(World& world, const Content& content);
  /// Pictures read from `pictures` (none: every picture is missing).
  Gui(World& world, std::shared_ptr<const ContentSource> pictures);
  ~Gui() override;

  /// Publishes Gui, ScreenLocator, Pictures and TypewriterBuffers as World services and hooks the input phase.
  void install();

  Pictures& pictures() { return pictures_; }
  TypewriterBuffers& typewriter_buffers() { return *buffers_; }

  /// The topmost active object under a screen pixel that takes the pointer, or nullptr.
  GameObject* hit(glm::vec2 pixel) const;
  /// The button a press at `pixel` goes to: clickable and not covered; else nullptr.
  Button* button_at(glm::vec2 pixel) const;
  /// The button held down since the pointer went down on it, until the release.
  Button* pressed() const { return pressed_.get(); }

  /// One frame's pointer step (the input-phase hook runs it with the World's Input).
  void update(const Input& input);

  // ScreenLocator
  [[nodiscard]] std::optional<glm::vec2> screen_centre(const GameObject& o) const override;

 private:
  GameObject* hit_in(GameObject& o, glm::vec2 canvas_point) const;

  World& world_;
  Pictures pictures_;
  std::shared_ptr<TypewriterBuffers> buffers_;
  Ref<Button> pressed_;
  mutable std::vector<Canvas*> canvases_;  // scratch, reused
};

}  // namespace eng
