/*
 * Carries ad requests to Java by method name and turns the JSON records that come back into
 * events. The Init, Show and Close methods share call(), which journals each request and sends it
 * while ao holds the activity found at creation; getWaterFallSetting() asks Java directly because
 * it needs the answers. Handlers that receive a record pass it through decode() and then pick an
 * event by its type code. Two flags tie messages together: isRequestReward lets a reward failure
 * through, and isComplete holds back one close after a completed reward.
 */
#include "bridge/qor_bridge.h"

#include "engine/content/json_limits.h"
#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_clip.h"
#include "engine/core/world.h"
#include "engine/device/device.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace crewgun {
namespace {

std::string shown(std::string_view text) { return eng::clip_text(text); }

// Serves logging alone: decode() still returns a record with another code, which then matches none
// of the handlers' comparisons. A code that a handler starts to act on belongs here too, or it is
// logged as ignored.
bool known_code(const std::string& t) {
  return t == "30" || t == "40" || t == "60" || t == "61" || t == "80" || t == "120" || t == "140";
}

}  // namespace

eng::Result<DecodedCallBack> DecodeCallBackInfo(std::string_view text) {
  if (text.empty()) return eng::Error{"message without a record"};
  // Checked before parsing, so an oversized text costs no parse; exactly 65536 bytes still pass.
  if (text.size() > max_callback_record)
    return eng::Error{"record of " + std::to_string(text.size()) + " bytes is too long"};
  const eng::Result<eng::Json> parsed = eng::parse_json(text);
  if (!parsed || !parsed->is_object()) {
    const std::string& fault = parsed.error();
    return eng::Error{"not a JSON object" + (fault.empty() ? "" : " (" + fault + ")") + ": " + shown(text)};
  }
  const eng::Json& j = *parsed;
  DecodedCallBack out;
  CallBackInfo& info = out.info;
  std::string missing;
  // Collects every problem instead of stopping at the first, and keeps the fields that are good.
  // For {"type":40} the list reads: "type" is not a text, "param" missing. An absent msg goes
  // unreported because needed is false, but a msg that is not a string is reported.
  auto fill = [&](const char* name, std::string& field, bool needed) {
    auto it = j.find(name);
    if (it == j.end()) {
      if (needed) missing += std::string(missing.empty() ? "" : ", ") + "\"" + name + "\" missing";
    } else if (it->is_string()) {
      field = it->get_ref<const std::string&>();
    } else {
      missing += std::string(missing.empty() ? "" : ", ") + "\"" + name + "\" is not a text";
    }
  };
  fill("type", info.type, true);
  fill("param", info.param, true);
  fill("msg", info.msg, false);
  if (!missing.empty()) out.left_empty = missing + " (left empty): " + shown(text);
  return out;
}

void QorBridge::reflect(eng::Registry& registry) {
  registry.component<QorBridge>("QorBridge")
      .field("isLoad", &QorBridge::isLoad)
      .field("isComplete", &QorBridge::isComplete)
      .handler("onAdReady", &QorBridge::onAdReady)
      .handler("onAdClose", &QorBridge::onAdClose)
      .handler("onAdFailed", &QorBridge::onAdFailed)
      .handler("onAdComplete", &QorBridge::onAdComplete)
      .handler("onAdShow", &QorBridge::onAdShow)
      .handler("onAdClick", &QorBridge::onAdClick);
}

void QorBridge::on_create() {
  object().name = "SDKManager";
  if (isLoad) {
    world().destroy(object());
    return;
  }
  const auto* device = services().get<eng::Device>();
  auto* java = services().get<eng::Java>();
  if (device && device->is_android && java) {
    ac = java->find_class(eng::java_player_class);
    ao = java->static_field(ac, eng::java_current_activity);
    if (!ao) log().warn("QorBridge: no current activity; Java calls are skipped");
  }
  // Set after the check above, because a copy taken from a live bridge brings this flag along and
  // must take the early return.
  isLoad = true;
  world().keep_across_loads(object());
}

void QorBridge::on_destroy() {
  if (auto* java = services().get<eng::Java>()) {
    java->release(ao);
    java->release(ac);
  }
  // Emptied so that a later call() finds no activity and skips Java instead of using a released
  // handle.
  ao = {};
  ac = {};
}

