// QorResolve: the call chain that game code starts with QorGlobal::StartAds(world):
//   QorGlobal::StartAds(world()).CallAds("video", grant, nullptr);
//   QorGlobal::StartAds(world()).CallRefreshBanner("b", true);
// Each operation finds the ad manager (the first live QorAdManager, looked up by type anew at
// every call; nothing is cached) and forwards to it, returning this object so that calls chain.
// Depends on: ads/ (QorAdManager). Holds no ad state: its only member is the world it searches.
// Without a manager (not a normal run: the manager is made before the first scene) an operation
// logs that no QorAdManager exists and does nothing; CallAds then runs none of its actions.
#pragma once

#include "ads/qor_type.h"

#include <functional>
#include <string>

namespace eng {
class World;
}

namespace crewgun {

class QorResolve {
 public:
  explicit QorResolve(eng::World& world) : world_(&world) {}

  /// Requests placement `key` through the manager's ShowAD; either action may be absent. The
  /// manager never uses `failCallBack`.
  QorResolve& CallAds(const std::string& key, Action callBack = {}, Action failCallBack = {});
  /// Sets the manager's banner switch ShowBannerAble to (key, isShow).
  QorResolve& CallRefreshBanner(const std::string& key, bool isShow);

 private:
  eng::World* world_;
};

}  // namespace crewgun
