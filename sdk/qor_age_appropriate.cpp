/*
 * At creation Adapt must run first: ApplyMargins reads the `config` that Adapt fills, and leaves
 * the label's rectangle alone when no record was read.
 */
#include "sdk/qor_age_appropriate.h"

#include "engine/content/content.h"

namespace crewgun {

void QorAgeAppropriate::reflect(eng::Registry& registry) {
  ReflectPanel<QorAgeAppropriate>(registry, "QorAgeAppropriate");
}

void QorAgeAppropriate::on_create() {
  Adapt();
  if (eng::Text* label = content.get()) ApplyMargins(&label->object());
}

std::optional<QorPanelConfig> QorAgeAppropriate::LoadConfig(eng::Content& content, const std::string& path) {
  auto r = content.load_record<QorAgeAppropriateConfig>(path);
  if (!r) return std::nullopt;
  // Copies only the base part of the record, which holds all of its fields.
  return static_cast<QorPanelConfig&>(*r);
}

}  // namespace crewgun
