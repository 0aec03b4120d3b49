/*
 * Forwards a component's requests to its object and, through that, to the world. The object
 * pointer is null until the component is attached, so none of these calls may be made from a
 * constructor.
 */
#include "engine/core/component.h"

#include "engine/core/world.h"

namespace eng {

Transform& Component::transform() const { return object_->transform; }
World& Component::world() const { return object_->world(); }
const Time& Component::time() const { return world().time(); }
Log& Component::log() const { return world().log(); }
Random& Component::random() const { return world().random(); }
Services& Component::services() const { return world().services(); }

void Component::set_enabled(bool on) {
  // Setting the current value again stops here and causes no refresh.
  if (enabled_ == on) return;
  enabled_ = on;
  world().refresh_component(*this);
}

RoutineId Component::start_routine(Routine routine) { return world().start_routine(*this, std::move(routine)); }
void Component::stop_routine(RoutineId id) { world().stop_routine(id); }
void Component::stop_all_routines() { world().stop_routines_of(*this); }

}  // namespace eng
