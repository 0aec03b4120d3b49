// QorAdManager: the single ad manager. Created once before the first scene (QorInit) from the
// template "QorAdMananger", it survives every scene load and
//   - at creation copies the settings record, creates the Java bridge ("QorAdBridge") and the
//     tools object ("QorTools"), subscribes to the bridge's events, loads its channel's
//     configuration records, initialises each ad on the Java side once and builds the placement
//     records (start-up: qor_ad_manager.cpp);
//   - gates every show request — first-request lock, interval count, real-time cool-down,
//     game-time delay, game pause around interstitials, periodic refresh — and dispatches it to
//     the bridge by the record's kind (qor_ad_gates.cpp);
//   - keeps at most one banner current, re-requests it on a real-time period and switches scene
//     banners on as their scene loads (qor_ad_banners.cpp);
//   - answers the Java side's callbacks: runs the stored success actions, ends ad pauses, tracks
//     rewarded-video readiness, relays toasts (qor_ad_callbacks.cpp).
// Channel: the settings record's, unless the launch names another (eng::LaunchOptions::channel;
// an unknown name is logged and ignored). With channel NONE every request runs its success
// action at once.
// Depends on: ads/ records, ads/qor_test_ads.h, the ad layer's bottom (bridge/qor_bridge.h,
// bridge/qor_tools.h), the content loader, Input (back key), Device (Android or not).
// Traps:
//   - Cool-downs, refresh periods and the banner period count real (unscaled) time: they run on
//     while an ad pause holds the time scale at 0. The request delay is game time: it does not.
//   - A request never reaches the bridge within the call that made it: the delay routine resumes
//     in a later frame's routine pass, even for a delay of 0.
//   - A gate that swallows a request runs no action and tells nobody.
//   - Overlapping paused interstitials keep the game paused until the last of them closes, and
//     then restore the time scale that was in force before the first.
//   - A rewarded video's failure action (ShowAD's failCallBack) is kept under the placement
//     number and run when the Java side reports the video failed; the success action stays
//     registered until completed or replaced by the next request of that number.
//   - Every log line goes through ShowLog: "qor:::" + text, only when isLog is set.
#pragma once

#include "ads/ad_data.h"
#include "ads/qor_ad_editor.h"
#include "ads/qor_show_ad.h"
#include "ads/qor_type.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class QorBridge;

/// What the gates made of a request: the notes a watcher of the manager receives (the session
/// simulator), in the order the gates decide.
enum class AdRequestOutcome {
  requested,       ///< a request of the key began (by a call, the refresh step or the banner switch)
  granted_no_ads,  ///< channel NONE: the success action ran at once
  no_record,       ///< no placement record carries the key
  first_lock,      ///< swallowed by the first-request lock
  interval_skip,   ///< swallowed by the interval count
  cool_down,       ///< refused by the cool-down (`cool_down_left` seconds were left)
  dispatched,      ///< reached the dispatch; `called`: a bridge call was made
};
enum class AdRequestSource { call, refresh, banner };

struct AdRequestNote {
  std::string_view key;
  AdRequestOutcome outcome = AdRequestOutcome::requested;
  AdRequestSource source = AdRequestSource::call;  ///< with `requested`
  bool closing = false;        ///< the key's record is a close record
  bool called = false;         ///< with `dispatched`
  float cool_down_left = 0;    ///< with `cool_down`, seconds
};

/// The live gate state of one key, read without changing anything (the ad console).
struct AdGateState {
  bool requested = false;   ///< the key has a working record: it was requested at least once
  bool first_done = false;  ///< the first-request lock is behind it (or never applied)
  bool interval_on = false, cd_on = false;  ///< the rules as the working record has them now
  std::optional<int> skips_left;          ///< intervalPool's entry
  std::optional<float> cool_down_left;    ///< CDTimePool's entry, seconds
  std::optional<float> refresh_left;      ///< adRefreshPool's entry, seconds
};

