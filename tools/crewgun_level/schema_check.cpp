/*
 * Walks a schema and a value side by side and stops at the first fault. check handles boolean
 * schemas and the depth limit and hands the rest to check_object, which calls check again for
 * references, items, properties and anyOf branches, with "/key" or "/index" added to the path on
 * the way down. One Checker serves a whole call and holds the current depth and the definitions
 * already looked up. Those are pointers into the schema, so it must stay unchanged while the check
 * runs.
 */
#include "tools/crewgun_level/schema_check.h"

#include <cmath>
#include <regex>
#include <unordered_map>

namespace crewgun::level_tool {

namespace {

using Json = nlohmann::ordered_json;

struct Checker {
  const Json& root;
  int depth = 0;

  // Definitions by name, looked up once each: an ordered object finds its members by a linear scan.
  mutable std::unordered_map<std::string, const Json*> defs;

  // Gives nullptr for an unknown name or a reference outside "#/$defs/", and keeps that miss too,
  // so it is not searched for again. "#/$defs/Vec" loses its first 8 characters and is looked up
  // as "Vec".
  const Json* resolve(const std::string& ref) const {
    if (auto it = defs.find(ref); it != defs.end()) return it->second;
    const std::string prefix = "#/$defs/";
    const Json* found = nullptr;
    if (ref.rfind(prefix, 0) == 0 && root.contains("$defs")) {
      auto it = root["$defs"].find(ref.substr(prefix.size()));
      if (it != root["$defs"].end()) found = &*it;
    }
    defs.emplace(ref, found);
    return found;
  }

  static bool is_type(const Json& v, const std::string& t) {
    if (t == "null") return v.is_null();
    if (t == "boolean") return v.is_boolean();
    if (t == "object") return v.is_object();
    if (t == "array") return v.is_array();
    if (t == "string") return v.is_string();
    if (t == "number") return v.is_number();
    // 3 and 3.0 both pass, 3.5 does not. Infinity equals its own floor, so isfinite has to turn it
    // away.
    if (t == "integer") {
      if (v.is_number_integer()) return true;
      if (!v.is_number_float()) return false;
      const double d = v.get<double>();
      return std::isfinite(d) && std::floor(d) == d;
    }
    return false;
  }

  // A branch whose property must be a constant the value's property is not (a component entry of
  // another type): skipped without a full check, which keeps long anyOf lists fast.
  bool excluded_by_const(const Json& branch, const Json& v, std::string& key_out) const {
    if (!v.is_object()) return false;
    const Json* b = &branch;
    // A branch that is nothing but a $ref is followed one step. A reference that leads to another
    // reference is not excluded here and gets the full check.
    if (b->is_object() && b->contains("$ref") && b->size() == 1) b = resolve((*b)["$ref"].get<std::string>());
    if (!b || !b->is_object() || !b->contains("properties")) return false;
    for (auto& [key, sub] : (*b)["properties"].items())
      if (sub.is_object() && sub.contains("const") && v.contains(key) && v[key] != sub["const"]) {
        key_out = key;
        return true;
      }
    return false;
  }

  // The error: "path: why".
  eng::Result<> check(const Json& s, const Json& v, const std::string& at) {
    if (s.is_boolean()) {
      if (s.get<bool>()) return {};
      return eng::Error{at + ": no value is allowed here"};
    }
    if (!s.is_object()) return {};
    // Counts nested check calls, not levels of the value: a $ref takes one and its target another.
    // This also ends a reference that leads back to itself. The count is given back on failure as
    // well, because anyOf goes on to its next branch with the same Checker.
    if (++depth > 400) {
      --depth;
      return eng::Error{at + ": nested too deeply"};
    }
    auto e = check_object(s, v, at);
    --depth;
    return e;
  }

