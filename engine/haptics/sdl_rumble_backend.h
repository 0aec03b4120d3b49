// SdlRumbleBackend: haptic pulses as gamepad rumble, on SDL's game controller API. A heavy
// impact is a short strong rumble; the plain vibration (the fallback for a device without a
// haptic engine) is a longer, weaker one. The first connected game controller that can rumble
// is used; controllers plugged in later are found at the next pulse. Without one, a pulse does
// nothing here (the Haptics service still reports it to its observer, so the trace has it).
// Depends on: SDL2, seen by the .cpp only. The host pumps SDL events (hot-plugging needs that).
// Traps: the backend holds its own reference on SDL's game controller subsystem and releases
// it when destroyed; no log lines (a missing gamepad is the common case, not a fault).
//
// For the desktop host: options.haptics_backend = eng::sdl_rumble_backend_factory();
// The headless host and the tests leave haptics_backend empty and keep the recording backend.
#pragma once

#include "engine/haptics/haptics.h"

#include <cstdint>
#include <memory>

struct _SDL_GameController;

namespace eng {

/// One rumble: motor strengths (0-65535) and length.
struct Rumble {
  std::uint16_t low = 0;     ///< low-frequency (large) motor, 0-65535
  std::uint16_t high = 0;    ///< high-frequency (small) motor, 0-65535
  std::uint32_t millis = 0;  ///< duration, milliseconds
};

struct SdlRumbleDef {
  Rumble impact{0xFFFF, 0xFFFF, 70};   ///< heavy impact: short and strong
  Rumble vibrate{0x5000, 0x2800, 280}; ///< plain vibration: longer and weaker
  /// false: act as a device without a haptic engine, so every pulse is the plain vibration.
  bool impacts = true;
};

class SdlRumbleBackend final : public HapticsBackend {
 public:
  explicit SdlRumbleBackend(const SdlRumbleDef& def = {});
  ~SdlRumbleBackend() override;
  SdlRumbleBackend(const SdlRumbleBackend&) = delete;
  SdlRumbleBackend& operator=(const SdlRumbleBackend&) = delete;

  /// True when impacts are on and a gamepad that can rumble is connected (it is looked for
  /// here when none is open).
  [[nodiscard]] bool has_haptic_engine() const override;
  void impact(HapticKind kind) override;
  void vibrate() override;

  /// A gamepad is open now (after looking for one).
  [[nodiscard]] bool has_gamepad() const;
  /// Rumbles sent to a gamepad since creation (pulses without one are not counted).
  int rumbles() const { return rumbles_; }
  /// The subsystem could be started (false: every pulse does nothing).
  bool ready() const { return subsystem_; }

 private:
  _SDL_GameController* pad() const;
  void send(const Rumble& r);

  SdlRumbleDef def_;
  bool subsystem_ = false;
  mutable _SDL_GameController* pad_ = nullptr;
  int rumbles_ = 0;
};

/// For RuntimeOptions::haptics_backend.
HapticsBackendFactory sdl_rumble_backend_factory(const SdlRumbleDef& def = {});

}  // namespace eng