// Journals first and sends second, so a request skipped for lack of an activity still shows in
// calls(). InitFallsBanner("a", 1, 2) is recorded as initWaterFallBannerAd(a, , 1, 2). The sent
// mark follows ao, not the outcome of the Java call.
void QorBridge::call(std::string_view method, std::initializer_list<eng::JavaArg> args) {
  // The journal's copy of the arguments, "a, b, 3", cut to fit (no allocation).
  char tail[QorBridgeJournal::text_size];
  std::size_t at = 0;
  auto put = [&](std::string_view s) {
    // The index at stops at 71, so this subtraction cannot wrap below zero; once the buffer is
    // full, n is 0 and further pieces are dropped.
    const std::size_t n = std::min(s.size(), sizeof tail - 1 - at);
    std::memcpy(tail + at, s.data(), n);
    at += n;
  };
  for (const eng::JavaArg& a : args) {
    if (at) put(", ");
    if (const auto* n = std::get_if<std::int32_t>(&a)) {
      // The longest value, -2147483648, takes 11 characters, so the conversion always fits.
      char digits[12];
      put(std::string_view(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, *n).ptr - digits)));
    } else {
      put(std::get<std::string>(a));
    }
  }
  journal_.add(world().time().unscaled_time, method, std::string_view(tail, at), bool(ao));
  if (!ao) return;
  // A call that fails is logged by the Java bridge; the ad layer goes on without its answer.
  if (auto* java = services().get<eng::Java>()) (void)java->call(ao, method, args);
}

// ---------------------------------------------------------------- outgoing

void QorBridge::InitBanner(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initBanner", {adId, openId, param, limit});
}
void QorBridge::ShowBanner(int param) { call("showBanner", {param}); }
void QorBridge::CloseBanner(int param) { call("closeBanner", {param}); }
void QorBridge::InitInterstitialAd(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initInterstitialAd", {adId, openId, param, limit});
}
void QorBridge::ShowInterstitialAd(int param) { call("showInterstitialAd", {param}); }
void QorBridge::InitRewardVideo(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initRewardVideo", {adId, openId, param, limit});
}
void QorBridge::ShowRewardVideo(int param) {
  // Raised before the call, because RewardFail() drops a failure that arrives while this is false.
  isRequestReward = true;
  call("showRewardVideo", {param});
}
void QorBridge::InitNativeBanner(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initNativeBanner", {adId, openId, param, limit});
}
void QorBridge::ShowNativeBanner(int param) { call("showNativeBanner", {param}); }
void QorBridge::CloseNativeBanner(int param) { call("closeNativeBanner", {param}); }
void QorBridge::InitNativeInterstitialAd(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initNativeInterstitialAd", {adId, openId, param, limit});
}
void QorBridge::ShowNativeInterstitialAd(int param) { call("showNativeInterstitialAd", {param}); }
void QorBridge::CloseNativeInterstitialAd(int param) { call("closeNativeInterstitialAd", {param}); }
void QorBridge::InitNativePatch(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initNativePatch", {adId, openId, param, limit});
}
void QorBridge::ShowNativePatch(int param) { call("showNativePatch", {param}); }
void QorBridge::CloseNativePatch(int param) { call("closeNativePatch", {param}); }
void QorBridge::InitSpecAd(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initSpecAd", {adId, openId, param, limit});
}
void QorBridge::ShowSpecAd(int param) { call("showSpecAd", {param}); }
void QorBridge::InitFullVideo(const std::string& adId, const std::string& openId, int param, int limit) {
  call("initFullVideo", {adId, openId, param, limit});
}
void QorBridge::ShowFullVideo(int param) { call("showFullVideo", {param}); }

void QorBridge::InitFallsBanner(const std::string& adId, int param, int limit) {
  call("initWaterFallBannerAd", {adId, "", param, limit});
}
void QorBridge::InitFallsInterstitial(const std::string& adId, int param, int limit) {
  call("initWaterFallInterstitialAd", {adId, "", param, limit});
}
void QorBridge::InitFallsFloatIconAd(const std::string& adId, int param, int limit) {
  call("initWaterFallFloatIconAd", {adId, "", param, limit});
}
void QorBridge::InitFallsRewardVideo(const std::string& adId, int param, int limit) {
  call("initWaterFallRewardAd", {adId, "", param, limit});
}
void QorBridge::InitFallsPatch(const std::string& adId, int param, int limit) {
  call("initWaterFallPatchAd", {adId, "16659", param, limit});
}
void QorBridge::ShowFallsBanner(int param) { call("showWaterFallBannerAd", {param}); }
void QorBridge::CloseFallsBanner(int param) {
  log().info("关闭banner");
  call("closeWaterFallBannerAd", {param});
}
void QorBridge::ShowFallsInterstitial(int param) { call("showWaterFallInterstitialAd", {param}); }
void QorBridge::ShowFallsRewardVideo(int param) { call("showWaterFallRewardAd", {param}); }
void QorBridge::ShowFallsIcon(int param) { call("showWaterFallFloatIconAd", {param}); }
void QorBridge::CloseFallsIcon(int param) { call("closeWaterFallFloatIconAd", {param}); }
void QorBridge::ShowFallsPatch(int param) { call("showWaterFallPatchAd", {param}); }
void QorBridge::CloseFallsPatch(int param) { call("closeWaterFallPatchAd", {param}); }
void QorBridge::OnQuitGame() { call("onQuitGame", {}); }
void QorBridge::MoreGame() { call("jump", {3}); }

