/*
 * Checks and runs one ad step of a headless script. ads_script_action gives the host two
 * functions: check accepts only the exact shapes, and run relies on that, reading the first member
 * and converting its values without testing them again. A new operation therefore needs a branch
 * in both, since run treats whatever is not call, banner or schedule as cancel.
 */
#include "sdk/ads_script.h"

#include "engine/core/text_clip.h"
#include "engine/core/world.h"
#include "sdk/qor_global.h"

#include <cmath>
#include <string>

namespace crewgun {

namespace {

using Json = nlohmann::ordered_json;

bool key_text(const Json& j) { return j.is_string() && !j.get<std::string>().empty(); }
// Seconds a float holds without becoming infinite; beyond ten million a run never gets there.
bool finite_number(const Json& j) { return j.is_number() && std::abs(j.get<double>()) <= 1e7; }

eng::Result<> check(const Json& v) {
  // Exactly one member is required because both check and run look only at begin(), which an empty
  // object does not have.
  if (!v.is_object() || v.size() != 1)
    return eng::Error{"expected one of {\"call\": key}, {\"banner\": [key, bool]}, {\"schedule\": [key, interval, delay]}, "
                      "{\"cancel\": key}"};
  const std::string op = v.begin().key();
  const Json& arg = v.begin().value();
  if (op == "call" || op == "cancel") {
    if (!key_text(arg)) return eng::Error{"\"" + op + "\": expected a placement key (a non-empty text)"};
  } else if (op == "banner") {
    if (!arg.is_array() || arg.size() != 2 || !key_text(arg[0]) || !arg[1].is_boolean())
      return eng::Error{"\"banner\": expected [key, true|false]"};
  } else if (op == "schedule") {
    if (!arg.is_array() || arg.size() != 3 || !key_text(arg[0]) || !finite_number(arg[1]) || !finite_number(arg[2]))
      return eng::Error{"\"schedule\": expected [key, interval seconds, delay seconds]"};
    // Only the delay has its sign checked: ["k", -1, 0] passes, ["k", 5, -1] is refused.
    if (arg[2].get<double>() < 0) return eng::Error{"\"schedule\": the delay must be zero or more seconds"};
  } else {
    return eng::Error{"unknown operation \"" + eng::clip_text(op) + "\" (call, banner, schedule, cancel)"};
  }
  return {};
}

Action success_of(eng::World& world, const std::string& key) {
  // The action keeps its own copy of the key, as it may run after the step's value is gone. The
  // world is held by reference and must outlive it.
  return [&world, key] { world.log().info("success: " + key); };
}

void call(eng::World& world, const std::string& key) {
  QorGlobal::StartAds(world).CallAds(key, success_of(world, key), nullptr);
}

eng::Result<> run(eng::World& world, const Json& v) {
  const std::string op = v.begin().key();
  const Json& arg = v.begin().value();
  if (op == "call") {
    call(world, arg.get<std::string>());
  } else if (op == "banner") {
    QorGlobal::StartAds(world).CallRefreshBanner(arg[0].get<std::string>(), arg[1].get<bool>());
  } else if (op == "schedule") {
    const std::string key = arg[0].get<std::string>();
    // Each firing goes through call, so it asks StartAds again and builds a fresh success action.
    QorGlobal::Schedule(world, key, [&world, key] { call(world, key); }, arg[1].get<float>(), arg[2].get<float>());
  } else {
    QorGlobal::CancelSchedule(world, arg.get<std::string>());
  }
  return {};
}

}  // namespace

eng::ScriptAction ads_script_action() { return {"ads", check, run}; }

}  // namespace crewgun
