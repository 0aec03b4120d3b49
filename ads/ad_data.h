// AdData: the configuration record of one ad (one ad unit on the Java side), authored per store
// channel as a resource below "Ad/Init/<CHANNEL>/" and loaded once at start-up by the manager.
// An ad is reached through up to two placement keys, its show key and its close key; the manager
// turns each non-empty key into one placement record (QorShowAD) and gates those, never AdData.
// Its gate fields (isFirst ... sceneName), which the placement records carry, are its base
// AdGateFields: declared, with their content keys, once in ads/ad_gate_fields.h.
// Depends on: ads/ad_gate_fields.h, ads/qor_type.h, the content registry (records are reflected like components).
// Traps: `adId` is absent (null in the file) or a text; absent is reported at start-up and then
// taken as empty. A record file with a bad field is logged and skipped as a whole by the loader.
#pragma once

#include "ads/ad_gate_fields.h"
#include "ads/qor_type.h"
#include "engine/content/field_codec.h"

#include <optional>
#include <string>

namespace eng {
class Registry;

/// A text that may be absent: null (or a missing member of a record made elsewhere) or "...".
template <>
struct Codec<std::optional<std::string>> {
  static Result<> read(std::optional<std::string>& v, const Json& j, ReadContext&) {
    if (j.is_null()) {
      v.reset();
      return {};
    }
    if (!j.is_string()) return Error{"expected a text or null, got " + describe(j)};
    v = j.get<std::string>();
    return {};
  }
  static Json write(const std::optional<std::string>& v, WriteContext&) {
    return v ? Json(*v) : Json(nullptr);
  }
};
}  // namespace eng

namespace crewgun {

struct AdData : AdGateFields {
  /// The channel the record belongs to; set by the channel classes when loaded.
  QorType::Channel channel = QorType::Channel::NONE;
  /// Which Java initialisation the ad gets and, with the role, what its placements do.
  QorType::InitAdType adType = QorType::InitAdType::initNativeBanner;
  std::string showKey;   ///< placement key of the show role; empty: no show record
  std::string closeKey;  ///< placement key of the close role; empty: no close record
  std::string openId;    ///< second identifier of non-waterfall initialisations
  /// Placement number every Java call of the ad carries and every callback returns; 0 = not
  /// authored (a channel record then takes its identity number when loaded).
  int param = 0;
  int limit = -1;          ///< handed unchanged to the Java initialisation
  std::string style;       ///< style code in the Java ad id of native banners / interstitials
  std::optional<std::string> adId = std::string();  ///< the Java ad unit id; key of adInitPool
  std::string testAdId;    ///< alternative id for test builds; not read
  // Here, in a record's keys: the gate fields (the base AdGateFields, isFirst ... sceneName).
  std::string height;      ///< banner layout; not read
  std::string width;       ///< banner layout; not read
  QorType::AlignAdType alignAdType = QorType::AlignAdType::TOP_LEFT;  ///< not read
  std::string top;         ///< banner margin; not read
  std::string left;        ///< not read
  std::string bottom;      ///< not read
  std::string right;       ///< not read
};

/// Registers AdData, the seven channel classes (ads/channel_data.h) and QorAdEditor as record
/// types: content names them "AdData", "FENDRAData", ..., "QorAdEditor".
void reflect_ad_records(eng::Registry& registry);

}  // namespace crewgun
