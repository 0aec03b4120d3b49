#include "ads/qor_type.h"

namespace crewgun::QorType {

const std::vector<std::pair<std::string, Channel>>& ChannelNames() {
  static const std::vector<std::pair<std::string, Channel>> names = {
      {"NONE", Channel::NONE},       {"FENDRA", Channel::FENDRA},   {"LUSKAR", Channel::LUSKAR},
      {"TARVIN", Channel::TARVIN},   {"MOBREL", Channel::MOBREL},   {"QUENDA", Channel::QUENDA},
      {"P_SORVI", Channel::P_SORVI}, {"P_GANTE", Channel::P_GANTE},
  };
  return names;
}

const std::vector<std::pair<std::string, InitAdType>>& InitAdTypeNames() {
  using enum InitAdType;
  static const std::vector<std::pair<std::string, InitAdType>> names = {
      {"initBanner", initBanner},
      {"initInterstitialAd", initInterstitialAd},
      {"initNativeBanner", initNativeBanner},
      {"initNativeInterstitialAd", initNativeInterstitialAd},
      {"initRewardVideo", initRewardVideo},
      {"initNativePatch", initNativePatch},
      {"initNativeInterstitialTemplate", initNativeInterstitialTemplate},
      {"initNativeBannerTemplate", initNativeBannerTemplate},
      {"initIcon", initIcon},
      {"initFullVideo", initFullVideo},
      {"initInterstitialVideoAd", initInterstitialVideoAd},
      {"initFallsBanner", initFallsBanner},
      {"initFallsInterstitial", initFallsInterstitial},
      {"initFallsRewardVideo", initFallsRewardVideo},
      {"initFallsFloat", initFallsFloat},
      {"initFallsPatch", initFallsPatch},
  };
  return names;
}

const std::vector<std::pair<std::string, ShowAdType>>& ShowAdTypeNames() {
  using enum ShowAdType;
  static const std::vector<std::pair<std::string, ShowAdType>> names = {
      {"showBanner", showBanner},
      {"closeBanner", closeBanner},
      {"showNativeBanner", showNativeBanner},
      {"showNativeBannerTemplate", showNativeBannerTemplate},
      {"closeNativeBanner", closeNativeBanner},
      {"closeNativeBannerTemplate", closeNativeBannerTemplate},
      {"showInterstitialAd", showInterstitialAd},
      {"showRewardVideo", showRewardVideo},
      {"showNativeInterstitialAd", showNativeInterstitialAd},
      {"showInterstitialVideoAd", showInterstitialVideoAd},
      {"showSplashAd", showSplashAd},
      {"showNativePatch", showNativePatch},
      {"closeNativePatch", closeNativePatch},
      {"showNativeInterstitialTemplate", showNativeInterstitialTemplate},
      {"showIcon", showIcon},
      {"showFullVideo", showFullVideo},
      {"showFallsBanner", showFallsBanner},
      {"closeFallsBanner", closeFallsBanner},
      {"showFallsInterstitial", showFallsInterstitial},
      {"showFallsRewardVideo", showFallsRewardVideo},
      {"closeIcon", closeIcon},
      {"showFallsFloat", showFallsFloat},
      {"closeFallsFloat", closeFallsFloat},
      {"showFallsPatch", showFallsPatch},
      {"closeFallsPatch", closeFallsPatch},
  };
  return names;
}

const std::vector<std::pair<std::string, AlignAdType>>& AlignAdTypeNames() {
  using enum AlignAdType;
  static const std::vector<std::pair<std::string, AlignAdType>> names = {
      {"TOP_LEFT", TOP_LEFT},       {"TOP_RIGHT", TOP_RIGHT},       {"TOP_CENTER", TOP_CENTER},
      {"BOTTOM_LEFT", BOTTOM_LEFT}, {"BOTTOM_RIGHT", BOTTOM_RIGHT}, {"BOTTOM_CENTER", BOTTOM_CENTER},
  };
  return names;
}

std::string ChannelName(Channel c) {
  for (const auto& [name, value] : ChannelNames())
    if (value == c) return name;
  return std::to_string(static_cast<std::int32_t>(c));
}

std::optional<Channel> ChannelFromName(std::string_view name) {
  for (const auto& [n, value] : ChannelNames())
    if (n == name) return value;
  return std::nullopt;
}

}  // namespace crewgun::QorType
