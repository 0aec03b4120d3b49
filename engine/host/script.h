// Script: the headless host's scripted input, {"steps": [{"at": seconds, ACTION}, ...]} with
// exactly one action per step:
//   "key": "U"                       key goes down
//   "press": [x, y], "move": [x, y], "release": true     pointer, screen pixels, top-left origin
//   "click": "PATH"                  press and release at the centre of that UI object
//   "message": {"object": "PATH", "handler": "NAME", "arg": "TEXT"}   as the Java side sends
//   "set": {"object": "PATH", "component": "TYPE", "field": "NAME", "value": JSON}
//   "disk": "full" | "ok"            the preference store's files act as on a full disk, or work
//                                    again (DiskSwitch); steps at 0 s hold from the store's opening
//   "NAME": JSON                     an action the game registers (GameHooks::script_actions)
// "at" is simulated unscaled seconds since start; steps run in time order (ties in file order).
// Steps the run ends before are not run; the host logs how many.
// PATH is a path from a root ("Canvas/ingame/play") or a bare name (first active object).
#pragma once

#include "engine/core/result.h"
#include "engine/input/input.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class World;

/// A step action the game adds to the script format: {"at": seconds, "NAME": VALUE}. The engine
/// knows only its name; `check` validates VALUE when the script is parsed (an error: the fault),
/// `run` performs it when its time comes (an error: what went wrong, which the host logs as a
/// script error). The built-in actions keep their names.
struct ScriptAction {
  std::string name;
  std::function<Result<>(const nlohmann::ordered_json& value)> check;
  std::function<Result<>(World& world, const nlohmann::ordered_json& value)> run;
};

struct ScriptStep {
  enum class Action { key, press, move, release, click, message, set, disk, game } action;
  double at = 0.0;
  Key key = Key::A;
  glm::vec2 position{0.0f};
  std::string object, handler, component, field;
  std::optional<std::string> arg;
  nlohmann::ordered_json value;
  std::size_t game_action = 0;  ///< Action::game: index in the game's actions given to parse_script
  bool disk_full = false;       ///< Action::disk: "full" (else "ok")
};

/// Parses and checks a script; an error names the step and the fault. Steps may use the actions
/// in `game_actions` besides the built-in ones.
Result<std::vector<ScriptStep>> parse_script(const std::string& text,
                                             const std::vector<ScriptAction>& game_actions = {});

}  // namespace eng
