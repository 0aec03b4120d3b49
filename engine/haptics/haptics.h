// Haptics: the haptic feedback service. pulse(kind) asks the device for a haptic impact; a
// device without a haptic engine gets a plain vibration instead. Whether feedback is wanted at
// all is the caller's decision (the game's vibration setting); this service always delivers.
// Backends: RecordingHapticsBackend (tests, headless: keeps every pulse with its frame; can
// pretend to lack a haptic engine), NullHapticsBackend (nothing). The phone backend (the
// Android vibrator through the Java side) plugs into the same contract.
// Depends on: the World's Time for frame stamps only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

struct Time;

enum class HapticKind { heavy_impact };
/// What the device was asked to do.
enum class HapticPulse { heavy_impact, vibrate };
/// "heavy_impact" or "vibrate".
const char* to_string(HapticPulse p);

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  [[nodiscard]] virtual bool has_haptic_engine() const = 0;
  virtual void impact(HapticKind kind) = 0;
  virtual void vibrate() = 0;
};

/// Makes a host's haptics backend once the World's clock exists (RuntimeOptions::haptics_backend).
using HapticsBackendFactory = std::function<std::unique_ptr<HapticsBackend>(const Time& clock)>;

class NullHapticsBackend final : public HapticsBackend {
 public:
  bool has_haptic_engine() const override { return false; }
  void impact(HapticKind) override {}
  void vibrate() override {}
};

class RecordingHapticsBackend final : public HapticsBackend {
 public:
  struct Pulse {
    HapticPulse what = HapticPulse::heavy_impact;
    std::uint64_t frame = 0;
  };
  /// `clock` stamps each pulse with its frame (none: frame 0).
  explicit RecordingHapticsBackend(const Time* clock = nullptr) : clock_(clock) { pulses_.reserve(1024); }

  bool has_haptic_engine() const override { return haptic_engine; }
  void impact(HapticKind kind) override;
  void vibrate() override;

  const std::vector<Pulse>& pulses() const { return pulses_; }
  void clear() { pulses_.clear(); }

  bool haptic_engine = true;  ///< false: behave as a device that can only vibrate

 private:
  const Time* clock_;
  std::vector<Pulse> pulses_;
};

class Haptics {
 public:
  explicit Haptics(std::unique_ptr<HapticsBackend> backend);

  /// One pulse: the haptic impact, or a plain vibration where the device has no haptic engine.
  void pulse(HapticKind kind);

  HapticsBackend& backend() { return *backend_; }
  /// Observes every pulse delivered (the headless trace).
  std::function<void(HapticPulse)> on_pulse;

 private:
  std::unique_ptr<HapticsBackend> backend_;
};

}  // namespace eng
