// QorBridge: the ad layer's wire to the Java side. Every outgoing operation calls one Java method
// by name on the current Android activity (`ao`); the Java side answers with messages to the
// object "SDKManager" (onAdReady, onAdClose, onAdFailed, onAdComplete with a JSON CallBackInfo;
// onAdShow, onAdClick without argument), which the bridge decodes into one of its eight events.
// Depends on: the engine's Java bridge (eng::Java service), the Device service (language), the
// registry (named handlers). The ad manager owns the bridge: it creates it from the template
// "QorAdBridge", subscribes to the events and makes every outgoing call.
// Traps: off Android `ao` is null and every call is skipped (ShowRewardVideo still sets its flag);
// the journals (calls(), messages()) keep the last ones either way, for the ad console.
// Incoming text is outside input: bad JSON or missing members are logged, never thrown. A copy of
// a live bridge (isLoad already set) destroys itself at creation and calls nothing.
#pragma once

#include "bridge/qor_bridge_journal.h"
#include "engine/core/component.h"
#include "engine/core/result.h"
#include "engine/java/java.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

/// A list of handlers taking one text; raising calls each in subscription order. Subscribing
/// returns a token for unsubscribing. Handlers may (un)subscribe while the event is raised:
/// one added meanwhile first runs at the next raise, one removed meanwhile does not run.
template <class Delegate>
class QorEvent {
 public:
  using Token = int;

  Token subscribe(Delegate handler) {
    handlers_.push_back({++last_token_, std::move(handler)});
    return last_token_;
  }
  void unsubscribe(Token token) {
    for (auto& h : handlers_)
      if (h.token == token) h.token = 0;
    if (raising_ == 0) compact();
  }
  void raise(const std::string& arg) {
    ++raising_;
    for (std::size_t i = 0, n = handlers_.size(); i < n; ++i)
      if (handlers_[i].token != 0 && handlers_[i].fn) {
        Delegate fn = handlers_[i].fn;  // the list may grow while the handler runs
        fn(arg);
      }
    if (--raising_ == 0) compact();
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (auto& h : handlers_) n += h.token != 0;
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  void compact() { std::erase_if(handlers_, [](const Entry& e) { return e.token == 0; }); }
  struct Entry {
    Token token;
    Delegate fn;
  };
  std::vector<Entry> handlers_;
  Token last_token_ = 0;
  int raising_ = 0;
};

using RewardCompleteCallBackDelegate = std::function<void(std::string param)>;
using RewardFailCallBackDelegate = std::function<void(std::string param)>;
using IsRewardAdAvaliableDelegate = std::function<void(std::string param)>;
using NativeBannerCloseCallBackDelegate = std::function<void(std::string param)>;
using NativeInterstitialCloseCallBackDelegate = std::function<void(std::string param)>;
using NativePatchCloseCallBackDelegate = std::function<void(std::string param)>;
using InterstitialCloseCallBackDelegate = std::function<void(std::string param)>;
using ShowToastDelegate = std::function<void(std::string msg)>;

/// The record every incoming message carries.
struct CallBackInfo {
  std::string type;   ///< type code as decimal text ("30", "40", ...); compared as text
  std::string param;  ///< placement number as decimal text, passed on unchanged
  std::string msg;    ///< free text; not read
};

/// The longest message text decoded, in bytes: records are short, and a longer text is not one
/// of ours.
inline constexpr std::size_t max_callback_record = 64 * 1024;

/// A decoded record, and what was left out of it.
struct DecodedCallBack {
  CallBackInfo info;
  /// The members missing or not texts, whose fields stay empty, with the text ("\"param\"
  /// missing (left empty): ..."); empty when the record was whole.
  std::string left_empty;
};

/// Decodes a message text into a CallBackInfo: the string members "type", "param" and "msg"
/// fill the fields of the same names; a missing member leaves its field empty. An error says
/// why when the text is not a JSON object or is longer than max_callback_record. Never throws.
eng::Result<DecodedCallBack> DecodeCallBackInfo(std::string_view text);

class QorBridge : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  /// The result of getWaterFallSetting.
  struct param {
    std::string adid;
    std::string openid;
  };

