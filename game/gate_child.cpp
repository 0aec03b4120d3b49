/*
 * Turns the player's touch on one gate panel into crew changes, and gives the panel its label and
 * backing colour. The trigger claims the pair through its shared `active` flag and then applies
 * the panel's sign and number to the player one stickman at a time. The label is separate text
 * written beforehand from the same two values, so whoever changes them must write it again.
 */
#include "game/gate_child.h"

#include "engine/content/registry.h"
#include "engine/gui/text_mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/crew_count.h"
#include "game/gate_operation.h"
#include "game/player_controller.h"
#include "game/tags.h"
#include "ui/feedback.h"

#include <glm/vec3.hpp>

#include <charconv>

namespace crewgun {

// Built once on first use and kept for the whole program, so the returned reference stays valid.
const std::vector<std::pair<std::string, operation_type>>& operation_type_names() {
  static const std::vector<std::pair<std::string, operation_type>> names = {
      {"addition", operation_type::addition}, {"subtraction", operation_type::subtraction}};
  return names;
}

void GateChild::reflect(eng::Registry& registry) {
  registry.component<GateChild>("GateChild")
      .field("gate_parent_script", &GateChild::gate_parent_script)
      .field("op_type", &GateChild::op_type, operation_type_names())
      .field("nbr_opeartion", &GateChild::nbr_opeartion, eng::IntRange{0, GateSideForm::max_nbr})
      .field("gate_text", &GateChild::gate_text)
      .field("gate_model", &GateChild::gate_model)
      .field("gate_backing", &GateChild::gate_backing)
      .handler("set_operation_gate_start", &GateChild::set_operation_gate_start);
}

// A panel without a label returns before the range check, so a bad number is then not logged.
void GateChild::set_operation_gate_start(int nbr) {
  eng::TextMesh* label = gate_text.get();
  if (!label) return;
  if (nbr < 0 || nbr > GateSideForm::max_nbr) {
    log().warn("GateChild \"" + object().path() + "\": set_operation_gate_start(" + std::to_string(nbr) +
               ") refused: a gate's number is 0 to " + std::to_string(GateSideForm::max_nbr));
    return;
  }
  // The range check keeps this to a sign and three digits. to_chars adds no terminator, so the
  // length comes from its end pointer: an addition of 25 gives "+25" and length 3.
  char text[16];
  text[0] = op_type == operation_type::addition ? '+' : '-';
  const auto end = std::to_chars(text + 1, text + sizeof text, nbr).ptr;
  label->set_text({text, std::size_t(end - text)});
}

void GateChild::on_start() {
  eng::MeshRenderer* plate = gate_backing.get();
  const eng::MeshRenderer* panel = gate_model.get();
  if (!plate || !panel) return;
  constexpr float shade = 0.7f;  // deep enough for the white number to stand out
  // Panel and material colours multiply: a white panel with material (0.2, 0.5, 1.0) gives a plate
  // of (0.14, 0.35, 0.7), alpha 1.
  glm::vec4 c = panel->colour;
  if (const eng::Material* m = panel->material()) c *= m->colour;
  plate->colour = {glm::vec3(c) * shade, 1.0f};
}

void GateChild::on_trigger_enter(eng::Component& other) {
  GateOperation* pair = gate_parent_script.get();
  if (other.object().tag != tags::player || !pair || !pair->active) return;
  // Cleared before the operation, so a second collider or the other panel entering later finds the
  // pair spent.
  pair->active = false;
  make_operation();
}

// Does not look at or clear `active`: a direct call applies the panel again each time.
void GateChild::make_operation() {
  vibrate_and_play(op_type == operation_type::addition ? "gate_gain" : "gate_loss");
  if (PlayerController* player = PlayerController::instance) {
    for (int i = 0; i < nbr_opeartion; ++i) {
      if (op_type == operation_type::addition)
        player->increase_stickman_gun();
      else
        player->decrease_stickman_gun();
    }
  }
  // Follows the loop, so the crew has already changed when the counter hears of the gate.
  if (CrewCount* count = CrewCount::instance) count->gate_passed(gate_text ? std::string_view(gate_text->text) : "");
  GateOperation* pair = gate_parent_script.get();
  if (auto* model = gate_model.get(); model && pair) model->set_material(pair->material);
}

}  // namespace crewgun
