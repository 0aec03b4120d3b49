/*
 * Registers the base record and its two derived kinds from one shared field list, so a field added
 * in reflect_config becomes available to all three.
 */
#include "sdk/qor_panel_config.h"

#include "engine/content/registry.h"

namespace crewgun {
namespace {

// `&R::top` names a member of QorPanelConfig; the registry wants a member of R.
template <class R, class M>
M R::*as(M QorPanelConfig::*member) {
  // The caller names R and the compiler deduces M from the argument. For R = QorPanelConfig the
  // cast changes nothing.
  return static_cast<M R::*>(member);
}

template <class R>
void reflect_config(eng::Registry& registry, const char* name) {
  // Negative margins are allowed; in ApplyMargins they move an edge of the text area outwards
  // beyond its anchor instead of inwards.
  constexpr eng::IntRange margin{-10000, 10000};
  registry.record<R>(name)
      .field("content", as<R>(&QorPanelConfig::content))
      .field("close", as<R>(&QorPanelConfig::close))
      .field("panel", as<R>(&QorPanelConfig::panel))
      .field("top", as<R>(&QorPanelConfig::top), margin)
      .field("bottom", as<R>(&QorPanelConfig::bottom), margin)
      .field("right", as<R>(&QorPanelConfig::right), margin)
      .field("left", as<R>(&QorPanelConfig::left), margin)
      .field("color", as<R>(&QorPanelConfig::color), QorWordColorNames());
}

}  // namespace

void reflect_panel_configs(eng::Registry& registry) {
  reflect_config<QorPanelConfig>(registry, "QorPanelConfig");
  reflect_config<QorPrivacyPolicyConfig>(registry, "QorPrivacyPolicyConfig");
  reflect_config<QorAgeAppropriateConfig>(registry, "QorAgeAppropriateConfig");
}

}  // namespace crewgun
