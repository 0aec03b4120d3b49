// The upgrade table (game/upgrades.h) as JSON, for the tools that are not C++: tools/upgrades.json
// is this text, and tools/make_levels.py sizes its store model by it. The keys of an offer are
// its fields' names; the offers keep the table's order (the order of preference on a tie).
#pragma once

#include "engine/content/json_limits.h"

#include <string>

namespace crewgun::level_tool {

eng::Json upgrade_table_json();

/// The file's text: upgrade_table_json() indented by 2, with a closing newline.
std::string upgrade_table_text();

}  // namespace crewgun::level_tool
