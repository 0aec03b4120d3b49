#include "engine/core/component.h"

#include "engine/core/world.h"

namespace eng {

Log& Component::log() const { return world().log(); }
Random& Component::random() const { return world().random(); }
Services& Component::services() const { return world().services(); }

void Component::set_enabled(bool on) {
  // Setting the current value again stops here and causes no refresh.
  if (enabled_ == on) return;
  enabled_ = on;
  world().refresh_component(*this);
}

void Component::on_update() {
  // Its type has no per-frame step: it leaves the world's list for good.
  no_step_ = true;
  world().unlist_stepper(*this);
}

RoutineId Component::start_routine(Routine routine) { return world().start_routine(*this, std::move(routine)); }
void Component::stop_routine(RoutineId id) { world().stop_routine(id); }
void Component::stop_all_routines() { world().stop_routines_of(*this); }

}  // namespace eng
