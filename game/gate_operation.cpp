/*
 * Reads a gate side written as a sign and a number, and applies it to one of the gate's panels.
 * The "left" and "right" inputs share one path: check the JSON type, parse the text, find the
 * panel, then set its operation, number, label and material together. A failure returns an error
 * before the panel is touched, so a side is never half set.
 */
#include "game/gate_operation.h"

#include "engine/content/registry.h"
#include "engine/render/mesh_renderer.h"
#include "game/gate_child.h"

#include <charconv>

namespace crewgun {
namespace {

eng::Result<> apply_side_form(GateOperation& gate, std::size_t side, const eng::Json& j) {
  if (!j.is_string()) return eng::Error{"expected \"+N\" or \"-N\", got " + eng::describe(j)};
  const auto form = parse_gate_side(j.get_ref<const std::string&>());
  if (!form)
    return eng::Error{"expected \"+N\" or \"-N\" with N from 0 to " + std::to_string(GateSideForm::max_nbr) +
                      ", got " + eng::describe(j)};
  // The index is checked before use, and an empty reference counts as a missing side too.
  GateChild* child = side < gate.childs.size() ? gate.childs[side].get() : nullptr;
  if (!child) return eng::Error{"the gate has no side " + std::to_string(side) + " in its childs"};
  set_gate_side(*child, *form, gate.red_mat, gate.blue_mat);
  return {};
}

}  // namespace

// The inputs use `childs` and both materials at once, so those must be filled before "left" or
// "right" is read.
void GateOperation::reflect(eng::Registry& registry) {
  registry.component<GateOperation>("GateOperation")
      .field("active", &GateOperation::active)
      .field("material", &GateOperation::material)
      .field("childs", &GateOperation::childs)
      .field("red_mat", &GateOperation::red_mat)
      .field("blue_mat", &GateOperation::blue_mat)
      .input("left", [](GateOperation& g, const eng::Json& j, eng::ReadContext&) { return apply_side_form(g, 0, j); })
      .input("right", [](GateOperation& g, const eng::Json& j, eng::ReadContext&) { return apply_side_form(g, 1, j); });
}

std::optional<GateSideForm> parse_gate_side(std::string_view text) {
  if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const std::string_view digits = text.substr(1);
  int nbr = 0;
  // The whole text must be used: "+12a" stops at the 'a' and fails, "+1000" parses but is over the
  // limit. The explicit '-' test also catches "+-0", whose value 0 would pass the range check. The
  // size check above guarantees that digits[0] exists.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), nbr);
  // from_chars takes no sign here (the sign is the operation) but would take a leading '-'.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits[0] == '-' || nbr < 0 ||
      nbr > GateSideForm::max_nbr)
    return std::nullopt;
  // The number stays non-negative and the sign lives in the operation: "-2" becomes subtraction
  // and 2.
  return GateSideForm{text[0] == '+' ? operation_type::addition : operation_type::subtraction, nbr};
}

void set_gate_side(GateChild& side, const GateSideForm& form, const eng::Material& red, const eng::Material& blue) {
  // Must precede the label call, which takes its sign from `op_type`: on a fresh panel "-2" would
  // otherwise read "+2".
  side.op_type = form.op;
  side.nbr_opeartion = form.nbr;
  side.set_operation_gate_start(form.nbr);
  if (eng::MeshRenderer* model = side.gate_model.get())
    model->set_material(form.op == operation_type::addition ? blue : red);
}

}  // namespace crewgun
