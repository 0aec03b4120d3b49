// QorPanelConfig: the look of one compliance panel on one channel — body text, the pictures of
// the panel and of its close button, the margins of the text area, the text colour. Authored
// as record files, one per channel and panel:
//   {"type": "QorPrivacyPolicyConfig", "fields": {"content": "...", "panel": {"asset": "..."}, ...}}
// QorPrivacyPolicyConfig and QorAgeAppropriateConfig add nothing; they make each panel's records
// a kind of their own, so a privacy panel never takes an age-rating record by mistake.
// A panel template lists its records by path (QorPanelConfigRef); the panel reads the one its
// channel needs when it adapts (sdk/qor_panel.h).
// Depends on: the content codecs only.
#pragma once

#include "engine/content/field_codec.h"
#include "engine/content/refs.h"
#include "sdk/qor_word_color.h"

#include <string>

namespace eng {
class Registry;
}

namespace crewgun {

struct QorPanelConfig {
  std::string content;                       ///< the body text, shown as typed (no markup)
  eng::AssetRef close;                       ///< picture of the close button
  eng::AssetRef panel;                       ///< background picture of the panel
  int top = 0;                               ///< UI units: top margin of the text area
  int bottom = 0;                            ///< UI units
  int right = 0;                             ///< UI units
  int left = 0;                              ///< UI units
  QorWordColor color = QorWordColor::BLACK;  ///< colour of the body text
};

struct QorPrivacyPolicyConfig : QorPanelConfig {};
struct QorAgeAppropriateConfig : QorPanelConfig {};

/// One entry of a panel's `configs`: {"record": "QorPanels/FENDRA/PrivacyPolicy"}, a path below
/// content/resources/ without ".json", checked to name an existing file; null for a channel
/// that has no record.
struct QorPanelConfigRef {
  std::string path;
  explicit operator bool() const { return !path.empty(); }
};

/// Registers the three record types.
void reflect_panel_configs(eng::Registry& registry);

}  // namespace crewgun

namespace eng {
template <>
struct Codec<crewgun::QorPanelConfigRef> {
  static Result<> read(crewgun::QorPanelConfigRef& v, const Json& j, ReadContext& ctx) {
    return read_path_ref(v, j, "record", ctx.template_exists);
  }
  static Json write(const crewgun::QorPanelConfigRef& v, WriteContext&) {
    return v ? Json{{"record", v.path}} : Json(nullptr);
  }
};
}  // namespace eng
