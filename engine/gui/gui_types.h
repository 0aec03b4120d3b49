// The UI toolkit's component and record types, with their reflected fields, for content,
// messages and the scene dump: Canvas, CanvasScaler, Rect, Image, Text, TextMesh, Button and
// the ClickTarget record.
#pragma once

namespace eng {

class Registry;

void register_gui_types(Registry& registry);

}  // namespace eng
