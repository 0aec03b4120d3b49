#include "ads/qor_init.h"

#include "engine/content/content.h"
#include "engine/core/world.h"

#include <memory>

namespace crewgun {

void QorInit::install(eng::World& world) {
  // The flag lives as long as the World: the start-up hook owns it.
  auto init = std::make_shared<QorInit>();
  world.services().set<QorInit>(init.get());
  world.add_startup_hook([init](eng::World& w) { AdManageInit(w); });
}

void QorInit::AdManageInit(eng::World& world) {
  auto* self = world.services().get<QorInit>();
  if (!self) {
    world.log().error("QorInit: not installed in this game; no ad manager is created");
    return;
  }
  if (self->isInit) return;
  self->isInit = true;
  auto* content = world.services().get<eng::Content>();
  if (!content) {
    world.log().error("QorInit: no resource loader; no ad manager is created");
    return;
  }
  // Its creation step runs inside instantiate, before the object is renamed.
  if (eng::GameObject* manager = content->instantiate("QorAdMananger", world)) manager->name = "QorAdMananger";
}

}  // namespace crewgun
