// ParticleEffect: a particle burst or stream on its object. Model side only: it knows whether
// it is playing and for how long; drawing the particles comes with the renderer.
// A play lasts `duration` seconds of game time (it stands still while the time scale is 0),
// or until stop(); a looping effect plays until stopped. Playing again restarts it. Disabling
// the effect (or hiding its object) stops it.
#pragma once

#include "engine/core/component.h"

#include <glm/vec4.hpp>

namespace eng {

class Registry;

class ParticleEffect : public Component {
 public:
  static void reflect(Registry& registry);

  float duration = 1.0f;       ///< seconds one play lasts
  bool looping = false;        ///< plays until stopped
  bool play_on_awake = false;  ///< play when enabled
  glm::vec4 colour{1.0f, 0.78f, 0.25f, 1.0f};  ///< RGBA 0-1 of the particles

  void play();
  /// Plays for `seconds` instead of `duration` (this play only).
  void play(float seconds);
  void stop();
  [[nodiscard]] bool is_playing() const;
  /// Plays started since creation.
  int play_count() const { return plays_; }
  /// Scaled game time (seconds) the current or last play started at.
  double started_at() const { return started_; }
  /// Seconds the current or last play lasts (one round of a looping play).
  float play_length() const { return length_; }

  ~ParticleEffect() override;

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  bool listed_ = false;  // in the world's RenderList
  bool playing_ = false;
  double started_ = 0.0;  ///< scaled seconds
  float length_ = 0.0f;
  int plays_ = 0;
};

}  // namespace eng
