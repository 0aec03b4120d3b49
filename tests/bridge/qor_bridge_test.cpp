// QorBridge: decoding the Java side's messages into events, its two flags, and the outgoing calls
// as the desktop test activity records them in a real JVM.
#include "bridge/qor_bridge.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/java/java.h"
#include "engine/java/recording_java.h"
#include "support/jvm.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace crewgun {
namespace {

using nlohmann::json;
using Events = std::vector<std::string>;
// Sixty steps of this length make one second, which the frame count in the last test depends on.
constexpr double dt = 1.0 / 60.0;

// Builds the JSON text the Java side sends. The placement number travels as a text, like the type
// code, because the bridge does not accept JSON numbers there.
std::string record(const std::string& type, const std::string& param = "7") {
  return json{{"type", type}, {"param", param}, {"msg", "m"}}.dump();
}

// A world with a bridge: the Java side is `backend` (none: not on Android). Every event the
// bridge raises is written to `events` as "Event:argument".
struct BridgeWorld {
  // Members are destroyed from the bottom up, so the order counts: the log, the registry, the Java
  // side and the device stand above the world that holds pointers to them.
  eng::Log log{false};
  std::vector<std::string> lines;
  eng::Registry registry{log};
  std::unique_ptr<eng::Java> java;  // outlives the world, whose teardown releases handles
  eng::Device device;
  eng::World world{log};
  QorBridge* bridge = nullptr;
  Events events;

  explicit BridgeWorld(std::unique_ptr<eng::JavaBackend> backend = nullptr, std::string language = "English") {
    log.add_sink([this](eng::LogLevel, std::string_view t) { lines.emplace_back(t); });
    java = std::make_unique<eng::Java>(log, std::move(backend));
    // Android is taken to be present exactly when there is a Java side, so passing no backend
    // tests the desktop path.
    device.is_android = java->present();
    device.language = std::move(language);
    // The handlers are called by name, so the bridge's type must be registered and the registry
    // set as dispatcher before a message can arrive.
    QorBridge::reflect(registry);
    world.set_dispatcher(&registry);
    // The services go in before the bridge is created, because it looks up the Java activity
    // during its creation.
    world.services().set<eng::Java>(java.get());
    world.services().set<eng::Device>(&device);
    world.services().set<eng::Log>(&log);
    // The object gets another name on purpose: the bridge renames it to SDKManager, and send
    // relies on that name.
    bridge = &world.create_object("QorAdBridge").add<QorBridge>();
    subscribe(*bridge);
  }
  // Cuts the Java side off from the world first. The world is destroyed before the Java object, so
  // a message arriving in between would otherwise go to a dead world.
  ~BridgeWorld() { java->deliver_to(nullptr); }

