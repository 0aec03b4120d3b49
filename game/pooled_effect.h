// The steps the two hit-effect kinds (BreakableEffect, BloodEffect) share: each passes its own
// playing flag, timer and pool free list, so both keep their own field names.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/particle_effect.h"
#include "game/free_list.h"

#include <glm/vec3.hpp>

#include <vector>

namespace crewgun {

/// Places, shows and plays `e` and takes it out of its pool's free list.
template <class E>
void show_pooled_effect(E& e, const glm::vec3& pos, bool& playing, std::vector<eng::Ref<E>>* free_list) {
  e.transform().set_position(pos);
  e.object().set_active(true);
  playing = true;
  if (auto* fx = e.effect.get()) fx->play();
  if (free_list) take_from_free_list(*free_list, e);
}

/// Ends the play and hides `e`, back at the end of its pool's free list.
template <class E>
void return_pooled_effect(E& e, float& timer, bool& playing, std::vector<eng::Ref<E>>* free_list) {
  timer = 0.0f;
  playing = false;
  if (free_list) return_to_free_list(*free_list, e);
  e.object().set_active(false);
}

/// A frame of a playing effect: its timer runs up to `time_max`, then the effect returns.
template <class E>
void advance_pooled_effect(E& e, bool playing, float& timer, float time_max) {
  if (!playing) return;
  if (timer < time_max)
    timer += e.time().delta;
  else
    e.reset_breakable_effect();
}

}  // namespace crewgun
