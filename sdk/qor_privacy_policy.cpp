/*
 * Registers the panel with its extra `maskView` field and fits that area at creation. Adapt must
 * run before ApplyMargins, which reads the `config` Adapt fills and changes nothing without it.
 */
#include "sdk/qor_privacy_policy.h"

#include "engine/content/content.h"

namespace crewgun {

void QorPrivacyPolicy::reflect(eng::Registry& registry) {
  ReflectPanel<QorPrivacyPolicy>(registry, "QorPrivacyPolicy").field("maskView", &QorPrivacyPolicy::maskView);
}

void QorPrivacyPolicy::on_create() {
  Adapt();
  if (eng::Image* mask = maskView.get()) ApplyMargins(&mask->object());
}

std::optional<QorPanelConfig> QorPrivacyPolicy::LoadConfig(eng::Content& content, const std::string& path) {
  auto r = content.load_record<QorPrivacyPolicyConfig>(path);
  if (!r) return std::nullopt;
  return static_cast<QorPanelConfig&>(*r);
}

}  // namespace crewgun
