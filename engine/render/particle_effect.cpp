/*
 * Keeps a play as a flag, a start time and a length; nothing ticks it, and is_playing() works out
 * the answer from the game clock when asked. Enabling and disabling also join and leave the
 * world's RenderList.
 */
#include "engine/render/particle_effect.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/render/render_list.h"

namespace eng {

void ParticleEffect::reflect(Registry& registry) {
  registry.component<ParticleEffect>("ParticleEffect")
      .field("duration", &ParticleEffect::duration)
      .field("looping", &ParticleEffect::looping)
      .field("play_on_awake", &ParticleEffect::play_on_awake)
      .field("colour", &ParticleEffect::colour)
      .handler("play", static_cast<void (ParticleEffect::*)()>(&ParticleEffect::play))
      .handler("stop", &ParticleEffect::stop);
}

void ParticleEffect::play() { play(duration); }

void ParticleEffect::play(float seconds) {
  playing_ = true;
  started_ = time().time;
  length_ = seconds;
  ++plays_;
}

void ParticleEffect::stop() { playing_ = false; }

// playing_ stays true after a timed play runs out; only the clock ends it. Started at 10 for 1
// second, it plays at 10.5 and not at 11.
bool ParticleEffect::is_playing() const {
  if (!playing_) return false;
  return looping || time().time - started_ < double(length_);
}

ParticleEffect::~ParticleEffect() {
  // A destroy hook may have enabled it again after its last on_disable.
  if (listed_) RenderList::of(world()).leave(*this);
}

void ParticleEffect::on_enable() {
  RenderList::of(world()).join(*this);
  listed_ = true;
  // Runs on every enabling, not only the first.
  if (play_on_awake) play();
}

void ParticleEffect::on_disable() {
  RenderList::of(world()).leave(*this);
  listed_ = false;
  stop();
}

}  // namespace eng
