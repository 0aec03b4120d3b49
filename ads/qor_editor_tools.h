// QorEditorTools: the mapping from an ad's initialisation kind and a role to what its placement
// record does when requested. Role 1 is the show role; any other value is the close role. A kind
// without a close action maps to its show action in both roles; an unknown kind to showBanner.
// Holds no state.
#pragma once

#include "ads/qor_type.h"

namespace crewgun {

class QorEditorTools {
 public:
  static QorType::ShowAdType GetTyep(QorType::InitAdType initType, int type);
};

}  // namespace crewgun
