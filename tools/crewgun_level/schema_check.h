// A validator for the part of JSON Schema that content_schema writes: boolean schemas, $ref to
// "#/$defs/...", type, const, enum, minimum, maximum, properties, required, additionalProperties,
// patternProperties, items, minItems, maxItems and anyOf. Other keywords are ignored.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace crewgun::level_tool {

/// Empty when `value` is valid against `schema` (whose $refs resolve in `root`), else where and
/// why it is not ("/children/0/position: expected at most 3 items").
std::string schema_errors(const nlohmann::ordered_json& root, const nlohmann::ordered_json& value);

}  // namespace crewgun::level_tool
