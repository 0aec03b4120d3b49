// Scene dump: the live object tree as JSON, every registered field of every component, with
// references written as their target's path (or null).
//   {"objects": [{"name", "path", "active", "tag", "layer", "position", "rotation", "scale",
//                 "components": [{"type", "fields": {...}}], "children": [...]}]}
#pragma once

#include "engine/content/registry.h"

namespace eng {

Json dump_object(const GameObject& o, const Registry& registry);
Json dump_world(const World& world, const Registry& registry);

}  // namespace eng
