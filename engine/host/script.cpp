/*
 * Turns script text into a time-sorted list of checked steps, stopping at the first fault.
 * parse_script checks the outer object and hands each element of the array to parse_step, which
 * finds the step's one action key and fills the fields that action uses. Faults travel back as
 * text, gaining the action's name and then the step's number on the way. Nothing is performed
 * here: a game action's `check` may be called, its `run` is not.
 */
#include "engine/host/script.h"

#include "engine/content/json_limits.h"
#include "engine/core/text_clip.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

using Json = nlohmann::ordered_json;

// Finiteness is tested after the narrowing to float, since a finite JSON number such as 1e300 does
// not fit a float. `out` may already be overwritten when this returns false.
bool read_point(const Json& j, glm::vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

// An empty text counts as missing, so the caller reports both the same way. The contains test must
// come first: reading an absent key of a const Json is undefined.
bool text_member(const Json& j, const char* key, std::string& out) {
  if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty()) return false;
  out = j[key].get<std::string>();
  return true;
}

// On an error `s` may be half filled; parse_script then drops it.
Result<> parse_step(const Json& j, ScriptStep& s, const std::vector<ScriptAction>& game_actions) {
  if (!j.is_object()) return Error{"a step must be an object"};
  if (!j.contains("at") || !j["at"].is_number()) return Error{"\"at\" (seconds) is missing or not a number"};
  s.at = j["at"].get<double>();
  // A NaN would pass the `< 0` test and later break the ordering that the sort by time relies on.
  if (!std::isfinite(s.at) || s.at < 0) return Error{"\"at\" must be zero or more seconds"};
  static const char* actions[] = {"key", "press", "move", "release", "click", "message", "set", "disk"};
  int found = 0;
  std::string action;
  auto game_action = [&](const std::string& k) {
    return std::find_if(game_actions.begin(), game_actions.end(), [&](const ScriptAction& a) { return a.name == k; });
  };
  for (auto& item : j.items()) {
    const std::string& k = item.key();
    if (k == "at") continue;
    if (std::find_if(std::begin(actions), std::end(actions), [&](const char* a) { return k == a; }) == std::end(actions) &&
        game_action(k) == game_actions.end())
      return Error{"unknown key \"" + clip_text(k) + "\""};
    // {"at": 1, "key": "U", "disk": "ok"} ends with found == 2 and {"at": 1} with 0; both are
    // refused below. Past that check `action` names a key that exists, so j[action] is valid.
    ++found;
    action = k;
  }
  if (found != 1) {
    std::string names = "key, press, move, release, click, message, set, disk";
    for (auto& a : game_actions) names += ", " + a.name;
    return Error{"a step needs exactly one action (" + names + ")"};
  }
  const Json& v = j[action];
  // Built-in names are tested first, so a game action registered under one of them is never
  // reached from a script.
  if (std::find_if(std::begin(actions), std::end(actions), [&](const char* a) { return action == a; }) == std::end(actions)) {
    auto it = game_action(action);
    s.action = ScriptStep::Action::game;
    // Kept as an index, so whoever runs the step needs the game's actions in the same order as
    // here.
    s.game_action = std::size_t(it - game_actions.begin());
    s.value = v;
    if (it->check)
      if (auto checked = it->check(v); !checked) return Error{"\"" + action + "\": " + checked.error()};
  } else if (action == "key") {
    s.action = ScriptStep::Action::key;
    // A value that is not a string takes the same error path as an unknown name.
    auto k = v.is_string() ? key_from_name(v.get<std::string>()) : std::nullopt;
    if (!k) return Error{"\"key\": unknown key " + describe_json(v)};
    s.key = *k;
  } else if (action == "press" || action == "move") {
    s.action = action == "press" ? ScriptStep::Action::press : ScriptStep::Action::move;
    if (!read_point(v, s.position)) return Error{"\"" + action + "\": expected [x, y] in pixels"};
  } else if (action == "release") {
    s.action = ScriptStep::Action::release;
    // Compares with the JSON boolean: 1 or "true" is refused.
    if (v != true) return Error{"\"release\": expected true"};
  } else if (action == "click") {
    s.action = ScriptStep::Action::click;
    if (!v.is_string() || v.get<std::string>().empty()) return Error{"\"click\": expected an object path"};
    s.object = v.get<std::string>();
  } else if (action == "message") {
    s.action = ScriptStep::Action::message;
    if (!v.is_object() || !text_member(v, "object", s.object) || !text_member(v, "handler", s.handler))
      return Error{"\"message\": expected {\"object\": path, \"handler\": name, \"arg\": text}"};
    // A misspelt member such as "args" is reported instead of being silently dropped.
    for (auto& [k, x] : v.items())
      if (k != "object" && k != "handler" && k != "arg") return Error{"\"message\": unknown key \"" + clip_text(k) + "\""};
    // Without "arg" s.arg stays empty (nullopt), which keeps "no argument" distinct from an empty
    // text.
    if (v.contains("arg")) {
      if (!v["arg"].is_string()) return Error{"\"message\": \"arg\" must be a text"};
      s.arg = v["arg"].get<std::string>();
    }
  } else if (action == "disk") {
    s.action = ScriptStep::Action::disk;
    if (v != "full" && v != "ok") return Error{"\"disk\": expected \"full\" or \"ok\""};
    s.disk_full = v == "full";
  } else {
    // Only "set" can arrive here, as the key loop let no other name through. "value" merely has to
    // be present: null or any other JSON is accepted.
    s.action = ScriptStep::Action::set;
    if (!v.is_object() || !text_member(v, "object", s.object) || !text_member(v, "component", s.component) ||
        !text_member(v, "field", s.field) || !v.contains("value"))
      return Error{"\"set\": expected {\"object\": path, \"component\": type, \"field\": name, \"value\": json}"};
    for (auto& [k, x] : v.items())
      if (k != "object" && k != "component" && k != "field" && k != "value") return Error{"\"set\": unknown key \"" + clip_text(k) + "\""};
    s.value = v["value"];
  }
  return {};
}

}  // namespace

Result<std::vector<ScriptStep>> parse_script(const std::string& text, const std::vector<ScriptAction>& game_actions) {
  Result<Json> parsed = parse_json(text);
  if (!parsed) return Error{parsed.error()};
  const Json& doc = *parsed;
  if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array())
    return Error{"expected {\"steps\": [...]}"};
  for (auto& [k, v] : doc.items())
    if (k != "steps") return Error{"unknown key \"" + clip_text(k) + "\""};
  std::vector<ScriptStep> steps;
  for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
    ScriptStep s;
    // Numbers count from one in file order, as sorting comes later: a fault in the third element
    // reads "step 3: ...".
    if (auto step = parse_step(doc["steps"][i], s, game_actions); !step)
      return Error{"step " + std::to_string(i + 1) + ": " + step.error()};
    steps.push_back(std::move(s));
  }
  // The sort must be stable: a press and a release both at 1.0 s keep their file order, whereas a
  // plain sort could swap them.
  std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return steps;
}

}  // namespace eng
