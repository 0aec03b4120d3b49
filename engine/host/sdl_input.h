// SdlInput: the window's input as an InputSource. The left mouse button and the first finger
// on a touch screen are the one primary pointer (whichever went down first owns it until it
// goes up; SDL's mouse events synthesised from touches are ignored, the finger events count).
// Positions are drawable pixels, top-left origin: mouse coordinates are scaled from window
// units, finger coordinates from the normalised touch space. Keys that went down (no repeats)
// map to Key; the Android back key counts as Escape. A second source (the scripted input) is
// polled after the window's events, so a script runs on top of the real input.
// Depends on: SDL2 (sdl_input.cpp only; the header names SDL_Event without its definition).
// Traps: call handle() for every event of the frame before the Input snapshot polls. Losing the
// window's focus releases a held pointer, so a drag never sticks.
#pragma once

#include "engine/input/input.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <vector>

union SDL_Event;

namespace eng {

class SdlInput final : public InputSource {
 public:
  explicit SdlInput(InputSource* also = nullptr) : also_(also) { events_.reserve(64); }

  /// The window's size in its units and its drawable size in pixels (at start and on resize).
  void set_sizes(glm::ivec2 window_units, glm::ivec2 drawable_px);

  /// Takes one event of the window; events that are not input are ignored.
  void handle(const SDL_Event& e);

  void poll(std::vector<InputEvent>& out) override;

  bool pointer_held() const { return owner_ != Owner::none; }

 private:
  enum class Owner { none, mouse, finger };
  void push(const InputEvent& e);
  void press(Owner who, glm::vec2 px);
  void move(Owner who, glm::vec2 px);
  void release(Owner who);

  InputSource* also_;
  std::vector<InputEvent> events_;
  Owner owner_ = Owner::none;
  std::int64_t finger_ = 0;     // the finger that owns the pointer
  glm::vec2 scale_{1.0f};       // drawable pixels per window unit
  glm::vec2 drawable_{1.0f};    // pixels
};

/// The Key of an SDL key code (SDL_Keycode), if it is one the game knows.
[[nodiscard]] std::optional<Key> key_from_sdl(std::int32_t keycode);

}  // namespace eng
