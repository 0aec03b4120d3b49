/*
 * Looks up the live manager or tools object in the world and passes one call on to it. Operations
 * that need the manager go through manager_for, which logs the operation's name when there is
 * none, so its callers only have to test for null. Scheduling goes through add_event and
 * cancelling goes straight to the tools. StartAds looks nothing up itself; the QorResolve it
 * returns does so at each call.
 */
#include "sdk/qor_global.h"

#include "ads/qor_ad_manager.h"
#include "bridge/qor_bridge.h"
#include "bridge/qor_tools.h"
#include "engine/core/world.h"

namespace crewgun {

namespace {
QorAdManager* manager_for(eng::World& world, const char* operation) {
  auto* m = world.find_by_type<QorAdManager>();
  if (!m) world.log().warn(std::string("QorGlobal.") + operation + ": no QorAdManager; nothing done");
  return m;
}

// Puts the arguments in the order Execute takes them, action first and key third. Schedule and
// ScheduleOnce differ only in the `isOnce` they pass.
void add_event(eng::World& world, const std::string& key, Action action, float intervalTime, bool isOnce,
               float dealyTime) {
  if (auto* tools = world.find_by_type<QorTools>())
    tools->Execute(std::move(action), intervalTime, key, isOnce, dealyTime);
}
}  // namespace

QorResolve QorGlobal::StartAds(eng::World& world) { return QorResolve(world); }

QorType::Channel QorGlobal::GetChannel(eng::World& world) {
  auto* m = manager_for(world, "GetChannel");
  // A caller cannot tell a missing manager from one whose channel is NONE; only the log shows the
  // difference.
  return m ? m->channel : QorType::Channel::NONE;
}

void QorGlobal::MoreGame(eng::World& world) {
  auto* m = manager_for(world, "MoreGame");
  if (!m) return;
  if (QorBridge* bridge = m->qorBridge.get())
    bridge->MoreGame();
  else
    world.log().warn("QorGlobal.MoreGame: the ad manager has no bridge; nothing done");
}

bool QorGlobal::IsRewardAdAvaliable(eng::World& world, const std::string& key) {
  auto* m = manager_for(world, "IsRewardAdAvaliable");
  return m && m->IsRewardAdAvaliable(key);
}

void QorGlobal::ShowToast(eng::World& world, const std::string& msg) {
  if (auto* m = manager_for(world, "ShowToast")) m->ShowToast(msg);
}

void QorGlobal::Schedule(eng::World& world, const std::string& key, Action action, float intervalTime,
                         float dealyTime) {
  add_event(world, key, std::move(action), intervalTime, false, dealyTime);
}

void QorGlobal::ScheduleOnce(eng::World& world, const std::string& key, Action action, float intervalTime,
                             float dealyTime) {
  add_event(world, key, std::move(action), intervalTime, true, dealyTime);
}

void QorGlobal::CancelSchedule(eng::World& world, const std::string& key) {
  if (auto* tools = world.find_by_type<QorTools>()) tools->RemoveKey(key);
}

}  // namespace crewgun