// Makes two separate queries, so if one fails only its own field stays empty. They do not go
// through call() and therefore do not appear in calls().
QorBridge::param QorBridge::getWaterFallSetting(int type) {
  param result;
  auto* java = services().get<eng::Java>();
  if (!ao || !java) return result;
  if (auto adid = java->call_text(ao, "getWaterFallSetting", {0, type})) result.adid = std::move(*adid);
  if (auto openid = java->call_text(ao, "getWaterFallSetting", {1, type})) result.openid = std::move(*openid);
  return result;
}

// ---------------------------------------------------------------- incoming

std::optional<CallBackInfo> QorBridge::decode(std::string_view handler, const std::string& json) {
  messages_.add(world().time().unscaled_time, handler, json, true, /*bare=*/true);
  // The sender is the Java side: a bad record is logged and the message dropped.
  auto decoded = DecodeCallBackInfo(json);
  if (!decoded) {
    log().warn("QorBridge: " + std::string(handler) + ": " + decoded.error() + "; ignored");
    return std::nullopt;
  }
  // A partial record is kept: without a type it matches no event, and without a param the event is
  // raised with an empty text.
  if (!decoded->left_empty.empty()) log().warn("QorBridge: " + std::string(handler) + ": " + decoded->left_empty);
  const CallBackInfo& info = decoded->info;
  if (!info.type.empty() && !known_code(info.type))
    log().info("QorBridge: " + std::string(handler) + ": unknown type code \"" + shown(info.type) + "\"; ignored");
  return info;
}

// The comparison is exact: "english", or the empty language RewardFail() passes when there is no
// device service, gets the Chinese text.
const char* QorBridge::FailToastText(std::string_view language) {
  return language == "English" ? "Advertisement request failed" : "广告加载失败";
}

// Both flags change before the event is raised, so a handler that calls ShowRewardVideo() at once
// keeps its new isRequestReward. Unlike RewardFail(), this does not ask whether a request was
// pending.
void QorBridge::RewardComplete(const CallBackInfo& info) {
  isComplete = true;
  isRequestReward = false;
  RewardCompleteCallBack.raise(info.param);
}

// Reports at most one failure per ShowRewardVideo(): the first clears the flag and a second
// returns at once. The flag is cleared before the events are raised, so a new request made by a
// handler stays pending. The toast goes out ahead of RewardFailCallBack.
void QorBridge::RewardFail(const CallBackInfo& info) {
  if (!isRequestReward) return;
  isRequestReward = false;
  const auto* device = services().get<eng::Device>();
  ShowToast.raise(FailToastText(device ? std::string_view(device->language) : std::string_view()));
  RewardFailCallBack.raise(info.param);
}

void QorBridge::onAdReady(std::string json) {
  auto info = decode("onAdReady", json);
  if (info && info->type == "40") IsRewardAdAvaliable.raise(info->param);
}

// Serves failures as well as closes, so a listener waiting for an ad to end also hears when it
// failed. Codes 61 and 120 share one event; the reward codes 40 and 140 have none here.
void QorBridge::RaiseClose(const CallBackInfo& info) {
  const std::string& t = info.type;
  if (t == "30") {
    InterstitialCloseCallBack.raise(info.param);
  } else if (t == "60") {
    NativeBannerCloseCallBack.raise(info.param);
  } else if (t == "61" || t == "120") {
    NativeInterstitialCloseCallBack.raise(info.param);
  } else if (t == "80") {
    NativePatchCloseCallBack.raise(info.param);
  }
}

// Trace of the swallowed close: onAdComplete with 40 sets isComplete, the next close with 60
// clears it and raises nothing, and a second 60 raises NativeBannerCloseCallBack. A close with
// another code in between is handled as usual and leaves the flag set.
void QorBridge::onAdClose(std::string json) {
  auto info = decode("onAdClose", json);
  if (!info) return;
  // The close that follows a completed rewarded video is swallowed once.
  if (info->type == "60" && isComplete)
    isComplete = false;
  else
    RaiseClose(*info);
}

// A failure with 60 goes straight to RaiseClose() and does not use up isComplete. Type 120 with
// param "5" raises NativeInterstitialCloseCallBack with "5".
void QorBridge::onAdFailed(std::string json) {
  auto info = decode("onAdFailed", json);
  if (!info) return;
  if (info->type == "40" || info->type == "140")
    RewardFail(*info);
  else
    RaiseClose(*info);
}

void QorBridge::onAdComplete(std::string json) {
  auto info = decode("onAdComplete", json);
  if (info && (info->type == "40" || info->type == "140")) RewardComplete(*info);
}

// Only journaled: this message and the next carry no record and raise no event.
void QorBridge::onAdShow() { messages_.add(world().time().unscaled_time, "onAdShow", "", true, /*bare=*/true); }
void QorBridge::onAdClick() { messages_.add(world().time().unscaled_time, "onAdClick", "", true, /*bare=*/true); }

}  // namespace crewgun
