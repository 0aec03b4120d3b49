// QorPrivacyPolicy: the privacy-policy panel. At creation it adapts to the channel (QorPanel) and
// then fits `maskView` — the area that holds the policy text — inside the panel by the record's
// margins. Shown by the tools ("ShowPrivacyPolicy" to "QorTools"); closed by its close button.
// Depends on: sdk/qor_panel.h.
#pragma once

#include "sdk/qor_panel.h"

namespace crewgun {

class QorPrivacyPolicy : public QorPanel {
 public:
  static void reflect(eng::Registry& registry);

  eng::Ref<eng::Image> maskView;  ///< the text area; its rectangle receives the margins

 protected:
  void on_create() override;
  [[nodiscard]] std::optional<QorPanelConfig> LoadConfig(eng::Content& content, const std::string& path) override;
  const char* PanelName() const override { return "QorPrivacyPolicy"; }
};

}  // namespace crewgun
