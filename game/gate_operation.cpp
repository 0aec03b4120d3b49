#include "game/gate_operation.h"

#include "engine/content/registry.h"
#include "game/gate_child.h"

namespace crewgun {

void GateOperation::reflect(eng::Registry& registry) {
  registry.component<GateOperation>("GateOperation")
      .field("active", &GateOperation::active)
      .field("material", &GateOperation::material)
      .field("childs", &GateOperation::childs);
}

}  // namespace crewgun
