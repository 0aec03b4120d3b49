// The steps the two hit-effect kinds (BreakableEffect, BloodEffect) share: each passes its own
// playing flag, timer and pool free list, so both keep their own field names.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/particle_effect.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <vector>

namespace crewgun {

/// Places, shows and plays `e` and takes it out of its pool's free list.
template <class E>
void show_pooled_effect(E& e, const glm::vec3& pos, bool& playing, std::vector<eng::Ref<E>>* free_list) {
  e.transform().set_position(pos);
  e.object().set_active(true);
  playing = true;
  if (auto* fx = e.effect.get()) fx->play();
  if (free_list) std::erase_if(*free_list, [&e](const auto& r) { return r.object_id() == e.object().id(); });
}

/// Ends the play and hides `e`, back at the end of its pool's free list.
template <class E>
void return_pooled_effect(E& e, float& timer, bool& playing, std::vector<eng::Ref<E>>* free_list) {
  timer = 0.0f;
  playing = false;
  // Listed once only: a second return must not let the pool lend it twice.
  if (free_list && std::none_of(free_list->begin(), free_list->end(),
                                [&e](const auto& r) { return r.object_id() == e.object().id(); }))
    free_list->emplace_back(&e);
  e.object().set_active(false);
}

}  // namespace crewgun
