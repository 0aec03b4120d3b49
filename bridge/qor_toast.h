// QorToast: the small component on each toast object that QorTools::ShowToast creates. It has no
// fields; the toast template fades its label and then calls DestroySelf itself (nothing else in
// the system does), e.g. by a named message "DestroySelf" at the end of its animation.
// Depends on: engine core only.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Registry;
}

namespace crewgun {

class QorToast : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  /// Destroys the toast's own object (at the end of the frame).
  void DestroySelf();
};

}  // namespace crewgun
