// GenerateBreakableFinish: one row of finish blocks with its multiplier label, built before the
// row's first frame. The row object's children are laid out as:
//   child 1  one placeholder per block position (replaced by blocks of the row's template)
//   child 2  where the multiplier label stands (removed once the label is there)
//   child 3  an editing placeholder (removed)
// The label, made from `multipilier_pref`, shows the row object's own name ("x2"). Every block
// is made from the template of `multiple` (2, 4, 6 -> entries 0, 1, 2) and given
// `breakable_count` as its health (on the first level the blocks draw their own 1 to 4).
// Depends on: the Content service (templates), BreakableObstacle.
// Traps: a `multiple` other than 2, 4 or 6, or a missing template, is a template error: logged,
// and the row builds no blocks.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"

#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class GenerateBreakableFinish : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  int multiple = 2;                                   ///< the row's multiplier: 2, 4 or 6
  std::vector<eng::TemplateRef> breakable_obstacle_prefs;  ///< block templates for 2, 4, 6
  int breakable_count = 0;                            ///< health of every block of the row
  eng::TemplateRef multipilier_pref;                  ///< the multiplier label (a TextMesh)

 protected:
  void on_start() override;
};

}  // namespace crewgun
