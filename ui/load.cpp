#include "ui/load.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"

namespace crewgun {

void Load::reflect(eng::Registry& registry) { registry.component<Load>("Load").field("time", &Load::time); }

void Load::on_start() {
  load = world().scenes().load_async("levels");
  load.set_allow_activation(false);
}

void Load::on_update() {
  time += this->eng::Component::time().delta;
  if (time < min_seconds || load.allow_activation() || load.progress() < 0.9f) return;
  load.set_allow_activation(true);
}

}  // namespace crewgun
