// QorGlobal: the public ad facade, static operations only. Game code never holds the ad manager,
// the bridge or the tools object; each operation finds what it needs among the live objects of
// `world` at the moment of the call (the first live QorAdManager or QorTools, by type; nothing is
// cached) and forwards one call to it.
//   QorGlobal::StartAds(world()).CallRefreshBanner("b", true);
//   QorGlobal::Schedule(world(), "sf", [&w] { QorGlobal::StartAds(w).CallAds("sf"); }, 15, 0);
// Depends on: ads/ (QorAdManager), bridge/qor_tools.h, bridge/qor_bridge.h.
// Traps:
//   - Argument order: Schedule takes the key first, QorTools::AddEvent the action first.
//   - Schedule / ScheduleOnce return at once; the delay runs inside the tools, in game time.
//   - Without tools, Schedule, ScheduleOnce and CancelSchedule do nothing and report nothing.
//   - Without a manager (it is made before the first scene, so not in a normal run) the
//     operations that need it log "QorGlobal.<op>: no QorAdManager" and do nothing: GetChannel
//     answers NONE, IsRewardAdAvaliable false, and no action of a request runs.
#pragma once

#include "ads/qor_type.h"
#include "sdk/qor_resolve.h"

#include <string>

namespace eng {
class World;
}

namespace crewgun {

class QorGlobal {
 public:
  QorGlobal() = delete;

  /// A new call chain on `world`.
  static QorResolve StartAds(eng::World& world);
  /// The manager's channel, as read from its settings.
  static QorType::Channel GetChannel(eng::World& world);
  /// The bridge's MoreGame (Java "jump" with 3), through the manager's bridge.
  static void MoreGame(eng::World& world);
  /// Whether the rewarded video of placement `key` has been reported ready.
  [[nodiscard]] static bool IsRewardAdAvaliable(eng::World& world, const std::string& key);
  /// A toast of font size 70, through the manager.
  static void ShowToast(eng::World& world, const std::string& msg);
  /// Runs `action` every `intervalTime` real seconds under `key`, after `dealyTime` game seconds.
  static void Schedule(eng::World& world, const std::string& key, Action action, float intervalTime,
                       float dealyTime);
  /// As Schedule, but the entry is removed after its first firing.
  static void ScheduleOnce(eng::World& world, const std::string& key, Action action, float intervalTime,
                           float dealyTime);
  /// Removes the scheduled entry of `key`, if any (not one still in its delay).
  static void CancelSchedule(eng::World& world, const std::string& key);
};

}  // namespace crewgun
