/*
 * Plays the Java ad SDK: each call is recorded, matched to a kind of ad by method name, and
 * answered with the callbacks that kind sends. call delivers nothing itself; schedule stamps an
 * answer with the last tick's time plus a delay, and a later tick hands what is due to the inbox.
 * A placement must be initialised before it is shown, or a kind with a callback code answers with
 * a failure.
 */
#include "tools/crewgun_ads/sim_ad_side.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace crewgun::ads_tool {
namespace {

/// The wire's methods by the kind they initialise or show (the test activity's table).
struct Method {
  std::string_view name;
  std::string_view kind;
  bool init;
};
// Each kind named here needs an entry in kinds_, because call uses the result of that lookup
// directly.
constexpr Method kMethods[] = {
    {"initBanner", "banner", true},
    {"showBanner", "banner", false},
    {"initInterstitialAd", "interstitial", true},
    {"showInterstitialAd", "interstitial", false},
    {"initRewardVideo", "rewardVideo", true},
    {"showRewardVideo", "rewardVideo", false},
    {"initNativeBanner", "nativeBanner", true},
    {"showNativeBanner", "nativeBanner", false},
    {"initNativeInterstitialAd", "nativeInterstitial", true},
    {"showNativeInterstitialAd", "nativeInterstitial", false},
    {"initNativePatch", "nativePatch", true},
    {"showNativePatch", "nativePatch", false},
    {"initSpecAd", "specAd", true},
    {"showSpecAd", "specAd", false},
    {"initFullVideo", "fullVideo", true},
    {"showFullVideo", "fullVideo", false},
    {"initWaterFallBannerAd", "fallsBanner", true},
    {"showWaterFallBannerAd", "fallsBanner", false},
    {"initWaterFallInterstitialAd", "fallsInterstitial", true},
    {"showWaterFallInterstitialAd", "fallsInterstitial", false},
    {"initWaterFallFloatIconAd", "fallsFloatIcon", true},
    {"showWaterFallFloatIconAd", "fallsFloatIcon", false},
    {"initWaterFallRewardAd", "fallsReward", true},
    {"showWaterFallRewardAd", "fallsReward", false},
    {"initWaterFallPatchAd", "fallsPatch", true},
    {"showWaterFallPatchAd", "fallsPatch", false},
};

// The number goes out as quoted text: code 40 with placement 101 gives "type":"40","param":"101".
// Nothing is escaped, so msg must hold no quotes or backslashes.
std::string answer(const std::string& code, int param, std::string_view msg) {
  return "{\"type\":\"" + code + "\",\"param\":\"" + std::to_string(param) + "\",\"msg\":\"" + std::string(msg) + "\"}";
}

}  // namespace

std::string SimAdSide::Call::shown() const {
  std::string s = method + "(";
  for (std::size_t a = 0; a < args.size(); ++a) {
    if (a) s += ", ";
    if (auto* t = std::get_if<std::string>(&args[a])) s += *t;
    else s += std::to_string(std::get<std::int32_t>(args[a]));
  }
  return s + ")";
}

SimAdSide::SimAdSide(int answer_millis) : answer_millis_(std::max(0, answer_millis)) {
  using S = Kind::OnShow;
  // An entry without a code answers onAdShow whether or not the placement was initialised.
  kinds_["banner"] = {};
  kinds_["interstitial"] = {"30", false, S::close, {}};
  kinds_["rewardVideo"] = {"40", true, S::complete, {}};
  kinds_["nativeBanner"] = {"60", false, S::none, {}};
  kinds_["nativeInterstitial"] = {"61", false, S::close, {}};
  kinds_["nativePatch"] = {"80", false, S::none, {}};
  kinds_["specAd"] = {};
  kinds_["fullVideo"] = {"30", false, S::close, {}};
  kinds_["fallsBanner"] = {};
  kinds_["fallsInterstitial"] = {"120", false, S::close, {}};
  kinds_["fallsFloatIcon"] = {};
  kinds_["fallsReward"] = {"140", true, S::complete, {}};
  kinds_["fallsPatch"] = {"80", false, S::none, {}};
}

void SimAdSide::tick(double unscaled_seconds) {
  clock_ = unscaled_seconds;
  // The clock never runs back and stops at the largest signed 32-bit count of milliseconds.
  // Rounding keeps a 1000 ms answer at 60 frames: a show at 5016.67 ms counts as 5017, is due at
  // 6017, and goes out at the tick of 6016.67.
  now_ = std::max(now_, std::int64_t(std::llround(std::fmin(unscaled_seconds * 1000.0, 2147483647.0))));
  while (!pending_.empty() && pending_.top().due <= now_) {
    // Copied and popped before delivery, so the queue is already in order if the inbox leads to
    // another answer being scheduled.
    Pending p = pending_.top();
    pending_.pop();
    std::lock_guard lock(inbox_mutex_);
    // Runs with the mutex held, so the inbox must not call set_inbox. With no inbox set, the
    // answer is dropped.
    if (inbox_) inbox_("SDKManager", p.handler, std::move(p.arg));
  }
}

eng::JavaBackend::Token SimAdSide::find_class(std::string_view) { return 1; }
eng::JavaBackend::Token SimAdSide::static_object(Token, std::string_view) { return 2; }

bool SimAdSide::call(Token target, bool, std::string_view method, eng::JavaArgs args, std::string* text_result) {
  if (target == 0) return false;
  // Recorded before the method is looked up, so unknown methods are kept too; they succeed without
  // an answer.
  calls_.push_back({clock_, std::string(method), {args.begin(), args.end()}});
  if (text_result) text_result->clear();
  const auto m = std::find_if(std::begin(kMethods), std::end(kMethods), [&](const Method& x) { return x.name == method; });
  if (m == std::end(kMethods)) return true;
  // Initialisations carry the placement number third, shows first.
  const std::size_t at = m->init ? 2 : 0;
  // A missing argument, or one that is not an int32, counts as placement 0.
  const int param = args.size() > at && std::holds_alternative<std::int32_t>(args[at]) ? std::get<std::int32_t>(args[at]) : 0;
  Kind& k = kinds_.find(m->kind)->second;
  if (m->init) {
    k.initialised.insert(param);
    if (!k.code.empty() && k.ready_on_init) schedule(0, "onAdReady", answer(k.code, param, "ready"));
    return true;
  }
  // Queued before the initialisation test, so a kind with a code gets onAdShow and then onAdFailed
  // for an unknown placement.
  schedule(0, "onAdShow", std::monostate{});
  if (k.code.empty()) return true;
  if (!k.initialised.contains(param)) {
    schedule(0, "onAdFailed", answer(k.code, param, "not initialised"));
    return true;
  }
  if (k.on_show == Kind::OnShow::close) {
    schedule(answer_millis_, "onAdClose", answer(k.code, param, "closed"));
  } else if (k.on_show == Kind::OnShow::complete) {
    // Both answers are due at the same millisecond; the rising seq_ keeps completion ahead of the
    // close.
    schedule(answer_millis_, "onAdComplete", answer(k.code, param, "completed"));
    schedule(answer_millis_, "onAdClose", answer(k.code, param, "closed"));
  }
  return true;
}

void SimAdSide::set_inbox(Inbox inbox) {
  std::lock_guard lock(inbox_mutex_);
  inbox_ = std::move(inbox);
}

void SimAdSide::schedule(std::int64_t delay, std::string handler, eng::MessageArg arg) {
  pending_.push({now_ + delay, seq_++, std::move(handler), std::move(arg)});
}

}  // namespace crewgun::ads_tool
