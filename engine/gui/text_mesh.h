// TextMesh: a label on a 3D object (count numbers on blocks, gate labels), facing along the
// object's transform (see Label for its settings). It has no Rect and takes no pointer.
#pragma once

#include "engine/gui/label.h"

namespace eng {

class Registry;

class TextMesh : public Label {
 public:
  static void reflect(Registry& registry);
  TextMesh() { alignment = TextAlignment::middle_center; }  // white, centred on the object
};

}  // namespace eng
