// QorAdManager: the Java side's answers — rewarded video completion, failure and readiness,
// interstitial closes (with the end of an ad pause), toasts and more games.
// Each entry is taken out of its map before its action runs, so an action that requests the
// same placement again registers anew instead of being removed afterwards.
#include "ads/qor_ad_manager.h"

#include "bridge/qor_bridge.h"
#include "bridge/qor_tools.h"

#include <charconv>

namespace crewgun {
namespace {

/// The placement number of a callback: the whole text a decimal integer.
std::optional<int> placement_number(const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return v;
}

/// Removes and returns the present action under `p`; an absent one stays in the map.
Action take(std::unordered_map<int, Action>& map, int p) {
  auto it = map.find(p);
  if (it == map.end() || !it->second) return {};
  Action a = std::move(it->second);
  map.erase(it);
  return a;
}

}  // namespace

void QorAdManager::ShowRewardVideo(int param, Action callBack, bool isFalls, Action failCallBack) {
  if (QorBridge* b = qorBridge.get()) {
    if (isFalls)
      b->ShowFallsRewardVideo(param);
    else
      b->ShowRewardVideo(param);
  }
  rewardCompleteDict[param] = std::move(callBack);
  // Replaced even when absent: an earlier request's failure action must not answer this one.
  rewardFailDict[param] = std::move(failCallBack);
}

void QorAdManager::RewardVideo(std::string param) {
  const auto p = placement_number(param);
  if (!p) return;
  if (Action done = take(rewardCompleteDict, *p)) done();
}

void QorAdManager::RewardIsReady(std::string param) {
  if (const auto p = placement_number(param)) rewardReadyDict[*p] = true;
}

void QorAdManager::RewardFailVideo(std::string param) {
  const auto p = placement_number(param);
  if (!p) return;
  // The success action stays registered: the next request of the number replaces it.
  if (Action failed = take(rewardFailDict, *p)) {
    rewardReadyDict[*p] = false;
    failed();
  }
}

void QorAdManager::RunClose(std::unordered_map<int, Action>& closeMap, std::unordered_map<int, Action>& pauseMap,
                            const std::string& param) {
  const auto p = placement_number(param);
  if (!p) return;
  Action close = take(closeMap, *p);
  Action resume = take(pauseMap, *p);
  // The game's action runs while the pause still holds; the time scale comes back right after.
  if (close) close();
  if (resume) resume();
}

void QorAdManager::InterstitialClose(std::string param) {
  RunClose(interstitialCloseDict, interstitialClosePauseDict, param);
}

void QorAdManager::NativeInterstitialClose(std::string param) {
  RunClose(nativeInterstitialCloseDict, nativeInterstitialClosePauseDict, param);
}

void QorAdManager::NativeBannerClose(std::string /*param*/) {}
void QorAdManager::NativePatchClose(std::string /*param*/) {}

bool QorAdManager::IsRewardAdAvaliable(const std::string& key) {
  const QorShowAD* record = FindShowAd(key);
  if (!record) return false;
  auto it = rewardReadyDict.find(record->param);
  return it != rewardReadyDict.end() && it->second;
}

void QorAdManager::ShowToast(std::string msg) {
  eng::GameObject* tools_obj = qorToolsObj.get();
  QorTools* tools = tools_obj ? tools_obj->get<QorTools>() : nullptr;
  if (!tools) {
    msgArr.push_back(std::move(msg));
    return;
  }
  tools->ShowToast(msg, 70);
}

void QorAdManager::ShowMoreGame() {
  if (QorBridge* b = qorBridge.get()) b->MoreGame();
}

}  // namespace crewgun
