// CreateLevel: the level loader, on the "level creator" resource. Published as `instance` at
// creation. Before its first frame it loads the template "_levels/level_" + (L + 1) for the
// stored level index L and, from the second level on, gives every numbered block, barrel and
// giant that the level's ManageLevel lists a random health from the stored difficulty values
// (n to 2n - 1), with their count labels at the fixed size 8.5 (no automatic sizing).
// Past the last authored level the levels repeat in a cycle: index L loads number
// (L mod N) + 1 of the N authored levels (numbered 1..N without a gap), while the stored index
// and the difficulty keep growing — so a long-time player meets the known tracks, harder.
// It also holds the standard track templates and the gate colours for the level tools.
// A level that cannot be built (none authored, a broken or refused file) leaves the scene without
// a track: the world's fault is reported (the hosts end with status 1) and the main screen shows
// its level fault screen instead of the play control.
// Depends on: GameManager::instance (getlevel and the difficulty values), the Content service,
// UiManager::instance (show_level_fault).
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "game/level_kinds.h"

#include <string>
#include <vector>

namespace eng {
class Content;
class Registry;
}  // namespace eng

namespace crewgun {

class ManageLevel;

class CreateLevel : public eng::Component {
 public:
  static CreateLevel* instance;
  static void reflect(eng::Registry& registry);

  /// Upper bound of the authored level count probed for (far beyond any real game).
  static constexpr int max_levels = 1000;
  static constexpr float fixed_label_size = 8.5f;

  int layer = 0;  ///< set in the scene; unused
  eng::TemplateRef pref_collectable_stickman;
  eng::TemplateRef pref_breakable_obstacle;
  std::vector<eng::TemplateRef> pref_breakable_obstacle_stickman;  ///< entry k - 1: variant k
  std::vector<eng::TemplateRef> pref_breakable_obstacle_money;     ///< entry k - 1: variant k
  eng::TemplateRef pref_escaping_giant;
  eng::TemplateRef pref_explosive_barrel;
  eng::TemplateRef pref_finish;
  eng::TemplateRef pref_gates;
  eng::TemplateRef pref_money;
#define CREWGUN_HAZARD_PREF(name, placeholder, tried) eng::TemplateRef pref_##name;
  CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_PREF)  ///< one template per hazard (game/level_kinds.h)
#undef CREWGUN_HAZARD_PREF
  eng::Material red_mat;   ///< gate side that subtracts
  eng::Material blue_mat;  ///< gate side that adds

  /// How many levels are authored: "_levels/level_1" up to the first number without a file.
  static int authored_levels(const eng::Content& content);
  /// The level number that index `level_index` loads, given `authored` levels (0: none).
  static int level_number(int level_index, int authored);
  /// The level built by this loader, or nullptr.
  eng::GameObject* level() const { return level_.get(); }

 protected:
  void on_create() override;
  void on_start() override;
  void on_destroy() override;

 private:
  void set_difficulty(ManageLevel& lists);
  /// No level could be built: logs `why`, reports it as the world's fault and shows the main
  /// screen's level fault screen.
  void refuse_run(const std::string& why);
  eng::ObjectRef level_;
};

}  // namespace crewgun
