/*
 * Turns an ad's initialisation kind and a role number into the action its placement record
 * performs, in one stateless switch.
 */
#include "ads/qor_editor_tools.h"

namespace crewgun {

QorType::ShowAdType QorEditorTools::GetTyep(QorType::InitAdType initType, int type) {
  using enum QorType::ShowAdType;
  using I = QorType::InitAdType;
  // Just 1 picks the show side: with initBanner, 1 gives showBanner, while 0, 2 and -1 give
  // closeBanner.
  const bool show = type == 1;
  switch (initType) {
    case I::initBanner: return show ? showBanner : closeBanner;
    case I::initInterstitialAd: return showInterstitialAd;
    case I::initNativeBanner: return show ? showNativeBanner : closeNativeBanner;
    case I::initNativeInterstitialAd: return showNativeInterstitialAd;
    case I::initRewardVideo: return showRewardVideo;
    case I::initNativePatch: return show ? showNativePatch : closeNativePatch;
    case I::initNativeInterstitialTemplate: return showNativeInterstitialTemplate;
    case I::initNativeBannerTemplate: return show ? showNativeBannerTemplate : closeNativeBannerTemplate;
    case I::initIcon: return show ? showIcon : closeIcon;
    case I::initFullVideo: return showFullVideo;
    case I::initInterstitialVideoAd: return showInterstitialVideoAd;
    case I::initFallsBanner: return show ? showFallsBanner : closeFallsBanner;
    case I::initFallsInterstitial: return showFallsInterstitial;
    case I::initFallsRewardVideo: return showFallsRewardVideo;
    case I::initFallsFloat: return show ? showFallsFloat : closeFallsFloat;
    case I::initFallsPatch: return show ? showFallsPatch : closeFallsPatch;
  }
  // Reached when initType holds a value outside the enumerators, such as a cast integer. The
  // switch has no default, so compilers that check enum switches can report a new kind left
  // without a case.
  return showBanner;
}

}  // namespace crewgun
