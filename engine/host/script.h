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
/// knows only its name; `check` validates VALUE when the script is parsed (empty text: valid,
/// else the fault), `run` performs it when its time comes (empty text, or what went wrong, which
/// the host logs as a script error). The built-in actions keep their names.
struct ScriptAction {
  std::string name;
  std::function<std::string(const nlohmann::ordered_json& value)> check;
  std::function<std::string(World& world, const nlohmann::ordered_json& value)> run;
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

/// Parses and checks a script; nullopt with `error` naming the step and the fault. Steps may use
/// the actions in `game_actions` besides the built-in ones.
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text, std::string& error,
                                                    const std::vector<ScriptAction>& game_actions = {});

}  // namespace eng
