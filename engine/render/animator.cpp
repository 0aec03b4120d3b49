/*
 * Keeps the current state name and a record of plays: creation takes the entry state without
 * checking it against the list, while play checks the name first, then replaces the current state
 * and appends a record stamped with the frame number.
 */
#include "engine/render/animator.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <algorithm>

namespace eng {

void Animator::reflect(Registry& registry) {
  registry.component<Animator>("Animator")
      .field("states", &Animator::states)
      .field("entry_state", &Animator::entry_state)
      .field("speed", &Animator::speed);
}

void Animator::on_create() {
  current_ = entry_state;
  played_.reserve(8);  // a run's few state changes record without taking memory mid-run
}

bool Animator::has_state(std::string_view state) const {
  return states.empty() || std::find(states.begin(), states.end(), state) != states.end();
}

void Animator::play(std::string_view state) {
  if (!has_state(state)) {
    log().warn("Animator on \"" + object().path() + "\": no state \"" + std::string(state) + "\"");
    return;
  }
  current_.assign(state);
  // Playing the current state again also adds an entry, so restarts show up in the record.
  played_.push_back({std::string(state), time().frame});
}

}  // namespace eng
