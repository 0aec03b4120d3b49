// QorAgeAppropriate: the age-rating tips panel. At creation it adapts to the channel (QorPanel)
// and then fits its `content` label inside the panel by the record's margins. Shown by the
// tools ("ShowAgeAppropriateTips" to "QorTools"); closed by its close button.
// Depends on: sdk/qor_panel.h.
#pragma once

#include "sdk/qor_panel.h"

namespace crewgun {

class QorAgeAppropriate : public QorPanel {
 public:
  static void reflect(eng::Registry& registry);

 protected:
  void on_create() override;
  [[nodiscard]] std::optional<QorPanelConfig> LoadConfig(eng::Content& content, const std::string& path) override;
  const char* PanelName() const override { return "QorAgeAppropriate"; }
};

}  // namespace crewgun
