/*
 * Forwards each call of a chain to the manager found at that moment. Without one, the call logs
 * its operation and key but still returns the chain, so later calls in it run and do their own
 * lookup.
 */
#include "sdk/qor_resolve.h"

#include "ads/qor_ad_manager.h"
#include "engine/core/world.h"

namespace crewgun {

namespace {
QorAdManager* manager_for(eng::World& world, const char* operation, const std::string& key) {
  auto* m = world.find_by_type<QorAdManager>();
  if (!m) world.log().warn(std::string("QorResolve.") + operation + "(\"" + key + "\"): no QorAdManager; nothing done");
  return m;
}
}  // namespace

QorResolve& QorResolve::CallAds(const std::string& key, Action callBack, Action failCallBack) {
  if (auto* m = manager_for(*world_, "CallAds", key)) m->ShowAD(key, std::move(callBack), std::move(failCallBack));
  return *this;
}

QorResolve& QorResolve::CallRefreshBanner(const std::string& key, bool isShow) {
  if (auto* m = manager_for(*world_, "CallRefreshBanner", key)) m->ShowBannerAble({key, isShow});
  return *this;
}

}  // namespace crewgun