  void subscribe(QorBridge& b) {
    // Makes a handler that writes its event's name before the argument. The name is copied into
    // the handler, while this is kept as a pointer, so the struct must stay at its address as long
    // as the bridge can raise events.
    auto to = [this](std::string name) { return [this, name](std::string arg) { events.push_back(name + ":" + arg); }; };
    b.RewardCompleteCallBack.subscribe(to("RewardCompleteCallBack"));
    b.RewardFailCallBack.subscribe(to("RewardFailCallBack"));
    b.IsRewardAdAvaliable.subscribe(to("IsRewardAdAvaliable"));
    b.NativeBannerCloseCallBack.subscribe(to("NativeBannerCloseCallBack"));
    b.NativeInterstitialCloseCallBack.subscribe(to("NativeInterstitialCloseCallBack"));
    b.NativePatchCloseCallBack.subscribe(to("NativePatchCloseCallBack"));
    b.InterstitialCloseCallBack.subscribe(to("InterstitialCloseCallBack"));
    b.ShowToast.subscribe(to("ShowToast"));
  }
  /// As the Java side sends it: by handler name to the object "SDKManager".
  void send(const std::string& handler, const std::string& arg) {
    // The message waits in the queue until the step below delivers it, so events can be checked as
    // soon as send returns.
    world.queue_external("SDKManager", handler, arg);
    world.step(dt);
  }
  std::size_t lines_with(std::string_view part) const {
    return std::size_t(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
  }
};

// ---------------------------------------------------------------- decoding

TEST(QorBridgeDecoding, EachHandlerAndTypeCodeRaisesItsEventWithTheParam) {
  const std::string toast = "ShowToast:Advertisement request failed";
  struct Case {
    const char* handler;
    const char* type;
    bool reward_requested;
    Events raised;
  } cases[] = {
      {"onAdReady", "40", false, {"IsRewardAdAvaliable:7"}},
      {"onAdReady", "140", false, {}},  // only "40" reports readiness
      {"onAdReady", "30", false, {}},
      {"onAdClose", "30", false, {"InterstitialCloseCallBack:7"}},
      {"onAdClose", "40", true, {}},
      {"onAdClose", "60", false, {"NativeBannerCloseCallBack:7"}},
      {"onAdClose", "61", false, {"NativeInterstitialCloseCallBack:7"}},
      {"onAdClose", "80", false, {"NativePatchCloseCallBack:7"}},
      {"onAdClose", "120", false, {"NativeInterstitialCloseCallBack:7"}},
      {"onAdClose", "140", true, {}},
      {"onAdFailed", "30", false, {"InterstitialCloseCallBack:7"}},
      {"onAdFailed", "40", true, {toast, "RewardFailCallBack:7"}},
      {"onAdFailed", "60", false, {"NativeBannerCloseCallBack:7"}},
      {"onAdFailed", "61", false, {"NativeInterstitialCloseCallBack:7"}},
      {"onAdFailed", "80", false, {"NativePatchCloseCallBack:7"}},
      {"onAdFailed", "120", false, {"NativeInterstitialCloseCallBack:7"}},
      {"onAdFailed", "140", true, {toast, "RewardFailCallBack:7"}},
      {"onAdComplete", "40", false, {"RewardCompleteCallBack:7"}},
      {"onAdComplete", "140", false, {"RewardCompleteCallBack:7"}},
      {"onAdComplete", "30", false, {}},
      {"onAdComplete", "60", false, {}},
      {"onAdClose", "99", false, {}},  // unknown codes are ignored by every handler
      {"onAdFailed", "99", true, {}},
      {"onAdComplete", "040", false, {}},  // codes compare as text
      {"onAdClose", "", false, {}},
  };
  for (const Case& c : cases) {
    // A new world per case, because the completion and request flags would otherwise carry over
    // and change what the next case raises.
    BridgeWorld w;
    // Without a Java side this makes no call, but it still marks the request as pending, which is
    // what the failure rows need.
    if (c.reward_requested) w.bridge->ShowRewardVideo(7);
    w.send(c.handler, record(c.type));
    EXPECT_EQ(w.events, c.raised) << c.handler << " " << c.type;
  }
}

TEST(QorBridgeDecoding, BadRecordsAreLoggedAndRaiseNothing) {
  // The samples cover empty text, text that is not JSON, JSON that is no object, a record cut
  // short, a byte that is not valid UTF-8, and null.
  const std::string bad[] = {"", "not json", "[1,2]", "\"40\"", "{\"type\":\"30\"", "{\"type\":\"3\xff\"}", "null"};
  for (const std::string& text : bad) {
    BridgeWorld w;
    // Each of the four handlers gets the text once and must write one line of its own, hence the
    // four lines expected below.
    for (const char* handler : {"onAdReady", "onAdClose", "onAdFailed", "onAdComplete"}) w.send(handler, text);
    EXPECT_TRUE(w.events.empty()) << text;
    EXPECT_EQ(w.lines_with("; ignored"), 4u) << text;
  }
}

// A faulty member does not reject the whole record. It is left empty and logged, and the handler
// goes on: an empty param is still passed along, while an empty type matches no code and so raises
// nothing.
TEST(QorBridgeDecoding, MissingOrNonTextMembersAreLeftEmptyAndLogged) {
  BridgeWorld w;
  w.send("onAdClose", R"({"type":"30"})");                 // no param: raised with ""
  w.send("onAdClose", R"({"type":30,"param":"7"})");       // a number is not a text: no type
  w.send("onAdClose", R"({"param":"7","extra":[1,{}]})");  // no type: matches nothing
  w.send("onAdClose", R"({"type":"61","param":"8"})");     // no msg: not needed, not logged
  EXPECT_EQ(w.events, (Events{"InterstitialCloseCallBack:", "NativeInterstitialCloseCallBack:8"}));
  EXPECT_EQ(w.lines_with("\"param\" missing"), 1u);
  EXPECT_EQ(w.lines_with("\"type\" is not a text"), 1u);
  EXPECT_EQ(w.lines_with("\"type\" missing"), 1u);
  // Three lines for four records: none of the records has a msg, and a fourth line would mean that
  // its absence was logged.
  EXPECT_EQ(w.lines.size(), 3u);
}

TEST(QorBridgeDecoding, DecodeFillsTheTextMembersOfTheSameNames) {
  // Members are matched by name, so their order is free, and the unknown number "other" is ignored
  // without being listed as left empty.
  auto decoded = DecodeCallBackInfo(R"({"msg":"广告","param":"12","type":"40","other":1})");
  ASSERT_TRUE(decoded);
  const CallBackInfo* info = &decoded->info;
  EXPECT_EQ(info->type, "40");
  EXPECT_EQ(info->param, "12");
  EXPECT_EQ(info->msg, "广告");
  EXPECT_TRUE(decoded->left_empty.empty());
  // A record of exactly the limit is read; one byte more is refused before parsing.
  const std::string head = R"({"type":"40","param":"12","msg":")", tail = R"("})";
  // The filler makes up what head and tail leave of the limit, so the complete record, and not
  // just its msg, is exactly max_callback_record bytes long.
  const std::string longest = head + std::string(max_callback_record - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(longest.size(), max_callback_record);
  decoded = DecodeCallBackInfo(longest);
  ASSERT_TRUE(decoded) << decoded.error();
  info = &decoded->info;
  EXPECT_EQ(info->msg.size(), max_callback_record - head.size() - tail.size());
  // A trailing space is valid JSON, so the length is the one reason to refuse this text. That
  // proves the limit counts the raw bytes.
  const auto over = DecodeCallBackInfo(longest + " ");
  const std::string& error = over.error();
  EXPECT_FALSE(over) << "one byte over the limit";
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  // 60000 bytes of nested arrays must come back as an ordinary refusal and not bring down the
  // decoder.
  EXPECT_FALSE(DecodeCallBackInfo(std::string(30000, '[') + std::string(30000, ']'))) << "deep, not an object";
}

// ---------------------------------------------------------------- the two flags

TEST(QorBridgeFlags, CloseOfSixtyRightAfterACompletionIsSwallowedOnce) {
  BridgeWorld w;
  w.send("onAdComplete", record("40", "3"));
  EXPECT_TRUE(w.bridge->isComplete);
  w.send("onAdFailed", record("60", "5"));  // a failure of "60" ignores and keeps the flag
  EXPECT_TRUE(w.bridge->isComplete);
  w.send("onAdClose", record("60", "5"));
  EXPECT_FALSE(w.bridge->isComplete);
  w.send("onAdClose", record("60", "6"));
  EXPECT_EQ(w.events, (Events{"RewardCompleteCallBack:3", "NativeBannerCloseCallBack:5", "NativeBannerCloseCallBack:6"}));
}

// Follows isRequestReward through its life: ShowRewardVideo sets it, a failure or a completion
// clears it, and a close leaves it. A failure is reported just while it is set, so one request
// gives at most one toast and one failure event.
TEST(QorBridgeFlags, RewardFailureRaisesOnlyForAPendingNonWaterfallRequest) {
  BridgeWorld w;
  w.send("onAdFailed", record("40"));
  EXPECT_TRUE(w.events.empty()) << "no request came before";

  w.bridge->ShowRewardVideo(7);
  EXPECT_TRUE(w.bridge->isRequestReward);
  w.send("onAdClose", record("40"));  // a close without completion keeps the request pending
  EXPECT_TRUE(w.bridge->isRequestReward);
  w.send("onAdFailed", record("40"));
  // The first failure has already ended the request, so this one and the 140 after it add nothing
  // to the events.
  w.send("onAdFailed", record("40"));
  w.send("onAdFailed", record("140"));
  EXPECT_EQ(w.events, (Events{"ShowToast:Advertisement request failed", "RewardFailCallBack:7"}));
  EXPECT_FALSE(w.bridge->isRequestReward);

  w.events.clear();
  // A waterfall reward does not mark a request as pending, so its failure stays silent. Its
  // completion is still reported, since completions do not depend on the flag.
  w.bridge->ShowFallsRewardVideo(9);
  EXPECT_FALSE(w.bridge->isRequestReward);
  w.send("onAdFailed", record("140", "9"));
  w.send("onAdComplete", record("140", "9"));
  EXPECT_EQ(w.events, (Events{"RewardCompleteCallBack:9"}));

  w.events.clear();
  // With the request ended by a completion, a late failure for the same ad cannot report a loss
  // after the reward was given.
  w.bridge->ShowRewardVideo(7);
  w.send("onAdComplete", record("40"));
  EXPECT_FALSE(w.bridge->isRequestReward) << "a completion ends the request";
  w.send("onAdFailed", record("40"));
  EXPECT_EQ(w.events, (Events{"RewardCompleteCallBack:7"}));
}

TEST(QorBridgeFlags, FailureToastFollowsTheSystemLanguage) {
  // English is the single language with its own text. Any other listed here, and an empty language
  // name, falls back to the Chinese one.
  const std::pair<const char*, const char*> cases[] = {
      {"English", "Advertisement request failed"}, {"Chinese", "广告加载失败"}, {"German", "广告加载失败"}, {"", "广告加载失败"}};
  for (auto [language, text] : cases) {
    BridgeWorld w(nullptr, language);
    w.bridge->ShowRewardVideo(1);
    w.send("onAdFailed", record("40", "1"));
    EXPECT_EQ(w.events, (Events{std::string("ShowToast:") + text, "RewardFailCallBack:1"})) << language;
  }
}

// ---------------------------------------------------------------- events

TEST(QorBridgeEvents, HandlersRunInSubscriptionOrderAndCanUnsubscribe) {
  QorEvent<RewardCompleteCallBackDelegate> e;
  Events seen;
  e.raise("nobody listens");
  auto a = e.subscribe([&](std::string p) { seen.push_back("a" + p); });
  // Declared before the subscription so that the handler can refer to it. It receives its value
  // when subscribe returns, which is before the first raise that reaches the handler.
  QorEvent<RewardCompleteCallBackDelegate>::Token b = 0;
  b = e.subscribe([&](std::string p) {
    seen.push_back("b" + p);
    e.unsubscribe(b);  // from inside its own call
    e.subscribe([&](std::string q) { seen.push_back("d" + q); });
  });
  e.subscribe([&](std::string p) { seen.push_back("c" + p); });
  e.raise("1");
  e.unsubscribe(a);
  e.raise("2");
  EXPECT_EQ(seen, (Events{"a1", "b1", "c1", "c2", "d2"}));
  // a and b are gone, c and d remain; the handler removed during its own call must not still be
  // counted.
  EXPECT_EQ(e.size(), 2u);
}

// A failure raises the toast first and the failure event second. With nobody subscribed to the
// toast, the second must still arrive.
TEST(QorBridgeEvents, MissingToastHandlerDoesNotStopTheFailureEvent) {
  BridgeWorld w;
  QorBridge& b = w.world.create_object("second").add<QorBridge>();  // a copy would destroy itself; this one is fresh
  Events failed;
  b.RewardFailCallBack.subscribe([&](std::string p) { failed.push_back(p); });
  b.ShowRewardVideo(4);
  // Sent to the object directly, since both bridges give their object the name SDKManager and a
  // message by name could reach the other one.
  w.world.send_message(b.object(), "onAdFailed", eng::MessageArg(record("40", "4")));
  EXPECT_EQ(failed, (Events{"4"}));
}

// ---------------------------------------------------------------- lifecycle, off Android

TEST(QorBridgeLifecycle, CreationNamesTheObjectReadsTheActivityAndSurvivesLoads) {
  auto rec = std::make_unique<eng::RecordingJava>();
  BridgeWorld w(std::move(rec));
  EXPECT_EQ(w.bridge->object().name, "SDKManager");
  EXPECT_TRUE(w.bridge->isLoad);
  EXPECT_TRUE(w.bridge->ac);
  EXPECT_TRUE(w.bridge->ao);
  EXPECT_TRUE(w.bridge->object().persistent());
}

TEST(QorBridgeLifecycle, CopyOfALiveBridgeDestroysItselfAndCallsNothing) {
  auto rec = std::make_unique<eng::RecordingJava>();
  // The backend is moved into the world below, so a plain pointer to its call list is kept to read
  // the calls afterwards. It is valid as long as the world's Java side exists.
  auto* calls = &rec->calls;
  BridgeWorld w(std::move(rec));
  const std::size_t handles = w.java->live_handles();
  // The bracket delays the component's start-up so that isLoad is already set when it runs.
  // Outside it the component would start as a fresh bridge, as the second bridge does in the toast
  // test.
  w.world.begin_build();
  eng::GameObject& copy = w.world.create_object("copy");
  QorBridge& b = copy.add<QorBridge>();
  b.isLoad = true;  // as copied from the live one
  w.world.end_build({&copy});
  // The step lets the copy's destruction complete before the lookups below.
  w.world.step(dt);
  EXPECT_EQ(w.world.find_path("copy"), nullptr);
  EXPECT_EQ(w.world.find_by_type<QorBridge>(), w.bridge);
  EXPECT_EQ(w.java->live_handles(), handles) << "the copy took no Java handle";
  EXPECT_TRUE(calls->empty());
}

// The bridge has no Java handle here, so calls come to nothing and the waterfall setting returns
// empty texts. Bookkeeping still happens: the reward request is marked, and the one line in the
// log comes from closing the waterfall banner.
TEST(QorBridgeLifecycle, OffAndroidEveryCallIsSkippedButTheRewardFlagIsSet) {
  BridgeWorld w;
  EXPECT_FALSE(w.bridge->ao);
  w.bridge->InitRewardVideo("id", "open", 1, 2);
  w.bridge->ShowRewardVideo(1);
  w.bridge->CloseFallsBanner(1);
  w.bridge->MoreGame();
  EXPECT_TRUE(w.bridge->isRequestReward);
  const QorBridge::param p = w.bridge->getWaterFallSetting(5);
  EXPECT_EQ(p.adid, "");
  EXPECT_EQ(p.openid, "");
  EXPECT_EQ(w.lines, (std::vector<std::string>{"关闭banner"}));
}

// ---------------------------------------------------------------- the wire, in a real JVM

// The bridge over the JVM, with the test activity current and ticked by the world's clock.
struct JvmBridge : BridgeWorld {
  eng::JavaObject activity;

  JvmBridge() : BridgeWorld(nullptr) {
    eng::JavaSetup setup;
    setup.class_path = CREWGUN_JAVA_CLASSES;
    // Replaces the Java object made by the base, so the service pointer and the Android flag set
    // from the old one have to be renewed right after it.
    java = eng::open_java(setup, log);
    device.is_android = java->present();
    world.services().set<eng::Java>(java.get());
    // Has to come before the bridge is made, because the bridge fetches the current activity
    // during its creation.
    activity = eng::attach_java(*java, world, setup);
    // The bridge made above had no Java side: make the real one, from the content's template.
    world.destroy(bridge->object());
    world.step(dt);
    eng::Content content(CREWGUN_CONTENT_DIR, registry, log);
    eng::GameObject* o = content.instantiate("QorAdBridge", world);
    // Stays null when the template cannot be made; the tests check for that before using it.
    bridge = o ? o->get<QorBridge>() : nullptr;
    if (bridge) subscribe(*bridge);
  }
  // The order matters. The bridge goes first, with a step to complete its destruction, so its
  // handles are released while the JVM is there. Then the activity's handle is released, and the
  // base destructor disconnects the Java side last.
  ~JvmBridge() {
    if (bridge) world.destroy(bridge->object());
    world.step(dt);
    java->release(activity);
  }
  // The test activity returns its record of calls as JSON text. If the call gives no text, the
  // result is a JSON null, which does not equal the expected list.
  json calls() {
    auto text = java->call_text(activity, "calls");
    return text ? json::parse(*text) : json();
  }
};

// Checks the calls from both ends: the hook lists the names as they leave C++, and the activity
// lists names with arguments as Java received them. Both must agree with the same list, in the
// same order.
TEST(QorBridgeWire, EveryOperationCallsItsJavaMethodWithItsArguments) {
  SKIP_WITHOUT_JVM();
  JvmBridge w;
  ASSERT_TRUE(w.java->present());
  ASSERT_NE(w.bridge, nullptr);
  ASSERT_TRUE(w.bridge->ao);
  std::vector<std::string> out;  // the names as observed on the C++ side, in order
  w.java->on_call = [&](std::string_view m, eng::JavaArgs) { out.emplace_back(m); };
  QorBridge& b = *w.bridge;
  // Contains non-ASCII characters, so a faulty text conversion on the way to Java would show in
  // the arguments.
  const std::string A = "ad-广告";
  b.InitBanner(A, "o1", 1, 2);
  b.ShowBanner(1);
  b.CloseBanner(1);
  b.InitInterstitialAd(A, "o2", 2, 3);
  b.ShowInterstitialAd(2);
  b.InitRewardVideo(A, "o3", 3, 4);
  b.ShowRewardVideo(3);
  b.InitNativeBanner(A, "o4", 4, 5);
  b.ShowNativeBanner(4);
  b.CloseNativeBanner(4);
  b.InitNativeInterstitialAd(A, "o5", 5, 6);
  b.ShowNativeInterstitialAd(5);
  b.CloseNativeInterstitialAd(5);
  b.InitNativePatch(A, "o6", 6, 7);
  b.ShowNativePatch(6);
  b.CloseNativePatch(6);
  b.InitSpecAd(A, "o7", 7, 8);
  b.ShowSpecAd(7);
  b.InitFullVideo(A, "o8", 8, 9);
  b.ShowFullVideo(8);
  // The waterfall initialisations take no open id. The bridge fills that place itself, with an
  // empty text for four of them and 16659 for the patch.
  b.InitFallsBanner(A, 3, 2);
  b.InitFallsInterstitial(A, 3, 2);
  b.InitFallsFloatIconAd(A, 3, 2);
  b.InitFallsRewardVideo(A, 3, 2);
  b.InitFallsPatch(A, 3, 2);
  b.ShowFallsBanner(11);
  b.CloseFallsBanner(11);
  b.ShowFallsInterstitial(12);
  b.ShowFallsRewardVideo(13);
  b.ShowFallsIcon(14);
  b.CloseFallsIcon(14);
  b.ShowFallsPatch(15);
  b.CloseFallsPatch(15);
  b.OnQuitGame();
  // Takes no argument here, but arrives in Java as the call jump with the number 3.
  b.MoreGame();
  // One request makes two Java calls: the first argument 0 asks for the ad id and 1 for the open
  // id, with the number 5 following in both.
  const QorBridge::param p = b.getWaterFallSetting(5);
  EXPECT_EQ(p.adid, "adid-5");
  EXPECT_EQ(p.openid, "openid-5");

  const json expected = json::parse(R"([
    ["initBanner","ad-广告","o1",1,2], ["showBanner",1], ["closeBanner",1],
    ["initInterstitialAd","ad-广告","o2",2,3], ["showInterstitialAd",2],
    ["initRewardVideo","ad-广告","o3",3,4], ["showRewardVideo",3],
    ["initNativeBanner","ad-广告","o4",4,5], ["showNativeBanner",4], ["closeNativeBanner",4],
    ["initNativeInterstitialAd","ad-广告","o5",5,6], ["showNativeInterstitialAd",5], ["closeNativeInterstitialAd",5],
    ["initNativePatch","ad-广告","o6",6,7], ["showNativePatch",6], ["closeNativePatch",6],
    ["initSpecAd","ad-广告","o7",7,8], ["showSpecAd",7],
    ["initFullVideo","ad-广告","o8",8,9], ["showFullVideo",8],
    ["initWaterFallBannerAd","ad-广告","",3,2], ["initWaterFallInterstitialAd","ad-广告","",3,2],
    ["initWaterFallFloatIconAd","ad-广告","",3,2], ["initWaterFallRewardAd","ad-广告","",3,2],
    ["initWaterFallPatchAd","ad-广告","16659",3,2],
    ["showWaterFallBannerAd",11], ["closeWaterFallBannerAd",11], ["showWaterFallInterstitialAd",12],
    ["showWaterFallRewardAd",13], ["showWaterFallFloatIconAd",14], ["closeWaterFallFloatIconAd",14],
    ["showWaterFallPatchAd",15], ["closeWaterFallPatchAd",15],
    ["onQuitGame"], ["jump",3],
    ["getWaterFallSetting",0,5], ["getWaterFallSetting",1,5]
  ])");
  // Removed before the activity is asked for its record, because that question is itself a Java
  // call and would be added to the list of names.
  w.java->on_call = {};
  EXPECT_EQ(w.calls(), expected);
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], expected[i][0]) << i;
  // A method name or signature that Java does not have would be logged, so this catches a mismatch
  // even where the call itself is quietly skipped.
  EXPECT_EQ(w.lines_with("no method"), 0u);
  EXPECT_EQ(w.lines_with("关闭banner"), 1u);
}

