// The headless host's "ads" script step: drives the ad layer through the public facade exactly
// as game code does.
//   "ads": {"call": KEY}                        StartAds(), then CallAds(KEY, success, none)
//   "ads": {"banner": [KEY, true|false]}        StartAds(), then CallRefreshBanner(KEY, on)
//   "ads": {"schedule": [KEY, INTERVAL, DELAY]} Schedule(KEY, action, INTERVAL, DELAY), seconds;
//                                               the action is the "call" step of KEY
//   "ads": {"cancel": KEY}                      CancelSchedule(KEY)
// The success action writes the log line "success: " + KEY, so a trace shows which requests were
// granted. Registered by the game (GameHooks::script_actions); the engine knows only the name.
#pragma once

#include "engine/host/script.h"

namespace crewgun {

eng::ScriptAction ads_script_action();

}  // namespace crewgun
