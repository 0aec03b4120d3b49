/*
 * Plays haptic pulses as rumble on a game controller. Each query or send goes through pad(), which
 * keeps the open controller while it is attached and otherwise looks for another, so controllers
 * can come and go between pulses.
 */
#include "engine/haptics/sdl_rumble_backend.h"

#include <SDL.h>

namespace eng {

SdlRumbleBackend::SdlRumbleBackend(const SdlRumbleDef& def) : def_(def) {
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlRumbleBackend::~SdlRumbleBackend() {
  // The controller is closed before the subsystem it belongs to is shut down.
  if (pad_) SDL_GameControllerClose(pad_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* SdlRumbleBackend::pad() const {
  if (!subsystem_) return nullptr;
  if (pad_ && SDL_GameControllerGetAttached(pad_)) return pad_;
  if (pad_) {
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
  }
  // Without the host's event pump the device list is not refreshed; pumping here is harmless.
  SDL_GameControllerUpdate();
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n && !pad_; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    // The first controller that can rumble is kept open and ends the loop; others are closed again
    // at once.
    if (SDL_GameControllerHasRumble(c)) {
      pad_ = c;
    } else {
      SDL_GameControllerClose(c);
    }
  }
  return pad_;
}

bool SdlRumbleBackend::has_gamepad() const { return pad() != nullptr; }

bool SdlRumbleBackend::has_haptic_engine() const { return def_.impacts && pad() != nullptr; }

void SdlRumbleBackend::send(const Rumble& r) {
  // Counts only rumbles SDL accepted; with no controller the pulse is silently dropped.
  if (SDL_GameController* c = pad(); c && SDL_GameControllerRumble(c, r.low, r.high, r.millis) == 0) ++rumbles_;
}

void SdlRumbleBackend::impact(HapticKind) { send(def_.impact); }

void SdlRumbleBackend::vibrate() { send(def_.vibrate); }

HapticsBackendFactory sdl_rumble_backend_factory(const SdlRumbleDef& def) {
  return [def](const Time&) -> std::unique_ptr<HapticsBackend> { return std::make_unique<SdlRumbleBackend>(def); };
}

}  // namespace eng
