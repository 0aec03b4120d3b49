// AdData: the configuration record of one ad (one ad unit on the Java side), authored per store
// channel as a resource below "Ad/Init/<CHANNEL>/" and loaded once at start-up by the manager.
// An ad is reached through up to two placement keys, its show key and its close key; the manager
// turns each non-empty key into one placement record (QorShowAD) and gates those, never AdData.
// Depends on: ads/qor_type.h, the content registry (records are reflected like components).
// Traps: `adId` is absent (null in the file) or a text; absent is reported at start-up and then
// taken as empty. A record file with a bad field is logged and skipped as a whole by the loader.
#pragma once

#include "ads/qor_type.h"
#include "engine/content/field_codec.h"

#include <optional>
#include <string>

namespace eng {
class Registry;

/// A text that may be absent: null (or a missing member of a record made elsewhere) or "...".
template <>
struct Codec<std::optional<std::string>> {
  static std::string read(std::optional<std::string>& v, const Json& j, ReadContext&) {
    if (j.is_null()) {
      v.reset();
      return {};
    }
    if (!j.is_string()) return "expected a text or null, got " + describe(j);
    v = j.get<std::string>();
    return {};
  }
  static Json write(const std::optional<std::string>& v, WriteContext&) {
    return v ? Json(*v) : Json(nullptr);
  }
};
}  // namespace eng

namespace crewgun {

struct AdData {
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
  bool isFirst = true;     ///< false: the first request is swallowed and starts the counters
  bool isInterval = false; ///< after each show, the next `interval` requests are skipped
  int interval = 0;        ///< requests skipped between two shows
  bool stopInterval = false;  ///< the interval rule switches itself off once it has run out
  bool isPause = false;    ///< game time stands still from the request until the interstitial closes
  bool isCD = false;       ///< each show starts a cool-down during which requests are refused
  int CDTime = 0;          ///< cool-down, seconds of real time
  bool stopCDTime = false; ///< the first show after an expired cool-down switches the check off
  bool isDealyTime = false;  ///< an accepted request waits `delayTime` before the Java call
  int delayTime = 0;       ///< seconds of game (scaled) time
  bool isRefresh = false;  ///< once requested, the show key re-requests itself every refreshTime
  int refreshTime = 0;     ///< seconds of real time
  bool isRemoveKey = false;  ///< a request stops the refresh of the placement `removeKey`
  std::string removeKey;   ///< placement key whose refresh is stopped
  bool isBannerRefreshForScene = false;  ///< the show record is a banner shown when `sceneName` loads
  std::string sceneName;   ///< scene of a scene banner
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