// The activity's timers run on the world's clock, not on real time, so the result depends on the
// number of steps and not on the speed of the machine.
TEST(QorBridgeWire, RewardedVideoRoundTripFollowsTheEngineClock) {
  SKIP_WITHOUT_JVM();
  JvmBridge w;
  ASSERT_NE(w.bridge, nullptr);
  w.bridge->InitRewardVideo("reward", "", 102, -1);
  w.world.step(dt);
  EXPECT_EQ(w.events, (Events{"IsRewardAdAvaliable:102"})) << "ready after its initialisation";

  w.events.clear();
  w.bridge->ShowRewardVideo(102);
  int frames = 0;
  // The limit of 120 frames is two seconds of world time, twice what is needed, so a completion
  // that does not come ends the loop with a failed check instead of hanging.
  while (w.events.empty() && frames < 120) {
    w.world.step(dt);
    ++frames;
  }
  // 60 steps of one sixtieth of a second add up to the one second the test activity waits.
  EXPECT_EQ(frames, 60) << "completes 1 s after the show";
  EXPECT_EQ(w.events, (Events{"RewardCompleteCallBack:102"}));
  EXPECT_FALSE(w.bridge->isRequestReward);
  // Nothing has closed a banner since, so the completion flag is still set; the completion has
  // ended just the request.
  EXPECT_TRUE(w.bridge->isComplete);

  // An ad that was never initialised fails; the pending request shows the toast once.
  w.events.clear();
  // The number 999 was not given to an initialisation, so the failure arrives with the next step,
  // without the one-second wait of a real show.
  w.bridge->ShowRewardVideo(999);
  w.world.step(dt);
  EXPECT_EQ(w.events, (Events{"ShowToast:Advertisement request failed", "RewardFailCallBack:999"}));
}

}  // namespace
}  // namespace crewgun
