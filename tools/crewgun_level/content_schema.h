// The JSON Schema of content files — scenes, templates (levels among them), records and
// project.json — made from the registry itself: every component and record type with its fields,
// each field described by the values its own reader accepts (tried with a set of sample values,
// so the schema follows the loader as codecs change). The object keys (name, tag, layer, ...)
// follow the object builder; layer and tag names come from the content's project.json.
// What the schema says is never stricter than the loader: where a field's values cannot be told
// by trying, it allows anything.
#pragma once

#include "engine/content/content.h"

namespace crewgun::level_tool {

eng::Json content_schema(eng::Content& content);

}  // namespace crewgun::level_tool
