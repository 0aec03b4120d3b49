// QorType: the vocabulary of the ad layer — the store channel, the kinds of ad the Java side
// initialises, the actions a placement performs, banner alignment, and the small value records
// shared by the manager, the facade and the compliance panels.
// Enumerations are stored as 32-bit integers with the values below; content names them by their
// enumerator names (the channel's name is also the name of its record folder, "Ad/Init/FENDRA").
// Depends on the standard library and bridge/qor_action.h (Action). The records that hold a
// placement (CallType, ShowAdParam) live beside QorShowAD in ads/qor_show_ad.h.
#pragma once

#include "bridge/qor_action.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crewgun {

namespace QorType {

/// The store / ad channel a build is made for. NONE: a build without ads, where every show
/// request runs its success action at once.
enum class Channel : std::int32_t {
  NONE = 0,
  FENDRA = 1,
  LUSKAR = 2,
  TARVIN = 3,
  MOBREL = 4,
  QUENDA = 5,
  P_SORVI = 6,
  P_GANTE = 7,
};

/// The kind of ad to initialise on the Java side; 11 to 15 are the waterfall kinds.
enum class InitAdType : std::int32_t {
  initBanner = 0,
  initInterstitialAd = 1,
  initNativeBanner = 2,
  initNativeInterstitialAd = 3,
  initRewardVideo = 4,
  initNativePatch = 5,
  initNativeInterstitialTemplate = 6,
  initNativeBannerTemplate = 7,
  initIcon = 8,
  initFullVideo = 9,
  initInterstitialVideoAd = 10,
  initFallsBanner = 11,
  initFallsInterstitial = 12,
  initFallsRewardVideo = 13,
  initFallsFloat = 14,
  initFallsPatch = 15,
};

/// What a placement record does when it is requested.
enum class ShowAdType : std::int32_t {
  showBanner = 0,
  closeBanner = 1,
  showNativeBanner = 2,
  showNativeBannerTemplate = 3,
  closeNativeBanner = 4,
  closeNativeBannerTemplate = 5,
  showInterstitialAd = 6,
  showRewardVideo = 7,
  showNativeInterstitialAd = 8,
  showInterstitialVideoAd = 9,
  showSplashAd = 10,
  showNativePatch = 11,
  closeNativePatch = 12,
  showNativeInterstitialTemplate = 13,
  showIcon = 14,
  showFullVideo = 15,
  showFallsBanner = 16,
  closeFallsBanner = 17,
  showFallsInterstitial = 18,
  showFallsRewardVideo = 19,
  closeIcon = 20,
  showFallsFloat = 21,
  closeFallsFloat = 22,
  showFallsPatch = 23,
  closeFallsPatch = 24,
};

/// Banner alignment (authored; no operation reads it).
enum class AlignAdType : std::int32_t {
  TOP_LEFT = 0,
  TOP_RIGHT = 1,
  TOP_CENTER = 2,
  BOTTOM_LEFT = 3,
  BOTTOM_RIGHT = 4,
  BOTTOM_CENTER = 5,
};

/// Configuration vocabulary; no operation reads them.
enum class BannerType : std::int32_t { NORMAL = 0, NATIVE = 1 };
enum class EditorAdType : std::int32_t { BANNER = 0, NATIVEBANNER = 1, NATIVEPATCH = 2 };

/// What was last initialised under an ad id: the value of the manager's `adInitPool`.
struct Ads {
  int param = 0;
  InitAdType adType = InitAdType::initBanner;
  std::string openId;
};

/// A banner refreshed per scene (authored vocabulary; scene banners are driven by AdData).
struct SceneBanner {
  std::string sceneName;  ///< "场景名称"
  int bannerId = 0;       ///< "需要刷新的下标"
  int interval = 0;       ///< "刷新间隔", seconds
};

// ---- enumerator names, as content writes them

/// (name, value) of every enumerator, in value order; the tables serve the record codecs.
const std::vector<std::pair<std::string, Channel>>& ChannelNames();
const std::vector<std::pair<std::string, InitAdType>>& InitAdTypeNames();
const std::vector<std::pair<std::string, AlignAdType>>& AlignAdTypeNames();

/// "showInterstitialAd"; a value outside the enumeration gives "?". Allocates nothing.
std::string_view ShowAdTypeName(ShowAdType t);

/// "FENDRA"; a value outside the enumeration gives its decimal number.
std::string ChannelName(Channel c);
/// The channel of a name ("P_SORVI"), exact text; nullopt for any other text.
[[nodiscard]] std::optional<Channel> ChannelFromName(std::string_view name);

}  // namespace QorType
}  // namespace crewgun