  eng::Result<> check_object(const Json& s, const Json& v, const std::string& at) {
    // Keywords beside a $ref still apply: the target is checked first, then the rest of this
    // schema.
    if (s.contains("$ref")) {
      const Json* target = resolve(s["$ref"].get<std::string>());
      if (!target) return eng::Error{at + ": the schema's reference " + s["$ref"].dump() + " is unknown"};
      if (auto e = check(*target, v, at); !e) return e;
    }
    if (s.contains("type")) {
      const Json& t = s["type"];
      bool ok = false;
      if (t.is_string()) ok = is_type(v, t.get<std::string>());
      else
        for (auto& one : t) ok = ok || is_type(v, one.get<std::string>());
      if (!ok) return eng::Error{at + ": expected " + t.dump() + ", got " + v.dump().substr(0, 60)};
    }
    if (s.contains("const") && s["const"] != v) return eng::Error{at + ": expected " + s["const"].dump()};
    if (s.contains("enum")) {
      bool found = false;
      for (auto& e : s["enum"]) found = found || e == v;
      if (!found)
        return eng::Error{at + ": expected one of " + s["enum"].dump().substr(0, 200) + ", got " + v.dump().substr(0, 60)};
    }
    if (v.is_number()) {
      const double d = v.get<double>();
      if (s.contains("minimum") && d < s["minimum"].get<double>()) return eng::Error{at + ": below " + s["minimum"].dump()};
      if (s.contains("maximum") && d > s["maximum"].get<double>()) return eng::Error{at + ": above " + s["maximum"].dump()};
    }
    if (v.is_array()) {
      if (s.contains("minItems") && v.size() < s["minItems"].get<std::size_t>())
        return eng::Error{at + ": expected at least " + s["minItems"].dump() + " items"};
      if (s.contains("maxItems") && v.size() > s["maxItems"].get<std::size_t>())
        return eng::Error{at + ": expected at most " + s["maxItems"].dump() + " items"};
      if (s.contains("items"))
        for (std::size_t i = 0; i < v.size(); ++i)
          if (auto e = check(s["items"], v[i], at + "/" + std::to_string(i)); !e) return e;
    }
    if (v.is_object()) {
      if (s.contains("required"))
        for (auto& r : s["required"])
          if (!v.contains(r.get<std::string>())) return eng::Error{at + ": \"" + r.get<std::string>() + "\" is required"};
      for (auto& [key, value] : v.items()) {
        const std::string here = at + "/" + key;
        bool matched = false;
        if (s.contains("properties") && s["properties"].contains(key)) {
          matched = true;
          if (auto e = check(s["properties"][key], value, here); !e) return e;
        }
        // regex_search matches anywhere in the key, so a pattern needs its own ^ and $ to cover
        // the whole. A key can fall under properties and several patterns at once and must pass
        // them all; additionalProperties sees only keys that none of them took.
        if (s.contains("patternProperties"))
          for (auto& [pattern, sub] : s["patternProperties"].items())
            if (std::regex_search(key, std::regex(pattern))) {
              matched = true;
              if (auto e = check(sub, value, here); !e) return e;
            }
        if (!matched && s.contains("additionalProperties")) {
          const Json& extra = s["additionalProperties"];
          // A plain false is caught here for the clearer "unknown key"; true and schema objects go
          // through check.
          if (extra.is_boolean() && !extra.get<bool>()) return eng::Error{here + ": unknown key"};
          if (auto e = check(extra, value, here); !e) return e;
        }
      }
    }
    if (s.contains("anyOf")) {
      std::string best, key;
      bool all_excluded = true;
      for (auto& branch : s["anyOf"]) {
        if (excluded_by_const(branch, v, key)) continue;
        all_excluded = false;
        const auto e = check(branch, v, at);
        // A match ends check_object at once, so anyOf has to stay the last keyword handled.
        if (e) return {};
        // The branch that got furthest into the value explains the fault best.
        if (best.empty() || e.error().find(':') > best.find(':')) best = e.error();
      }
      // With every branch ruled out by a const there is no branch error to show, so the property
      // is named instead: {"type": "X"} at "/a" gives "/a/type: "X" is none of the names allowed
      // here".
      if (all_excluded && !key.empty())
        return eng::Error{at + "/" + key + ": " + v[key].dump().substr(0, 60) + " is none of the names allowed here"};
      return eng::Error{best.empty() ? at + ": matches none of the allowed forms" : best};
    }
    return {};
  }
};

}  // namespace

// The path starts empty, so a fault in the outermost value reads ": expected ...".
eng::Result<> check_schema(const Json& root, const Json& value) {
  Checker c{root, 0, {}};
  return c.check(root, value, "");
}

}  // namespace crewgun::level_tool
