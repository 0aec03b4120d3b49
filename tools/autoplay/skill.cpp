/*
 * Holds two fixed presets and finds them by exact, case-sensitive name; an unknown name gives
 * nullopt, not a default preset.
 */
#include "tools/autoplay/skill.h"

namespace crewgun::autoplay {

Skill Skill::good() { return {"good", 0.15, 30.0f, 0.1f, 6.0f, true}; }

Skill Skill::average() { return {"average", 0.5, 10.0f, 0.45f, 3.0f, false}; }

std::optional<Skill> Skill::named(std::string_view name) {
  if (name == "good") return good();
  if (name == "average") return average();
  return std::nullopt;
}

}  // namespace crewgun::autoplay