  // ---- fields, in declaration order
  bool isLoad = false;       ///< set at the end of creation; saved with the component
  eng::JavaClass ac;         ///< the engine's Java player class
  eng::JavaObject ao;        ///< the current activity; null when not on Android
  bool isRequestReward = false;  ///< a rewarded video asked for through ShowRewardVideo is pending
  QorEvent<RewardCompleteCallBackDelegate> RewardCompleteCallBack;
  QorEvent<RewardFailCallBackDelegate> RewardFailCallBack;
  QorEvent<IsRewardAdAvaliableDelegate> IsRewardAdAvaliable;
  QorEvent<NativeBannerCloseCallBackDelegate> NativeBannerCloseCallBack;
  QorEvent<NativeInterstitialCloseCallBackDelegate> NativeInterstitialCloseCallBack;
  QorEvent<NativePatchCloseCallBackDelegate> NativePatchCloseCallBack;
  QorEvent<InterstitialCloseCallBackDelegate> InterstitialCloseCallBack;
  QorEvent<ShowToastDelegate> ShowToast;
  bool isComplete = false;   ///< a rewarded video completed: the next close of code "60" is swallowed

  // ---- outgoing: each calls the Java method of the same meaning on `ao`
  void InitBanner(const std::string& adId, const std::string& openId, int param, int limit);
  void ShowBanner(int param);
  void CloseBanner(int param);
  void InitInterstitialAd(const std::string& adId, const std::string& openId, int param, int limit);
  void ShowInterstitialAd(int param);
  void InitRewardVideo(const std::string& adId, const std::string& openId, int param, int limit);
  /// Sets isRequestReward, then calls "showRewardVideo".
  void ShowRewardVideo(int param);
  void InitNativeBanner(const std::string& adId, const std::string& openId, int param, int limit);
  void ShowNativeBanner(int param);
  void CloseNativeBanner(int param);
  void InitNativeInterstitialAd(const std::string& adId, const std::string& openId, int param, int limit);
  void ShowNativeInterstitialAd(int param);
  void CloseNativeInterstitialAd(int param);
  void InitNativePatch(const std::string& adId, const std::string& openId, int param, int limit);
  void ShowNativePatch(int param);
  void CloseNativePatch(int param);
  void InitSpecAd(const std::string& adId, const std::string& openId, int param, int limit);
  void ShowSpecAd(int param);
  void InitFullVideo(const std::string& adId, const std::string& openId, int param, int limit);
  void ShowFullVideo(int param);
  /// Waterfall initialisations: no open id; the second Java argument is "" ("16659" for the patch).
  void InitFallsBanner(const std::string& adId, int param, int limit);
  void InitFallsInterstitial(const std::string& adId, int param, int limit);
  void InitFallsFloatIconAd(const std::string& adId, int param, int limit);
  void InitFallsRewardVideo(const std::string& adId, int param, int limit);
  void InitFallsPatch(const std::string& adId, int param, int limit);
  void ShowFallsBanner(int param);
  /// Logs "关闭banner" (always), then calls "closeWaterFallBannerAd".
  void CloseFallsBanner(int param);
  void ShowFallsInterstitial(int param);
  /// Leaves isRequestReward untouched.
  void ShowFallsRewardVideo(int param);
  void ShowFallsIcon(int param);
  void CloseFallsIcon(int param);
  void ShowFallsPatch(int param);
  void CloseFallsPatch(int param);
  void OnQuitGame();
  /// Calls "jump" with 3.
  void MoreGame();
  /// Calls "getWaterFallSetting" with (0, type) for adid, then (1, type) for openid; empty texts
  /// off Android or when a call fails.
  param getWaterFallSetting(int type);

  // ---- incoming, registered as named handlers of "SDKManager"
  void onAdReady(std::string json);
  void onAdClose(std::string json);
  void onAdFailed(std::string json);
  void onAdComplete(std::string json);
  void onAdShow();
  void onAdClick();

  /// The failure toast for a system language.
  static const char* FailToastText(std::string_view language);

  /// The last outgoing calls, "method(arg, ...)", each marked sent or skipped (no Java side).
  const QorBridgeJournal& calls() const { return journal_; }
  /// The last messages from the Java side, "handler record".
  const QorBridgeJournal& messages() const { return messages_; }

 protected:
  void on_create() override;
  void on_destroy() override;

 private:
  void call(std::string_view method, std::initializer_list<eng::JavaArg> args);
  [[nodiscard]] std::optional<CallBackInfo> decode(std::string_view handler, const std::string& json);
  void RewardComplete(const CallBackInfo& info);
  void RewardFail(const CallBackInfo& info);
  /// The close event of a close or failure code (30, 60, 61, 120, 80); other codes raise nothing.
  void RaiseClose(const CallBackInfo& info);

  QorBridgeJournal journal_;
  QorBridgeJournal messages_;
};

}  // namespace crewgun
