// QorShowAD: a placement record — one role (show or close) of one AdData, as the manager holds
// and gates it at run time. Built by QorAdManager::CreateQorShowAD: its role, its kind, its key,
// and from the AdData its placement number and every gate field (the shared base AdGateFields,
// ads/ad_gate_fields.h), so it carries exactly the AdData fields of the same names. A copy is a
// plain value copy of everything.
// Also here: the two QorType records that pair a key with a placement record (no operation
// reads them).
#pragma once

#include "ads/ad_gate_fields.h"
#include "ads/qor_type.h"

#include <string>

namespace crewgun {

struct QorShowAD : AdGateFields {
  QorType::ShowAdType showAdType = QorType::ShowAdType::showBanner;  ///< GetTyep(adType, role)
  std::string key;           ///< showKey (show role) or closeKey (close role)
  int param = 0;             ///< placement number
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
