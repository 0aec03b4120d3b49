/*
 * Translates SDL events into queued InputEvents and hands them over on poll. Mouse and finger
 * events go through press, move and release, which share one owner so that two devices cannot
 * drive the pointer at once. Keys bypass that ownership. set_sizes supplies the factors that turn
 * both kinds of coordinates into pixels, so it has to run before pointer events are handled.
 */
#include "engine/host/sdl_input.h"

#include <SDL.h>

namespace eng {

std::optional<Key> key_from_sdl(std::int32_t keycode) {
  // The offsets need A to Z, and Num0 to Num9 below, to be consecutive in Key: SDLK_c is 2 past
  // SDLK_a and gives the key 2 past Key::A.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return Key(int(Key::A) + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return Key(int(Key::Num0) + (keycode - SDLK_0));
  // SDL numbers keypad 0 after keypad 9, so it cannot join this range and has its own case below.
  if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return Key(int(Key::Num1) + (keycode - SDLK_KP_1));
  switch (keycode) {
    case SDLK_KP_0: return Key::Num0;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_F9: return Key::F9;
    default: return std::nullopt;
  }
}

void SdlInput::set_sizes(glm::ivec2 window_units, glm::ivec2 drawable_px) {
  drawable_ = glm::vec2(drawable_px);
  // A 540 unit window with 1080 pixels gives 2. A zero size falls back to 1 to avoid dividing by
  // zero.
  scale_ = {window_units.x > 0 ? float(drawable_px.x) / float(window_units.x) : 1.0f,
            window_units.y > 0 ? float(drawable_px.y) / float(window_units.y) : 1.0f};
}

void SdlInput::push(const InputEvent& e) {
  // Many motion events arrive per frame; only the last position between other events matters.
  if (e.kind == InputEvent::Kind::move && !events_.empty() && events_.back().kind == InputEvent::Kind::move) {
    // Moves to (10,5) and (12,5), a press, then a move to (14,5) leave (12,5), press, (14,5).
    events_.back().position = e.position;
    return;
  }
  events_.push_back(e);
}

void SdlInput::press(Owner who, glm::vec2 px) {
  // A second press while the pointer is held is dropped, and its later release fails the owner
  // test.
  if (owner_ != Owner::none) return;
  owner_ = who;
  push({InputEvent::Kind::press, px});
}

void SdlInput::move(Owner who, glm::vec2 px) {
  // The mouse hovering reports its position too; a finger moves the pointer only while it owns it.
  if (owner_ == who || (owner_ == Owner::none && who == Owner::mouse)) push({InputEvent::Kind::move, px});
}

void SdlInput::release(Owner who) {
  if (owner_ != who) return;
  owner_ = Owner::none;
  // Carries no position; the move sent just before it from handle tells where the pointer went up.
  push({InputEvent::Kind::release, {}});
}

void SdlInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      press(Owner::mouse, glm::vec2(float(e.button.x), float(e.button.y)) * scale_);
      return;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      move(Owner::mouse, glm::vec2(float(e.button.x), float(e.button.y)) * scale_);
      release(Owner::mouse);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      move(Owner::mouse, glm::vec2(float(e.motion.x), float(e.motion.y)) * scale_);
      return;
    case SDL_FINGERDOWN:
      // Tested before finger_ is written: a second finger overwriting the id would make the first
      // one's motion and lifting go unrecognised, leaving the pointer held.
      if (owner_ != Owner::none) return;
      finger_ = e.tfinger.fingerId;
      // Finger coordinates run from 0 to 1, so 0.5 across 1080 pixels is 540.
      press(Owner::finger, glm::vec2(e.tfinger.x, e.tfinger.y) * drawable_);
      return;
    case SDL_FINGERMOTION:
      if (owner_ == Owner::finger && e.tfinger.fingerId == finger_)
        move(Owner::finger, glm::vec2(e.tfinger.x, e.tfinger.y) * drawable_);
      return;
    case SDL_FINGERUP:
      if (owner_ == Owner::finger && e.tfinger.fingerId == finger_) {
        move(Owner::finger, glm::vec2(e.tfinger.x, e.tfinger.y) * drawable_);
        release(Owner::finger);
      }
      return;
    case SDL_KEYDOWN:
      if (e.key.repeat) return;
      if (auto k = key_from_sdl(e.key.keysym.sym)) push({InputEvent::Kind::key, {}, *k});
      return;
    case SDL_WINDOWEVENT:
      // Passing owner_ itself satisfies release's owner test whichever device holds the pointer.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && owner_ != Owner::none) release(owner_);
      return;
    default: break;
  }
}

void SdlInput::poll(std::vector<InputEvent>& out) {
  // Appends, keeping what the caller already has in `out`. The queue is emptied so that no event
  // is delivered twice.
  out.insert(out.end(), events_.begin(), events_.end());
  events_.clear();
  if (also_) also_->poll(out);
}

}  // namespace eng
