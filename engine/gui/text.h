// Text: a label on the screen, drawn in its object's Rect (see Label for its settings).
// Traps: a raycast target takes the pointer; the click still reaches a button on the label's
// object or an ancestor (a button's caption), but a label lying over another button hides it.
#pragma once

#include "engine/gui/label.h"

namespace eng {

class Registry;

class Text : public Label {
 public:
  static void reflect(Registry& registry);
  Text() { color = {0.196f, 0.196f, 0.196f, 1.0f}; }  // dark grey unless content says otherwise

  bool raycast_target = true;  ///< takes the pointer
};

}  // namespace eng