class QorAdManager : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  // ---- fields, in declaration order
  QorType::Channel channel = QorType::Channel::NONE;  ///< the build's channel
  bool isLoad = false;                  ///< creation guard; saved with the component
  std::vector<QorShowAD> showAdList;    ///< every placement record, in build order
  std::vector<AdData> adParam;          ///< the loaded configuration records, in load order
  std::unordered_map<int, Action> rewardCompleteDict;  ///< success action of a rewarded video
  std::unordered_map<int, Action> rewardFailDict;      ///< failure action of a rewarded video
  std::unordered_map<int, bool> rewardReadyDict;       ///< rewarded video reported ready
  std::unordered_map<int, Action> nativeInterstitialCloseDict;       ///< close action
  std::unordered_map<int, Action> nativeInterstitialClosePauseDict;  ///< resume action
  std::unordered_map<int, Action> interstitialCloseDict;             ///< close action
  std::unordered_map<int, Action> interstitialClosePauseDict;        ///< resume action
  bool isTest = false;                  ///< copied from the settings; not read
  bool isRefresh = false;               ///< banner management switch
  std::pair<std::string, bool> showBannerAble{};  ///< the banner switch: (key, wanted); "" = none yet
  std::optional<QorShowAD> bannerParam;  ///< copy of the current banner's placement record
  float setBannerIntervalTime = 0;      ///< banner re-request period, seconds of real time
  float timer = 0;                      ///< real seconds since the last banner re-request
  std::unordered_map<std::string, int> intervalPool;        ///< requests still to skip, per key
  std::unordered_map<std::string, QorShowAD> adParamPool;   ///< working record per requested key
  std::unordered_map<std::string, float> CDTimePool;        ///< cool-down seconds left, per key
  std::unordered_map<std::string, float> adRefreshPool;     ///< seconds to the next refresh, per key
  std::unordered_map<std::string, QorType::Ads> adInitPool;  ///< last initialised under an ad id
  QorAdEditorRef adEditor;              ///< the settings record, named in the template
  bool testAds = false;                 ///< copied from the settings; not read
  bool isLog = false;                   ///< log switch
  bool isSceneRefresh = false;          ///< not read
  std::vector<QorShowAD> sceneBanners;  ///< show records flagged as scene banners
  eng::Ref<QorBridge> qorBridge;        ///< the bridge made at creation
  bool isPause = false;                 ///< an ad pause is in force
  eng::ObjectRef qorToolsObj;           ///< the tools object made at creation
  std::vector<std::string> msgArr;      ///< toasts waiting for the tools object

  /// Told of every gate decision (see AdRequestNote); empty in the game. Runs inside the gates:
  /// it must not request ads itself.
  std::function<void(const AdRequestNote&)> on_request;

  /// The gate state of the placement key `key` (a record's key), read only.
  [[nodiscard]] AdGateState GateState(const std::string& key) const;
  /// Whether the dispatch of a record of kind `type` makes a bridge call (a close record when
  /// `closing`): the close key of an interstitial, for one, calls nothing.
  [[nodiscard]] static bool MakesCall(QorType::ShowAdType type, bool closing);
  /// The kinds an ad pause applies to (isPause does nothing on the others).
  [[nodiscard]] static bool IsInterstitialKind(QorType::ShowAdType type);

  // ---- start-up
  /// Loads the channel's records, initialises each ad once, builds the placement records.
  void InitAdParam();
  /// Initialises one ad on the Java side and records it in adInitPool under the plain adId.
  void InitAd(QorType::InitAdType adType, const std::string& adId, const std::string& openId, int param,
              int limit, const std::string& style);
  /// Builds the placement record of one role of `ad`: type 1 the show role, 0 the close role.
  void CreateQorShowAD(const AdData& ad, int type);

  // ---- requests
  /// Entry point of the facade. NONE: runs callBack at once. `failCallBack` reaches the failure
  /// map of a rewarded video (see the traps above); other kinds drop it.
  void ShowAD(const std::string& key, Action callBack = {}, Action failCallBack = {});
  /// The gates for one key; the refresh step calls it with no action.
  void ShowAdData(const std::string& key, Action callBack = {}, Action failCallBack = {});
  /// A fresh copy of the first record in showAdList whose key is `key`; nullopt when none.
  [[nodiscard]] std::optional<QorShowAD> SearchAdParam(std::string_view key) const;
  static QorShowAD GetQorShowAd(const QorShowAD& record) { return record; }
  /// Waits `time` seconds of game time (at least until the next routine pass), then runs
  /// RequestAd on the key's working record (or on `record` if the key has none).
  eng::Routine DelayTimeAd(float time, QorShowAD record, Action callBack, Action failCallBack = {});
  /// Cool-down, pause, refresh removal and the bridge call. `record` is changed in place (the
  /// cool-down's stop rule); nullptr logs "error !!!!!! request losed".
  void RequestAd(QorShowAD* record, int param, Action callBack, Action failCallBack = {});
  void ShowLog(std::string_view text);
  void ShowLog(int value);
  void ShowLog(float value);
  /// A number as log lines write it: the shortest decimal form ("12.5", "1", "19.983334").
  static std::string NumberText(float value);

  // ---- banners
  const std::pair<std::string, bool>& ShowBannerAble() const { return showBannerAble; }
  /// The banner switch: stores (key, wanted) and, with isRefresh and a record for the key,
  /// switches the current banner.
  void ShowBannerAble(const std::pair<std::string, bool>& value);
  /// The scene-loaded handler: switches on every scene banner of the scene `name`.
  void OnSceneLoaded(const std::string& name, int mode);

  // ---- callbacks (each takes the placement number as decimal text; other text does nothing)
  void ShowRewardVideo(int param, Action callBack, bool isFalls, Action failCallBack = {});
  void RewardVideo(std::string param);
  void RewardFailVideo(std::string param);
  void RewardIsReady(std::string param);
  void InterstitialClose(std::string param);
  /// Also the named message "NativeInterstitialClose" (the simulated ads send it).
  void NativeInterstitialClose(std::string param);
  void NativeBannerClose(std::string param);
  void NativePatchClose(std::string param);
  /// Whether the rewarded video of placement `key` was reported ready; false without a record.
  [[nodiscard]] bool IsRewardAdAvaliable(const std::string& key);
  /// A toast of font size 70 through the tools object; queued in msgArr while it is missing.
  void ShowToast(std::string msg);
  void ShowMoreGame();

 protected:
  void on_create() override;
  /// The per-frame step: cool-downs, pause hold, refresh, back key, banner re-request.
  void on_update() override;

 private:
  /// The first record in showAdList whose key is `key`, in place; nullptr when none.
  const QorShowAD* FindShowAd(std::string_view key) const;
  /// The resume action of a paused request (see the traps above).
  Action MakeResume(float held_scale);
  [[nodiscard]] bool PausePending() const;
  void CloseCurrentBanner();
  void ApplyChannelOverride();
  void RunClose(std::unordered_map<int, Action>& closeMap, std::unordered_map<int, Action>& pauseMap,
                const std::string& param);

  void Note(const AdRequestNote& note) const {
    if (on_request) on_request(note);
  }

  float pauseTimeScale_ = 1;  ///< the time scale held by the first of the pauses in force
  std::vector<std::string> dueKeys_;  ///< refresh keys due this frame, reused
};

}  // namespace crewgun
