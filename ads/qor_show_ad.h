// QorShowAD: a placement record — one role (show or close) of one AdData, as the manager holds
// and gates it at run time. Built by QorAdManager::CreateQorShowAD; properties 3 to 19 are
// exactly the AdData fields of the same names. A copy is a plain value copy of all twenty.
// Also here: the two QorType records that pair a key with a placement record (no operation
// reads them).
#pragma once

#include "ads/qor_type.h"

#include <string>

namespace crewgun {

struct QorShowAD {
  QorType::ShowAdType showAdType = QorType::ShowAdType::showBanner;  ///< GetTyep(adType, role)
  std::string key;           ///< showKey (show role) or closeKey (close role)
  bool isFirst = true;
  bool isInterval = false;
  int interval = 0;          ///< requests skipped between two shows
  bool stopInterval = false;
  int param = 0;             ///< placement number
  bool isPause = false;
  bool isCD = false;
  int CDTime = 0;            ///< seconds of real time
  bool stopCDTime = false;
  bool isDealyTime = false;
  int delayTime = 0;         ///< seconds of game time
  bool isRefresh = false;
  int refreshTime = 0;       ///< seconds of real time
  bool isRemoveKey = false;  ///< forced on for the close record of a refreshing ad
  std::string removeKey;     ///< forced to the show key for the close record of a refreshing ad
  bool isBannerRefreshForScene = false;
  std::string sceneName;
  bool isClose = false;      ///< true for the close role

  friend bool operator==(const QorShowAD&, const QorShowAD&) = default;
};

namespace QorType {

/// Pairs a placement key with a placement record.
struct CallType {
  std::string key;
  QorShowAD call;
};

/// Pairs a key used by global calls with an ad request.
struct ShowAdParam {
  std::string key;         ///< "全局调用的key"
  QorShowAD showAdParam;   ///< "广告请求"
};

}  // namespace QorType
}  // namespace crewgun
