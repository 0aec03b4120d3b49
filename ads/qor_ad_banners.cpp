// QorAdManager: the banner switch, closing the current banner, scene banners.
#include "ads/qor_ad_manager.h"

#include "ads/qor_test_ads.h"
#include "bridge/qor_bridge.h"
#include "engine/device/device.h"

namespace crewgun {

// Switches the managed banner on or off for a placement key. The value is stored before the
// isRefresh test, and the periodic re-request in on_update reads its second part.
void QorAdManager::ShowBannerAble(const std::pair<std::string, bool>& value) {
  showBannerAble = value;
  if (!isRefresh) return;
  auto record = SearchAdParam(value.first);
  if (!record) return;
  if (value.second) {
    // Restarting the period here keeps the timed re-request from following directly on this one.
    timer = 0;
    // The old banner must be closed before bannerParam is overwritten, because its number and kind
    // are needed for the Java call.
    if (bannerParam) CloseCurrentBanner();
    bannerParam = std::move(record);
    Note({.key = bannerParam->key, .source = AdRequestSource::banner});
    RequestAd(&*bannerParam, bannerParam->param, {});
  } else if (bannerParam) {
    // Closes whatever banner is current, even if value.first names another placement. bannerParam
    // stays set, and the false flag stops its re-requests.
    CloseCurrentBanner();
  }
}

// Requires bannerParam to hold a record, which both calls in ShowBannerAble check first.
void QorAdManager::CloseCurrentBanner() {
  const QorShowAD& b = *bannerParam;
  const auto* device = services().get<eng::Device>();
  if (device && device->is_android) {
    QorBridge* bridge = qorBridge.get();
    if (!bridge) return;
    switch (b.showAdType) {
      case QorType::ShowAdType::showNativeBanner: bridge->CloseNativeBanner(b.param); break;
      case QorType::ShowAdType::showFallsBanner: bridge->CloseFallsBanner(b.param); break;
      default: bridge->CloseBanner(b.param); break;
    }
    return;
  }
  if (QorTestAds* test_ads = world().find_by_type<QorTestAds>())
    world().send_message(test_ads->object(), "CloseNativeBanner");
}

void QorAdManager::OnSceneLoaded(const std::string& name, int /*mode*/) {
  if (!isRefresh) return;
  // Indexing: a switch-on never changes the list, but keep no iterator across it.
  for (std::size_t i = 0; i < sceneBanners.size(); ++i)
    if (sceneBanners[i].sceneName == name) ShowBannerAble({sceneBanners[i].key, true});
}

}  // namespace crewgun
