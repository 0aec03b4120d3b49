// Reading the live tree the game binary writes with --dump: an object by its path, the fields of
// one of its components.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace test_support {

/// The dumped object at `path` ("Canvas/ingame"), or nullptr.
inline const nlohmann::json* dumped_object(const nlohmann::json& dump, std::string_view path) {
  const nlohmann::json* found = nullptr;
  auto walk = [&](auto& self, const nlohmann::json& objects) -> void {
    if (!objects.is_array()) return;
    for (const auto& o : objects) {
      if (found) return;
      if (o.is_object() && o.value("path", "") == path) found = &o;
      else if (o.is_object() && o.contains("children")) self(self, o["children"]);
    }
  };
  if (dump.is_object() && dump.contains("objects")) walk(walk, dump["objects"]);
  return found;
}

/// The fields of the first component of type `type` on the object at `path`, or nullptr.
inline const nlohmann::json* dumped_fields(const nlohmann::json& dump, std::string_view path, std::string_view type) {
  const nlohmann::json* o = dumped_object(dump, path);
  if (!o || !o->contains("components")) return nullptr;
  for (const auto& c : (*o)["components"])
    if (c.value("type", "") == type && c.contains("fields")) return &c["fields"];
  return nullptr;
}

}  // namespace test_support
