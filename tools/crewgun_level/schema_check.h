// A validator for the part of JSON Schema that content_schema writes: boolean schemas, $ref to
// "#/$defs/...", type, const, enum, minimum, maximum, properties, required, additionalProperties,
// patternProperties, items, minItems, maxItems and anyOf. Other keywords are ignored.
#pragma once

#include "engine/core/result.h"

#include <nlohmann/json.hpp>

#include <string>

namespace crewgun::level_tool {

/// Whether `value` is valid against the schema `root` (whose $refs resolve in it); the error
/// says where and why it is not ("/children/0/position: expected at most 3 items").
eng::Result<> check_schema(const nlohmann::ordered_json& root, const nlohmann::ordered_json& value);

}  // namespace crewgun::level_tool
