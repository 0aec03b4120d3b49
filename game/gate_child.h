// GateChild: one panel of a math gate. When the player's collider (tag "Player") enters its
// trigger volume while its pair is still active, the pair stops acting and this panel applies
// its operation: one vibration and one "gate_gain" or "gate_loss" sound, then `nbr_opeartion`
// stickmen added or removed one at a time, the crew count over the gun pops with this panel's
// label, and the panel takes the pair's "used" material.
// The label is written when the gate is authored (set_operation_gate_start), not at run time.
// It stands on an opaque plate (`gate_backing`), so that it reads from afar whatever lies beyond
// the glass; before its first frame the plate takes the panel's colour, opaque and darker
// (after the level's authoring and the gate's sides have set the panel's material). Until then
// it shows the template's own colour, the addition side's.
// The number is 0 to GateSideForm::max_nbr wherever it enters (content, a script's set, the
// label's message): one pass runs that many crew changes in one frame.
// Depends on: GateOperation (its pair), PlayerController::instance, UiManager::instance
// (_vibrate), SoundManager::instance (Play), CrewCount::instance (gate_passed).
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <string>
#include <utility>
#include <vector>

namespace eng {
class MeshRenderer;
class Registry;
class TextMesh;
}  // namespace eng

namespace crewgun {

class GateOperation;

enum class operation_type { addition = 0, subtraction = 1 };

/// The content names of operation_type ("addition", "subtraction").
const std::vector<std::pair<std::string, operation_type>>& operation_type_names();

class GateChild : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::Ref<GateOperation> gate_parent_script;  ///< the pair
  operation_type op_type = operation_type::addition;
  int nbr_opeartion = 0;                       ///< stickmen to add or remove, 0 to GateSideForm::max_nbr
  eng::Ref<eng::TextMesh> gate_text;           ///< shows the sign and the number
  eng::Ref<eng::MeshRenderer> gate_model;      ///< the panel's visible mesh
  eng::Ref<eng::MeshRenderer> gate_backing;    ///< the opaque plate behind the label

  /// Writes the label: "+nbr" for an addition, "-nbr" for a subtraction. Stores nothing. A number
  /// outside 0 to GateSideForm::max_nbr is logged and leaves the label as it was.
  void set_operation_gate_start(int nbr);
  /// Applies this panel to the crew.
  void make_operation();

 protected:
  void on_start() override;
  void on_trigger_enter(eng::Component& other) override;
};

}  // namespace crewgun
