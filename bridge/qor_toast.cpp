/*
 * Lets a named message remove a toast object, so the sender needs no link to this component.
 */
#include "bridge/qor_toast.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"

namespace crewgun {

void QorToast::reflect(eng::Registry& registry) {
  registry.component<QorToast>("QorToast").handler("DestroySelf", &QorToast::DestroySelf);
}

void QorToast::DestroySelf() { world().destroy(object()); }

}  // namespace crewgun
