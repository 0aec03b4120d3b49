/*
 * Turns the ad layer's enumerators into their content names, and channel names back into values.
 * Each pair table is built once from a list of names whose position is the value, and both channel
 * lookups scan the same table, so the two directions agree. Show kinds have only a plain array
 * indexed by value, for naming them.
 */
#include "ads/qor_type.h"

#include <cstddef>
#include <iterator>

namespace crewgun::QorType {

namespace {

/// The table of an enumeration whose values run 0, 1, 2, ... up to `Last`, from its names in
/// value order; a list of another length does not compile.
template <auto Last, std::size_t N>
std::vector<std::pair<std::string, decltype(Last)>> in_value_order(const char* const (&names)[N]) {
  using E = decltype(Last);
  // Checks the count only: two swapped names still compile and map to each other's values. P_GANTE
  // is 7, so the channel list needs 8 names.
  static_assert(N == static_cast<std::size_t>(Last) + 1, "one name per enumerator");
  std::vector<std::pair<std::string, E>> table;
  table.reserve(N);
  for (std::size_t i = 0; i < N; ++i) table.emplace_back(names[i], static_cast<E>(i));
  return table;
}

}  // namespace

const std::vector<std::pair<std::string, Channel>>& ChannelNames() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const auto names = in_value_order<Channel::P_GANTE>(
      {"NONE", "FENDRA", "LUSKAR", "TARVIN", "MOBREL", "QUENDA", "P_SORVI", "P_GANTE"});
  return names;
}

const std::vector<std::pair<std::string, InitAdType>>& InitAdTypeNames() {
  static const auto names = in_value_order<InitAdType::initFallsPatch>({
      "initBanner", "initInterstitialAd", "initNativeBanner", "initNativeInterstitialAd", "initRewardVideo",
      "initNativePatch", "initNativeInterstitialTemplate", "initNativeBannerTemplate", "initIcon", "initFullVideo",
      "initInterstitialVideoAd", "initFallsBanner", "initFallsInterstitial", "initFallsRewardVideo", "initFallsFloat",
      "initFallsPatch",
  });
  return names;
}

const std::vector<std::pair<std::string, AlignAdType>>& AlignAdTypeNames() {
  static const auto names = in_value_order<AlignAdType::BOTTOM_CENTER>(
      {"TOP_LEFT", "TOP_RIGHT", "TOP_CENTER", "BOTTOM_LEFT", "BOTTOM_RIGHT", "BOTTOM_CENTER"});
  return names;
}

std::string_view ShowAdTypeName(ShowAdType t) {
  static constexpr std::string_view names[] = {
      "showBanner", "closeBanner", "showNativeBanner", "showNativeBannerTemplate", "closeNativeBanner",
      "closeNativeBannerTemplate", "showInterstitialAd", "showRewardVideo", "showNativeInterstitialAd",
      "showInterstitialVideoAd", "showSplashAd", "showNativePatch", "closeNativePatch",
      "showNativeInterstitialTemplate", "showIcon", "showFullVideo", "showFallsBanner", "closeFallsBanner",
      "showFallsInterstitial", "showFallsRewardVideo", "closeIcon", "showFallsFloat", "closeFallsFloat",
      "showFallsPatch", "closeFallsPatch",
  };
  // Ties the array to the last enumerator: closeFallsPatch is 24, so 25 names. A kind added after
  // it must become the bound here.
  static_assert(std::size(names) == std::size_t(ShowAdType::closeFallsPatch) + 1, "one name per enumerator");
  // A negative value wraps to a huge index, so the single upper bound below rejects it too.
  const auto i = static_cast<std::size_t>(t);
  return i < std::size(names) ? names[i] : "?";
}

std::string ChannelName(Channel c) {
  for (const auto& [name, value] : ChannelNames())
    if (value == c) return name;
  // Reached when no entry matches, so a stored 9 gives "9", which ChannelFromName does not turn
  // back into a channel.
  return std::to_string(static_cast<std::int32_t>(c));
}

std::optional<Channel> ChannelFromName(std::string_view name) {
  for (const auto& [n, value] : ChannelNames())
    if (n == name) return value;
  return std::nullopt;
}

}  // namespace crewgun::QorType
