/*
 * Delivers each pulse as an impact or a plain vibration, depending on the backend, then tells
 * on_pulse which was requested.
 */
#include "engine/haptics/haptics.h"

#include "engine/core/time.h"

namespace eng {

const char* to_string(HapticPulse p) { return p == HapticPulse::heavy_impact ? "heavy_impact" : "vibrate"; }

void RecordingHapticsBackend::impact(HapticKind) {
  pulses_.push_back({HapticPulse::heavy_impact, clock_ ? clock_->frame : 0});
}

void RecordingHapticsBackend::vibrate() { pulses_.push_back({HapticPulse::vibrate, clock_ ? clock_->frame : 0}); }

// A null backend becomes the do-nothing one, so pulse() can use backend_ unchecked; on_pulse then
// reports vibrate.
Haptics::Haptics(std::unique_ptr<HapticsBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullHapticsBackend>()) {}

void Haptics::pulse(HapticKind kind) {
  HapticPulse done;
  if (backend_->has_haptic_engine()) {
    backend_->impact(kind);
    done = HapticPulse::heavy_impact;
  } else {
    backend_->vibrate();
    done = HapticPulse::vibrate;
  }
  if (on_pulse) on_pulse(done);
}

}  // namespace eng
