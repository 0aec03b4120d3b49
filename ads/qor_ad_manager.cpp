// QorAdManager: reflection, creation step, start-up (records, Java initialisation, placement
// records), the per-frame step and logging.
#include "ads/qor_ad_manager.h"

#include "ads/ad_records.h"
#include "ads/qor_editor_tools.h"
#include "bridge/qor_bridge.h"
#include "bridge/qor_tools.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/number_text.h"
#include "engine/host/launch_options.h"
#include "engine/input/input.h"

namespace crewgun {

// These keys are what the manager's template may set. on_create overwrites those that the settings
// record also holds.
void QorAdManager::reflect(eng::Registry& registry) {
  registry.component<QorAdManager>("QorAdManager")
      .field("channel", &QorAdManager::channel, QorType::ChannelNames())
      .field("isLoad", &QorAdManager::isLoad)
      .field("isTest", &QorAdManager::isTest)
      .field("isRefresh", &QorAdManager::isRefresh)
      .field("setBannerIntervalTime", &QorAdManager::setBannerIntervalTime)
      .field("timer", &QorAdManager::timer)
      .field("adEditor", &QorAdManager::adEditor)
      .field("testAds", &QorAdManager::testAds)
      .field("isLog", &QorAdManager::isLog)
      .field("isSceneRefresh", &QorAdManager::isSceneRefresh)
      .field("isPause", &QorAdManager::isPause)
      .handler("NativeInterstitialClose", &QorAdManager::NativeInterstitialClose);
}

// Start-up in a fixed order: settings, channel override, bridge and tools, callbacks, ad records,
// then the scene hook. The bridge has to exist before InitAdParam, because the Java initialisation
// calls are made while the records are walked.
void QorAdManager::on_create() {
  // An object created with isLoad already true removes itself and sets nothing up.
  if (isLoad) {
    world().destroy(object());
    return;
  }
  isLoad = true;
  world().keep_across_loads(object());
  auto* content = services().get<eng::Content>();

  // When no record can be read, these defaults apply. The channel is then NONE unless the launch
  // options name one, and ShowAD grants each request at once.
  QorAdEditor settings;
  if (!adEditor) {
    log().warn("QorAdManager: the template names no settings record (adEditor); all settings are off");
  } else if (!content) {
    log().error("QorAdManager: no resource loader for the settings record \"" + adEditor.path + "\"");
  } else if (auto loaded = content->load_record<QorAdEditor>(adEditor.path)) {
    settings = *loaded;
  }
  channel = settings.channel;
  isRefresh = settings.isRefresh;
  setBannerIntervalTime = settings.setBannerIntervalTime;
  isTest = settings.isTest;
  testAds = settings.testAds;
  isLog = settings.isLog;
  // Must follow the copy of the settings, which would overwrite it, and precede InitAdParam, which
  // picks the record folder by channel.
  ApplyChannelOverride();

  const eng::Ref<QorAdManager> self(this);
  if (content) {
    if (eng::GameObject* o = content->instantiate("QorAdBridge", world())) qorBridge = o->get<QorBridge>();
    if (!qorBridge) log().error("QorAdManager: the template \"QorAdBridge\" gave no QorBridge; no Java call will be made");
    qorToolsObj = content->instantiate("QorTools", world());
  }
  // Shows the messages that ShowToast queued in msgArr while there were no tools.
  if (auto* tools_obj = qorToolsObj.get())
    if (auto* tools = tools_obj->get<QorTools>())
      for (const std::string& msg : msgArr) tools->ShowToast(msg, 70);

  if (QorBridge* bridge = qorBridge.get()) {
    // Handlers reach the manager through a handle: the bridge may be the last to go.
    auto to = [self](void (QorAdManager::*fn)(std::string)) {
      return [self, fn](std::string param) {
        if (auto* m = self.get()) (m->*fn)(std::move(param));
      };
    };
    bridge->RewardCompleteCallBack.subscribe(to(&QorAdManager::RewardVideo));
    bridge->RewardFailCallBack.subscribe(to(&QorAdManager::RewardFailVideo));
    bridge->NativeInterstitialCloseCallBack.subscribe(to(&QorAdManager::NativeInterstitialClose));
    bridge->NativeBannerCloseCallBack.subscribe(to(&QorAdManager::NativeBannerClose));
    bridge->NativePatchCloseCallBack.subscribe(to(&QorAdManager::NativePatchClose));
    bridge->InterstitialCloseCallBack.subscribe(to(&QorAdManager::InterstitialClose));
    bridge->IsRewardAdAvaliable.subscribe(to(&QorAdManager::RewardIsReady));
    bridge->ShowToast.subscribe(to(&QorAdManager::ShowToast));
  }

  // Runs after the subscriptions, so an answer to an initialisation call finds its handler in
  // place.
  InitAdParam();

  world().scenes().on_loaded(object().id(), [self](const std::string& name, int mode) {
    if (auto* m = self.get()) m->OnSceneLoaded(name, mode);
  });
}

// Lets the launch options replace the channel of the settings record. An empty name changes
// nothing, and an unknown one is reported and leaves the channel as it was.
void QorAdManager::ApplyChannelOverride() {
  const auto* launch = services().get<eng::LaunchOptions>();
  if (!launch || launch->channel.empty()) return;
  if (auto c = QorType::ChannelFromName(launch->channel)) {
    channel = *c;
    return;
  }
  std::string known;
  for (const auto& [name, value] : QorType::ChannelNames()) known += (known.empty() ? "" : ", ") + name;
  log().warn("QorAdManager: unknown ad channel \"" + launch->channel + "\" given at launch (known: " + known +
             "); using the settings record's channel " + QorType::ChannelName(channel));
}

// Loads the channel's records, initialises each distinct Java ad and builds the placement records.
void QorAdManager::InitAdParam() {
  ShowLog("current channel:" + QorType::ChannelName(channel));
  auto* content = services().get<eng::Content>();
  if (!content) {
    log().error("QorAdManager: no resource loader; no ad records are loaded");
    return;
  }
  adParam = LoadAdRecords(*content, channel);
  for (AdData& r : adParam) {
    if (!r.adId) ShowLog("error adid is null");
    const std::string adId = r.adId.value_or(std::string());
    using I = QorType::InitAdType;
    // These three kinds skip the lookup, so each of their records gets its own initialisation call
    // even when the id repeats.
    const bool waterfall =
        r.adType == I::initFallsBanner || r.adType == I::initFallsInterstitial || r.adType == I::initFallsRewardVideo;
    const auto it = waterfall ? adInitPool.end() : adInitPool.find(adId);
    // If two records agree in id, kind and openId and have the numbers 4 and 7, the second takes 4
    // and makes no further Java call. Callbacks carrying 4 then serve both.
    if (it != adInitPool.end() && it->second.adType == r.adType && it->second.openId == r.openId)
      r.param = it->second.param;  // one Java ad: every record of it shares its placement number
    else
      InitAd(r.adType, adId, r.openId, r.param, r.limit, r.style);
    // The number must be settled by now, because CreateQorShowAD copies it. An ad with both keys
    // gives two records with the same number.
    if (!r.closeKey.empty()) CreateQorShowAD(r, 0);
    if (!r.showKey.empty()) CreateQorShowAD(r, 1);
  }
}

// Records the ad in adInitPool and makes the Java initialisation call for its kind.
void QorAdManager::InitAd(QorType::InitAdType adType, const std::string& adId, const std::string& openId, int param,
                          int limit, const std::string& style) {
  // Done before the bridge test, so records share numbers in the same way without a bridge. A
  // later ad with the same id but another kind or openId replaces the entry.
  adInitPool[adId] = QorType::Ads{param, adType, openId};
  QorBridge* b = qorBridge.get();
  if (!b) return;
  // On this channel the template kinds pass the plain id. Elsewhere "abc" becomes "templet_abc".
  const bool gante = channel == QorType::Channel::P_GANTE;
  using I = QorType::InitAdType;
  switch (adType) {
    case I::initBanner: b->InitBanner(adId, openId, param, limit); break;
    case I::initInterstitialAd: b->InitInterstitialAd(adId, openId, param, limit); break;
    // Style "2" and id "abc" give "NativeBanner2_abc".
    case I::initNativeBanner: b->InitNativeBanner("NativeBanner" + style + "_" + adId, openId, param, limit); break;
    case I::initNativeInterstitialAd:
      b->InitNativeInterstitialAd("NativeStyle" + style + "_" + adId, openId, param, limit);
      break;
    case I::initRewardVideo: b->InitRewardVideo(adId, openId, param, limit); break;
    case I::initNativeInterstitialTemplate:
      b->InitNativeInterstitialAd(gante ? adId : "templet_" + adId, openId, param, limit);
      break;
    case I::initNativeBannerTemplate: b->InitNativeBanner(gante ? adId : "templet_" + adId, openId, param, limit); break;
    case I::initInterstitialVideoAd: b->InitInterstitialAd("video_" + adId, openId, param, limit); break;
    case I::initFallsBanner: b->InitFallsBanner(adId, param, limit); break;
    case I::initFallsInterstitial: b->InitFallsInterstitial(adId, param, limit); break;
    case I::initFallsRewardVideo: b->InitFallsRewardVideo(adId, param, limit); break;
    case I::initFallsFloat: b->InitFallsFloatIconAd(adId, param, limit); break;
    case I::initFallsPatch: b->InitFallsPatch(adId, param, limit); break;
    case I::initNativePatch:
    case I::initIcon:
    case I::initFullVideo: break;  // no Java initialisation
  }
}

// Builds one placement record from an ad, where type 1 is the show role and any other value the
// close role.
void QorAdManager::CreateQorShowAD(const AdData& ad, int type) {
  QorShowAD r;
  r.isClose = type != 1;
  r.key = type == 1 ? ad.showKey : ad.closeKey;
  r.showAdType = QorEditorTools::GetTyep(ad.adType, type);
  // Assigns the whole base part at once, so a gate field added to AdGateFields is carried over
  // without a change here.
  static_cast<AdGateFields&>(r) = static_cast<const AdGateFields&>(ad);
  r.param = ad.param;
  if (!r.isClose) {
    // The scene banner is a separate copy, taken once key, kind, gates and number are filled in.
    if (r.isBannerRefreshForScene) sceneBanners.push_back(r);
  } else if (ad.isRefresh) {
    // Requesting the close key stops the refresh of the show key.
    r.isRemoveKey = true;
    r.removeKey = ad.showKey;
  }
  showAdList.push_back(std::move(r));
}

// Per-frame step for the cool-downs, the pause, due refreshes, the quit keys and the banner
// period. It counts in unscaled time, so the counters go on while a pause holds the time scale at
// 0.
void QorAdManager::on_update() {
  const float dt = time().unscaled_delta;
  // Expired entries stay at 0 instead of being erased, because RequestAd tells a finished
  // cool-down from one never started by the entry's presence.
  for (auto& [key, left] : CDTimePool) left = left - dt <= 0 ? 0 : left - dt;

  eng::Time& clock = world().time();
  // RequestAd only sets isPause, and the clock is stopped here. Repeating the test each frame also
  // undoes a time scale set by other code during the pause.
  if (isPause && clock.time_scale != 0) clock.time_scale = 0;

  // Due keys are collected first because requesting them can add to or erase from adRefreshPool,
  // which must not happen while it is being iterated.
  dueKeys_.clear();
  for (auto& [key, left] : adRefreshPool) {
    left -= dt;
    if (left <= 0) dueKeys_.push_back(key);
  }
  for (const std::string& key : dueKeys_) {
    const QorShowAD* record = FindShowAd(key);
    if (!record) {
      adRefreshPool.erase(key);
      continue;
    }
    // Starts a full period again, so time overshot by a long frame is not carried over. With
    // refreshTime 30, an entry at -0.5 becomes 30.
    adRefreshPool[key] = float(record->refreshTime);
    if (channel != QorType::Channel::NONE) {
      Note({.key = key, .source = AdRequestSource::refresh});
      // Goes past ShowAD, which would note the request a second time, but still through all the
      // gates. No actions are passed, so a refresh calls nothing back in the game.
      ShowAdData(key);
    }
  }

  // One condition covers both keys, so pressing them in the same frame asks to quit once.
  if (const auto* input = services().get<eng::Input>();
      input && (input->key_went_down(eng::Key::Backspace) || input->key_went_down(eng::Key::Escape)))
    if (QorBridge* b = qorBridge.get()) b->OnQuitGame();

  // The timer also runs while the switch is off. ShowBannerAble resets it on switching on, so the
  // first re-request comes a whole period later.
  timer += dt;
  if (isRefresh && timer >= setBannerIntervalTime) {
    timer = 0;
    if (showBannerAble.second && bannerParam) {
      Note({.key = bannerParam->key, .source = AdRequestSource::banner});
      RequestAd(&*bannerParam, bannerParam->param, {});
    }
  }
}

void QorAdManager::ShowLog(std::string_view text) {
  if (!isLog) return;
  std::string line = "qor:::";
  line += text;
  log().info(line);
}

// Testing isLog here as well avoids building the text when nothing is logged.
void QorAdManager::ShowLog(int value) {
  if (isLog) ShowLog(std::to_string(value));
}

void QorAdManager::ShowLog(float value) {
  if (isLog) ShowLog(NumberText(value));
}

std::string QorAdManager::NumberText(float value) {
  // The view belongs to a temporary, so its text is copied into a string before that temporary
  // ends.
  return std::string(eng::NumberText(value).view());
}

}  // namespace crewgun
