// JSON limits: how JSON from outside (content files, scripts, the Java side's records) is read
// and quoted in messages.
//   parse_json     parses without letting an exception out, and refuses arrays and objects
//                  nested deeper than a limit before building anything: printing, copying and
//                  comparing a value recurse once per level, and worker threads (the scene
//                  loader's, a phone's) have small stacks.
//   describe_json  a value in at most N characters and M levels, the rest elided ("...", "[...]",
//                  "{...}"); it looks at no more of the value than it prints, so a huge text or
//                  array costs no more than a small one.
// Depends on nlohmann::json (ordered_json, as the content loader uses it).
// Traps: a value that was not read through parse_json (built in code) may be deeper; describe it
// with describe_json, never with dump().
#pragma once

#include "engine/core/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

using Json = nlohmann::ordered_json;

/// Deepest nesting of arrays and objects read from outside. The object builder allows 128 levels
/// of children, two JSON levels each (the object and its "children" array), plus the file's own
/// levels and a component's values; shipped content nests 13 deep.
inline constexpr int json_max_depth = 300;

/// Characters and levels of a value that an error message shows.
inline constexpr std::size_t describe_length = 60;
inline constexpr int describe_depth = 4;

/// The value of `text`, or an error: "not valid JSON (what the parser said)" or "arrays and
/// objects nested deeper than N levels (line L, column C)". Never throws.
Result<Json> parse_json(std::string_view text, int max_depth = json_max_depth);

/// `j` as compact JSON, cut to `max_chars` (ending in "...") and to `max_depth` levels of arrays
/// and objects (deeper ones shown as "[...]" or "{...}"). A value that fits is exactly j.dump().
std::string describe_json(const Json& j, std::size_t max_chars = describe_length, int max_depth = describe_depth);

}  // namespace eng
