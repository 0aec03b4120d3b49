// QorPanel: the base of the two compliance panels (QorPrivacyPolicy, QorAgeAppropriate). The
// tools object creates a panel from its template the first time it is asked for and reuses it
// after that (QorTools::ShowPrivacyPolicy); at creation the panel adapts to the build's channel:
// Adapt() picks the channel's entry of `configs`, reads that record and applies its pictures,
// text colour and text, and enlarges the panel to fill most of the tools canvas.
//   channel  MOBREL TARVIN LUSKAR FENDRA P_GANTE | NONE QUENDA P_SORVI
//   entry      0      1      2      3      4     |  none (the template's own look)
// Scaling: the panel picture is shown at its own size, then enlarged (never shrunk) so that it
// is at least 0.8 of the canvas width in portrait or square, 0.85 of the canvas height in
// landscape; the scale is (s, s, 0).
// Depends on: the facade (QorGlobal::GetChannel), the content loader (records), gui (Rect,
// Image, Text), the Device service (screen size), the object named "QorTools" (canvas size).
// Traps:
//   - The body text is shown as typed: rich text is switched off on the label, so a record's
//     "<" and ">" never style or hide text.
//   - An entry the channel needs that is missing (a short list, a null entry, a record that does
//     not read) is logged once at creation and leaves the template's look, as for a channel
//     without records.
//   - Adapt marks the panel's object to survive scene loads, which moves it to the root: make
//     panels from templates (through the tools), not inside another canvas.
//   - ClosePanel only hides the panel; the next request shows the same object, not re-adapted.
#pragma once

#include "ads/qor_type.h"
#include "engine/content/registry.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/gui/image.h"
#include "engine/gui/text.h"
#include "sdk/qor_panel_config.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <vector>

namespace eng {
class Content;
}

namespace crewgun {

class QorPanel : public eng::Component {
 public:
  std::vector<QorPanelConfigRef> configs;  ///< the per-channel records, in the entry order above
  std::optional<QorPanelConfig> config;    ///< the record in force; empty until Adapt finds one
  eng::Ref<eng::Text> content;             ///< the body text
  eng::Ref<eng::Image> panel;              ///< the panel's background
  eng::Ref<eng::Image> close;              ///< the close button's picture

  /// Chooses the channel's record and applies it (run by each panel at its creation).
  void Adapt();
  /// Logs "ccc" and hides the panel; the template's close button calls it.
  void ClosePanel();

  /// The entry of `configs` a channel uses; nullopt for a channel without records.
  [[nodiscard]] static std::optional<std::size_t> ConfigIndex(QorType::Channel channel);
  /// The enlargement of a panel picture of `image` UI units on a `canvas` (UI units) shown on a
  /// `screen` (pixels); nullopt when it is large enough as it is.
  [[nodiscard]] static std::optional<float> FitScale(glm::vec2 screen, glm::vec2 canvas, glm::vec2 image);

 protected:
  /// Reads the record at `path` as this panel's kind of record; nullopt (logged) when it cannot.
  [[nodiscard]] virtual std::optional<QorPanelConfig> LoadConfig(eng::Content& content, const std::string& path) = 0;
  /// Its type name, for log lines.
  virtual const char* PanelName() const = 0;

  /// Registers the base's fields and ClosePanel on a derived panel type.
  template <class T>
  static eng::TypeBuilder<T> ReflectPanel(eng::Registry& registry, const char* name) {
    return registry.component<T>(name)
        .field("configs", static_cast<std::vector<QorPanelConfigRef> T::*>(&QorPanel::configs))
        .field("content", static_cast<eng::Ref<eng::Text> T::*>(&QorPanel::content))
        .field("panel", static_cast<eng::Ref<eng::Image> T::*>(&QorPanel::panel))
        .field("close", static_cast<eng::Ref<eng::Image> T::*>(&QorPanel::close))
        .handler("ClosePanel", &T::ClosePanel);
  }

  /// Sets `target`'s rectangle to keep the record's margins inside its parent: upper-right
  /// corner (-right, -top), lower-left corner (left, bottom).
  void ApplyMargins(eng::GameObject* target) const;

 private:
  void Apply(const QorPanelConfig& c);
};

}  // namespace crewgun
