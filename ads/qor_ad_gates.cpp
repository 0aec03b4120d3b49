// QorAdManager: show requests — the gates, the delay, the pause around interstitials and the
// dispatch to the bridge.
#include "ads/qor_ad_manager.h"

#include "bridge/qor_bridge.h"
#include "engine/core/saturate.h"

#include <exception>

namespace crewgun {

// Entry point for the game's requests. A request may be dropped by a gate, and then neither action
// is called.
void QorAdManager::ShowAD(const std::string& key, Action callBack, Action failCallBack) {
  Note({.key = key});
  if (channel == QorType::Channel::NONE) {
    // A build without ads grants every request at once.
    Note({.key = key, .outcome = AdRequestOutcome::granted_no_ads});
    if (callBack) callBack();
    return;
  }
  ShowAdData(key, std::move(callBack), std::move(failCallBack));
}

// The first record with the key wins when several share it. The pointer refers into showAdList, so
// it must not be kept across a change of that list.
const QorShowAD* QorAdManager::FindShowAd(std::string_view key) const {
  for (const QorShowAD& r : showAdList)
    if (r.key == key) return &r;
  return nullptr;
}

std::optional<QorShowAD> QorAdManager::SearchAdParam(std::string_view key) const {
  if (const QorShowAD* r = FindShowAd(key)) return GetQorShowAd(*r);
  return std::nullopt;
}

// Runs the gates that are decided at request time, in the order refresh, first lock and interval,
// then starts the delay routine. They act on a working record in adParamPool, made on the key's
// first request, so the rules that switch themselves off stay off for later requests of that key.
void QorAdManager::ShowAdData(const std::string& key, Action callBack, Action failCallBack) {
  QorShowAD* record = nullptr;
  try {
    if (auto it = adParamPool.find(key); it != adParamPool.end()) {
      record = &it->second;
    } else {
      auto found = SearchAdParam(key);
      if (!found) {
        ShowLog("error!!!!! the key is null");
        Note({.key = key, .outcome = AdRequestOutcome::no_record});
        return;
      }
      record = &adParamPool.insert_or_assign(key, std::move(*found)).first->second;
    }
  } catch (const std::exception&) {
    ShowLog("error!!!!! advertisement request fail");
    return;
  }

  // Close requests pass no gate and do not wait. RequestAd skips the cool-down and the pause for
  // them as well.
  if (record->isClose) {
    start_routine(DelayTimeAd(0, *record, std::move(callBack), std::move(failCallBack)));
    return;
  }
  // The refresh starts before the other gates, so even a request swallowed by the first lock sets
  // it going. A key already in the pool keeps its remaining time, so repeated requests do not put
  // off the next refresh.
  if (record->isRefresh && !adRefreshPool.contains(key)) adRefreshPool[key] = float(record->refreshTime);

  if (!record->isFirst) {
    ShowLog("lock for first");
    // Set on the working record, so the lock catches one request per key.
    record->isFirst = true;
    if (record->isInterval) {
      // With interval 2, the locked request leaves 1 and the second request is skipped and leaves
      // 0. The third is shown and sets the count back to 2.
      ShowLog("lock!!! , number of intervals - 1.");
      // The locked request counts as one skipped request.
      if (!intervalPool.contains(key)) intervalPool[key] = eng::sat_sub(record->interval, 1);
    }
    if (record->isCD) {
      ShowLog("lock!!!，open timekeeper");
      // The cool-down starts although nothing was shown, so a request that passes the interval may
      // still be refused in RequestAd.
      CDTimePool[key] = float(record->CDTime);
    }
    Note({.key = key, .outcome = AdRequestOutcome::first_lock});
    return;
  }

  const float delay = record->isDealyTime ? float(record->delayTime) : 0.0f;
  // A key without an entry has not been counted yet and passes at once. With interval 2 and no
  // first lock, request 1 is shown and sets 2, requests 2 and 3 bring the count to 1 and 0, and
  // request 4 is shown.
  if (record->isInterval) {
    auto it = intervalPool.find(key);
    if (it != intervalPool.end() && it->second > 0) {
      ShowLog("lock!!! , number of intervals - 1.");
      --it->second;
      Note({.key = key, .outcome = AdRequestOutcome::interval_skip});
      return;
    }
    if (it != intervalPool.end()) {
      ShowLog("unlock!!! , show advertisement.");
      // An entry at 0 means the skips have run out. From the next request on, the interval is not
      // looked at, although the count is still written below.
      if (record->stopInterval) record->isInterval = false;
    }
    intervalPool[key] = record->interval;
  }
  // The interval count is already used up at this point, even if the cool-down refuses the request
  // after the wait.
  start_routine(DelayTimeAd(delay, *record, std::move(callBack), std::move(failCallBack)));
}

// The parameters are taken by value because the routine outlives the call that started it. The
// cool-down and the pause are handled after the wait, so they apply at the moment the ad would
// appear.
eng::Routine QorAdManager::DelayTimeAd(float time, QorShowAD record, Action callBack, Action failCallBack) {
  co_await eng::wait_seconds(time);
  // The gates' working record, changed in place by the cool-down's stop rule.
  auto it = adParamPool.find(record.key);
  // Working on the pooled record lets RequestAd clear isCD for good. The routine's own copy serves
  // only when the pool has no entry for the key.
  QorShowAD* target = it != adParamPool.end() ? &it->second : &record;
  RequestAd(target, target->param, std::move(callBack), std::move(failCallBack));
}

// Picks the kinds that may pause the game. Each of them has its close action stored by RequestAd,
// which is what brings the game back.
bool QorAdManager::IsInterstitialKind(QorType::ShowAdType type) {
  using enum QorType::ShowAdType;
  return type == showInterstitialAd || type == showNativeInterstitialAd || type == showInterstitialVideoAd ||
         type == showNativeInterstitialTemplate || type == showFallsInterstitial;
}

// An entry may hold an empty action, stored by an unpaused request, so the action is tested and
// not just the presence of the number.
bool QorAdManager::PausePending() const {
  for (const auto* map : {&interstitialClosePauseDict, &nativeInterstitialClosePauseDict})
    for (const auto& [param, resume] : *map)
      if (resume) return true;
  return false;
}

// Builds the action that ends a pause. RunClose takes it out of its map before running it, so
// PausePending sees only the other pauses. The handle covers the case that the manager is gone by
// then.
Action QorAdManager::MakeResume(float held_scale) {
  const eng::Ref<QorAdManager> self(this);
  return [self, held_scale] {
    QorAdManager* m = self.get();
    // Overlapping pauses: the game runs again only when the last paused interstitial is gone.
    if (!m || m->PausePending()) return;
    m->isPause = false;
    m->world().time().time_scale = held_scale;
    if (m->isLog) m->ShowLog("game resum : timeScale = " + NumberText(held_scale));
  };
}

// Last stage of a request: it checks the cool-down, sets up the pause, stops another key's refresh
// if asked and makes the bridge call for the record's kind. The banner switch and its timed
// re-request come here directly and so skip the gates in ShowAdData.
void QorAdManager::RequestAd(QorShowAD* record, int param, Action callBack, Action failCallBack) {
  if (!record) {
    ShowLog("error !!!!!! request losed");
    return;
  }
  Action resume;
  if (!record->isClose) {
    if (record->isCD) {
      auto it = CDTimePool.find(record->key);
      if (it != CDTimePool.end() && it->second > 0) {
        if (isLog) ShowLog("存在间隔剩余间隔" + NumberText(it->second) + "秒");
        Note({.key = record->key, .outcome = AdRequestOutcome::cool_down, .cool_down_left = it->second});
        return;
      }
      ShowLog("无间隔 ，弹出 ，开始计时");
      // Read before the next line creates the entry. With CDTime 30 and stopCDTime set, the first
      // show finds no entry and starts 30 seconds. The first show after those have run out finds
      // the entry at 0 and clears isCD, so later requests are not checked.
      const bool existed = it != CDTimePool.end();
      CDTimePool[record->key] = float(record->CDTime);
      if (existed && record->stopCDTime) record->isCD = false;
    }
    if (record->isPause && IsInterstitialKind(record->showAdType)) {
      // A pause made while another holds the game keeps the time scale from before the first.
      const float held = isPause ? pauseTimeScale_ : world().time().time_scale;
      // With a time scale of 0.5, the first pause holds 0.5. A second pause made meanwhile takes
      // that same 0.5 instead of the 0 that on_update has set, so the game resumes at its old
      // speed.
      pauseTimeScale_ = held;
      isPause = true;
      ShowLog("game pause");
      resume = MakeResume(held);
    }
  }
  // Reached only once the cool-down has let the request through, so a refused request leaves the
  // other key's refresh running.
  if (record->isRemoveKey) adRefreshPool.erase(record->removeKey);

  QorBridge* b = qorBridge.get();
  const bool closing = record->isClose;
  // Comparing the bridge's call count before and after the switch tells whether this request made
  // a Java call, without a flag in every case.
  const std::uint64_t calls_before = b ? b->calls().count() : 0;

  // The actions are stored before the bridge is called, so they are already in place when a close
  // answer arrives.
  auto store = [&](std::unordered_map<int, Action>& closeMap, std::unordered_map<int, Action>& pauseMap) {
    closeMap[param] = std::move(callBack);
    // A pause in force keeps its resume action until one replaces it: dropping it for an
    // unpaused request of the same number would hold the game still for good.
    Action& held = pauseMap[param];
    // Replaces the stored action when this request pauses or when none is held.
    if (resume || !held) held = std::move(resume);
  };
  using enum QorType::ShowAdType;
  switch (record->showAdType) {
    case showBanner:
      if (b) b->ShowBanner(param);
      break;
    case closeBanner:
      if (b) b->CloseBanner(param);
      break;
    case showNativeBanner:
    case showNativeBannerTemplate:
      if (b) b->ShowNativeBanner(param);
      break;
    case closeNativeBanner:
    case closeNativeBannerTemplate:
      if (b) b->CloseNativeBanner(param);
      break;
    case showInterstitialAd:
    case showInterstitialVideoAd:
      // A close record of this kind makes no call and leaves the stored close actions untouched.
      if (closing) break;
      store(interstitialCloseDict, interstitialClosePauseDict);
      if (b) b->ShowInterstitialAd(param);
      break;
    case showRewardVideo:
      if (!closing) ShowRewardVideo(param, std::move(callBack), false, std::move(failCallBack));
      break;
    case showNativeInterstitialAd:
    case showNativeInterstitialTemplate:
      if (closing) break;
      store(nativeInterstitialCloseDict, nativeInterstitialClosePauseDict);
      if (b) b->ShowNativeInterstitialAd(param);
      break;
    case showFullVideo:
      if (!closing && b) b->ShowFullVideo(param);
      break;
    case showFallsBanner:
      if (b) b->ShowFallsBanner(param);
      break;
    case closeFallsBanner:
      if (b) b->CloseFallsBanner(param);
      break;
    case showFallsInterstitial:
      // This kind shares the native interstitial maps, so its actions run from
      // NativeInterstitialClose.
      store(nativeInterstitialCloseDict, nativeInterstitialClosePauseDict);
      if (b) b->ShowFallsInterstitial(param);
      break;
    case showFallsRewardVideo:
      ShowRewardVideo(param, std::move(callBack), true, std::move(failCallBack));
      break;
    case showFallsFloat:
      if (b) b->ShowFallsIcon(param);
      break;
    case closeFallsFloat:
      if (b) b->CloseFallsIcon(param);
      break;
    case showFallsPatch:
      if (b) b->ShowFallsPatch(param);
      break;
    case closeFallsPatch:
      if (b) b->CloseFallsPatch(param);
      break;
    case showSplashAd:
    case showNativePatch:
    case closeNativePatch:
    case showIcon:
    case closeIcon:
      break;
  }
  Note({.key = record->key, .outcome = AdRequestOutcome::dispatched, .closing = closing,
        .called = b && b->calls().count() != calls_before});
}

// Tells whether a kind leads to a bridge call in RequestAd, and has to be kept in step with the
// switch there. It does not look at whether a bridge exists.
bool QorAdManager::MakesCall(QorType::ShowAdType type, bool closing) {
  using enum QorType::ShowAdType;
  switch (type) {
    case showInterstitialAd:
    case showInterstitialVideoAd:
    case showRewardVideo:
    case showNativeInterstitialAd:
    case showNativeInterstitialTemplate:
    case showFullVideo:
      return !closing;
    case showSplashAd:
    case showNativePatch:
    case closeNativePatch:
    case showIcon:
    case closeIcon:
      return false;
    default:
      return true;
  }
}

// Reads the gates of a key without changing them. Before the first request there is no working
// record, so the flags come from the record as built. An unknown key gives false flags.
AdGateState QorAdManager::GateState(const std::string& key) const {
  AdGateState s;
  const QorShowAD* built = FindShowAd(key);
  const auto working = adParamPool.find(key);
  s.requested = working != adParamPool.end();
  const QorShowAD* r = s.requested ? &working->second : built;
  s.first_done = r && r->isFirst;
  s.interval_on = r && r->isInterval;
  s.cd_on = r && r->isCD;
  // A counter without an entry keeps the default of AdGateState.
  if (auto it = intervalPool.find(key); it != intervalPool.end()) s.skips_left = it->second;
  if (auto it = CDTimePool.find(key); it != CDTimePool.end()) s.cool_down_left = it->second;
  if (auto it = adRefreshPool.find(key); it != adRefreshPool.end()) s.refresh_left = it->second;
  return s;
}

}  // namespace crewgun
