// GateOperation: a math gate, the pair of panels (GateChild) across the track. It acts once: the
// first panel the player touches applies its operation and takes `material`; the other panel
// stays inert for the rest of the level.
// A level places a gate by its sides alone: the inputs "left" and "right" ("+3", "-2") set side
// 0 and side 1 as the level authoring does (set_gate_side), with the template's `red_mat` and
// `blue_mat`. They are read after `childs` and the sides' references, so a level gives them as
// the instance's params: {"template": "track/gate", "params": {"left": "+3", "right": "-2"}}.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/material.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class GateChild;
enum class operation_type;

class GateOperation : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  bool active = true;                       ///< the pair has not acted yet
  eng::Material material;                   ///< the "used" look of the panel that acted
  std::vector<eng::Ref<GateChild>> childs;  ///< the two panels
  eng::Material red_mat;                    ///< a side that subtracts, when set by its form
  eng::Material blue_mat;                   ///< a side that adds, when set by its form
};

/// One side of a gate as a level writes it: "+3" (addition), "-2" (subtraction).
struct GateSideForm {
  operation_type op;
  int nbr = 0;
  static constexpr int max_nbr = 999;  ///< what a panel's label holds
};
/// The side "+N" or "-N" (N from 0 to GateSideForm::max_nbr, decimal digits only), or nullopt.
[[nodiscard]] std::optional<GateSideForm> parse_gate_side(std::string_view text);

/// Sets a gate side as the level authoring does: its operation and number, its label through
/// set_operation_gate_start, and its panel's material (blue for an addition, red for a
/// subtraction).
void set_gate_side(GateChild& side, const GateSideForm& form, const eng::Material& red, const eng::Material& blue);

}  // namespace crewgun
