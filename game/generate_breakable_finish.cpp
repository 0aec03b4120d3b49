/*
 * Builds a finish row from its placeholders: it sets up the multiplier label, picks the block
 * template for the row's multiplier and puts one block at each placeholder's place. The authored
 * child order is the contract, since the children are found by index. Objects to be replaced give
 * up their world position first and are destroyed afterwards.
 */
#include "game/generate_breakable_finish.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/gui/text_mesh.h"
#include "game/breakable_obstacle.h"

#include <string>

namespace crewgun {

void GenerateBreakableFinish::reflect(eng::Registry& registry) {
  registry.component<GenerateBreakableFinish>("GenerateBreakableFinish")
      .field("multiple", &GenerateBreakableFinish::multiple)
      .field("breakable_obstacle_prefs", &GenerateBreakableFinish::breakable_obstacle_prefs)
      .field("breakable_count", &GenerateBreakableFinish::breakable_count)
      .field("multipilier_pref", &GenerateBreakableFinish::multipilier_pref);
}

void GenerateBreakableFinish::on_start() {
  auto* content = services().get<eng::Content>();
  eng::GameObject& row = object();
  // Without the content service the row stays as authored, placeholders included.
  if (!content) return;
  if (eng::GameObject* editing = row.child(3)) world().destroy(*editing);

  // The label is added as a further child of the row, so the marker is still child 2 when its
  // position is copied.
  if (eng::GameObject* label = content->instantiate(multipilier_pref, world(), &row)) {
    if (eng::GameObject* mark = row.child(2)) label->transform.set_position(mark->transform.position());
    if (auto* text = label->get<eng::TextMesh>()) text->set_text(row.name);
  }
  if (eng::GameObject* mark = row.child(2)) world().destroy(*mark);

  // A multiplier of 4 gives entry 1; an unlisted one such as 3 gives -1 and ends in the error
  // below, with the label already in place.
  const int entry = multiple == 2 ? 0 : multiple == 4 ? 1 : multiple == 6 ? 2 : -1;
  if (entry < 0 || std::size_t(entry) >= breakable_obstacle_prefs.size()) {
    log().error("GenerateBreakableFinish \"" + row.path() + "\": no block template for multiple " +
                std::to_string(multiple));
    return;
  }
  eng::GameObject* holder = row.child(1);
  if (!holder) return;
  // The count is taken before the loop because new blocks join the same holder; reading it afresh
  // each time would treat them as placeholders too. The index stays right because a destroyed
  // placeholder leaves at the end of the frame.
  const std::size_t n = holder->child_count();
  for (std::size_t i = 0; i < n; ++i) {
    eng::GameObject* place = holder->child(i);
    if (!place) continue;
    const glm::vec3 at = place->transform.position();
    eng::GameObject* block = content->instantiate(breakable_obstacle_prefs[std::size_t(entry)], world(), holder);
    if (!block) return;  // the loader has logged the bad template
    block->transform.set_position(at);
    if (auto* b = block->get<BreakableObstacle>()) b->set_total_count_from_generate_finish(breakable_count);
    world().destroy(*place);
  }
}

}  // namespace crewgun
