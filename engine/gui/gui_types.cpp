/*
 * Registers the UI toolkit's components by passing one registry to each type's own reflect(),
 * which names the fields that type exposes.
 */
#include "engine/gui/gui_types.h"

#include "engine/content/registry.h"
#include "engine/gui/button.h"
#include "engine/gui/canvas.h"
#include "engine/gui/image.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/gui/text_mesh.h"

namespace eng {

void register_gui_types(Registry& r) {
  Canvas::reflect(r);
  CanvasScaler::reflect(r);
  Rect::reflect(r);
  Image::reflect(r);
  Text::reflect(r);
  TextMesh::reflect(r);
  Button::reflect(r);
}

}  // namespace eng
