// Script: the headless host's scripted input, {"steps": [{"at": seconds, ACTION}, ...]} with
// exactly one action per step:
//   "key": "U"                       key goes down
//   "press": [x, y], "move": [x, y], "release": true     pointer, screen pixels, top-left origin
//   "click": "PATH"                  press and release at the centre of that UI object
//   "message": {"object": "PATH", "handler": "NAME", "arg": "TEXT"}   as the Java side sends
//   "set": {"object": "PATH", "component": "TYPE", "field": "NAME", "value": JSON}
// "at" is simulated unscaled seconds since start; steps run in time order (ties in file order).
// Steps the run ends before are not run; the host logs how many.
// PATH is a path from a root ("Canvas/ingame/play") or a bare name (first active object).
#pragma once

#include "engine/input/input.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace eng {

struct ScriptStep {
  enum class Action { key, press, move, release, click, message, set } action;
  double at = 0.0;
  Key key = Key::A;
  glm::vec2 position{0.0f};
  std::string object, handler, component, field;
  std::optional<std::string> arg;
  nlohmann::ordered_json value;
};

/// Parses and checks a script; nullopt with `error` naming the step and the fault.
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text, std::string& error);

}  // namespace eng
