// The Java bridge against a real JVM (one per test process, shared) running the desktop test
// activity from java/.
#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/device/system_language.h"
#include "engine/host/runtime.h"
#include "engine/java/java.h"
#include "engine/java/recording_java.h"
#include "engine/java/utf16.h"
#include "game/game_hooks.h"
#include "support/content_runtime.h"
#include "support/jvm.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// The step used for the worlds in these tests. The replay test also counts on it being equal to
// the headless host's default, since it passes no --dt.
constexpr double dt = 1.0 / 60.0;

// Counts lines, not occurrences: a line that contains the part twice adds one.
std::size_t count_containing(const std::vector<std::string>& lines, std::string_view part) {
  return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The class path is a macro fixed when the tests are built. The environment variable of the same
// name, set in a later test, is read by the spawned game and has no effect here.
JavaSetup jvm_setup() {
  JavaSetup setup;
  setup.class_path = CREWGUN_JAVA_CLASSES;
  return setup;
}

struct JavaTest : ::testing::Test {
  // The order of these members matters. They are destroyed from the last to the first, so java
  // goes before the log and the lines it still writes to when it reports handles left over at
  // shutdown.
  Log log{false};
  std::vector<std::string> lines;
  std::unique_ptr<Java> java;
  JavaObject activity;

  void SetUp() override {
    // A skip leaves SetUp at this point with java still null, which is why TearDown tests the
    // pointer.
    SKIP_WITHOUT_JVM();
    // The sink is added before the bridge is opened, so the reason for a failed start is among the
    // lines that the assertion below prints.
    log.add_sink([this](LogLevel, std::string_view t) { lines.emplace_back(t); });
    java = open_java(jvm_setup(), log);
    ASSERT_TRUE(java->present()) << "no JVM; log: " << (lines.empty() ? "" : lines.back());
    // Runs install first and then reads the current activity from the player class's static field.
    // The class handles are released as soon as they have been used, because the bridge counts
    // handles that are still held when it shuts down.
    JavaClass cls = java->find_class("com.crewgun.test.TestActivity");
    ASSERT_TRUE(java->call_static(cls, "install"));
    java->release(cls);
    JavaClass player = java->find_class(java_player_class);
    activity = java->static_field(player, java_current_activity);
    java->release(player);
    ASSERT_TRUE(activity);
  }
  void TearDown() override {
    if (java) java->release(activity);
  }

  // Asks the activity for its own record of the calls it received, as a JSON list in order of
  // arrival; this query is not part of the list. If the call fails the result is a JSON null,
  // which equals no expected list.
  json calls() {
    auto text = java->call_text(activity, "calls");
    return text ? json::parse(*text) : json();
  }
};

// ---------------------------------------------------------------- calls

TEST(JavaSignature, FollowsTheArguments) {
  // JNI finds a method by its name and its exact signature, so the argument types decide which
  // method is called: an int gives I, text gives Ljava/lang/String;. The flag selects the return
  // type, V or a String, and is as much a part of the match.
  struct Case {
    std::vector<JavaArg> args;
    bool text;
    const char* sig;
  } cases[] = {
      {{}, false, "()V"},
      {{3}, false, "(I)V"},
      {{std::string("a"), 1}, false, "(Ljava/lang/String;I)V"},
      {{std::string("a"), std::string(""), 3, 2}, false, "(Ljava/lang/String;Ljava/lang/String;II)V"},
      {{0, 5}, true, "(II)Ljava/lang/String;"},
  };
  for (const Case& c : cases) EXPECT_EQ(java_signature(c.args, c.text), c.sig);
}

TEST_F(JavaTest, CallsAMethodByNameWithTextAndIntArgumentsInOrder) {
  // Both ends of the int range are sent. The lowest is written as a subtraction because 2147483648
  // does not fit an int, so putting a minus before it would give a wider type.
  EXPECT_TRUE(java->call(activity, "initBanner", {std::string("广告-id 😀"), std::string(""), 3, -2147483647 - 1}));
  EXPECT_TRUE(java->call(activity, "showBanner", {2147483647}));
  EXPECT_TRUE(java->call(activity, "onQuitGame"));
  EXPECT_EQ(calls(), json::parse(R"([["initBanner","广告-id 😀","",3,-2147483648],
                                      ["showBanner",2147483647],
                                      ["onQuitGame"]])"));
}

TEST_F(JavaTest, TextCrossesBothWaysIntactOrReplacedWhenInvalid) {
  // The s suffix keeps the bytes after the embedded NUL; a plain literal would end the string
  // there and the case would test nothing.
  const std::string cases[] = {"plain", "关闭banner", "emoji 😀 and NUL \0 inside"s, ""};
  for (const std::string& s : cases) EXPECT_EQ(java->call_text(activity, "echo", {s}), s);
  // Bad UTF-8 must not reach the JVM as such: each bad sequence arrives as U+FFFD.
  EXPECT_EQ(java->call_text(activity, "echo", {std::string("a\xff" "b\xe4\xb8")}), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(java->call_text(activity, "getWaterFallSetting", {1, 5}), "openid-5");
}

TEST_F(JavaTest, MissingMethodOrJavaExceptionIsClearedAndLoggedAndTheNextCallWorks) {
  // Called twice on purpose: both calls must fail, yet the log may hold just one line about it, so
  // a call made in every frame cannot flood the log.
  EXPECT_FALSE(java->call(activity, "noSuchMethod", {1}));
  EXPECT_FALSE(java->call(activity, "noSuchMethod", {1}));
  EXPECT_EQ(count_containing(lines, "no method noSuchMethod(I)V on com.crewgun.test.TestActivity"), 1u)
      << "a missing method is logged once per target";
  // The right name with the wrong arguments is a different, missing method.
  EXPECT_FALSE(java->call(activity, "showBanner", {std::string("7")}));
  EXPECT_EQ(count_containing(lines, "no method showBanner(Ljava/lang/String;)V"), 1u);

  // JNI allows hardly any call while a Java exception is pending. The bridge has to clear it here,
  // or the showBanner call further down would not work.
  EXPECT_FALSE(java->call(activity, "fail", {std::string("boom")}));
  EXPECT_EQ(count_containing(lines, "java.lang.IllegalStateException: boom"), 1u);
  EXPECT_FALSE(java->call(activity, "getWaterFallSetting", {0, 2})) << "a String method called as void is missing";

  EXPECT_TRUE(java->call(activity, "showBanner", {7}));
  EXPECT_EQ(calls().back(), json::parse(R"(["showBanner",7])"));
}

TEST_F(JavaTest, MissingClassOrFieldGivesNullHandlesAndALogLine) {
  // A failed lookup yields a null handle and a log line, not an exception. The player class below
  // is found and must be released even though the field lookup on it fails.
  EXPECT_FALSE(java->find_class("com.crewgun.NoSuchClass"));
  EXPECT_EQ(count_containing(lines, "no class com.crewgun.NoSuchClass"), 1u);
  JavaClass player = java->find_class(java_player_class);
  ASSERT_TRUE(player);
  EXPECT_FALSE(java->static_field(player, "noSuchField"));
  EXPECT_EQ(count_containing(lines, "no public field com.crewgun.engine.Player.noSuchField"), 1u);
  java->release(player);
}

TEST_F(JavaTest, ReleasedHandleIsStaleAndEveryUseIsSkipped) {
  JavaClass player = java->find_class(java_player_class);
  JavaObject again = java->static_field(player, java_current_activity);
  java->release(player);
  java->release(again);
  EXPECT_FALSE(java->call(again, "showBanner", {1}));
  EXPECT_FALSE(java->static_field(player, java_current_activity));
  // One line for the call on the released object and one for the field lookup on the released
  // class.
  EXPECT_EQ(count_containing(lines, "stale"), 2u);
  // The slot is reused; the old handle stays stale and the new one works.
  JavaClass reused = java->find_class(java_player_class);
  // Even if the new handle occupies the same slot, its generation differs, so it must not compare
  // equal to the old one.
  EXPECT_NE(reused, player);
  EXPECT_FALSE(java->call(again, "showBanner", {1}));
  java->release(reused);
  EXPECT_TRUE(java->call(activity, "showBanner", {2}));
  // The two calls through the stale handle must not have reached Java at all, so the record holds
  // nothing but the call through the live one.
  EXPECT_EQ(calls(), json::parse(R"([["showBanner",2]])"));
}

// On a phone the engine's main thread is a native thread; classes must resolve there (through
// the loader kept at start, not JNI's system-loader lookup) and the thread must leave detached.
TEST_F(JavaTest, ANativeThreadOtherThanTheFirstFindsClassesAndCallsIn) {
  // The thread leaves its results in these locals and they are checked after join, when it can no
  // longer be writing to them.
  bool found = false, called = false;
  std::optional<std::string> echoed;
  // The thread looks up its own handles and releases them itself, so the whole round from finding
  // a class to giving it back happens away from the first thread.
  std::thread other([&] {
    JavaClass cls = java->find_class("com.crewgun.test.TestActivity");
    found = bool(cls);
    java->release(cls);
    JavaClass player = java->find_class(java_player_class);
    JavaObject current = java->static_field(player, java_current_activity);
    echoed = java->call_text(current, "echo", {"从另一个线程"s});
    called = java->call(current, "jump", {3});
    java->release(current);
    java->release(player);
  });
  other.join();
  EXPECT_TRUE(found);
  EXPECT_EQ(echoed, "从另一个线程");
  EXPECT_TRUE(called);
  EXPECT_EQ(java->call_text(activity, "echo", {"back on the first"s}), "back on the first");
  const json made = calls();
  EXPECT_NE(std::find(made.begin(), made.end(), json::parse(R"(["jump", 3])")), made.end()) << made;
  EXPECT_EQ(made.back(), json::parse(R"(["echo", "back on the first"])"));
  // Failed lookups and calls can be handled quietly by returning false, so the absence of any
  // bridge line in the log is checked as well.
  EXPECT_EQ(count_containing(lines, "java:"), 0u) << lines.back();
}

TEST(JavaShutdown, HandlesStillHeldAreReportedAsLeaks) {
  Log log{false};
  std::vector<std::string> lines;
  log.add_sink([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
  {
    // The recording backend stands in for the JVM, so this test needs no skip. The inner scope
    // destroys the bridge before the log is examined. The handle of a.B is dropped without a
    // release and a.C is given back, which leaves one.
    Java java(log, std::make_unique<RecordingJava>());
    java.find_class("a.B");
    JavaClass released = java.find_class("a.C");
    java.release(released);
  }
  EXPECT_EQ(count_containing(lines, "1 handle(s) still held at shutdown"), 1u);
}

// ---------------------------------------------------------------- messages

// Records the handlers and hooks it sees, in order.
struct Receiver : Component {
  // Borrowed from the test and used without a check, so it has to be set right after the component
  // is added, before a message or a step can reach it.
  std::vector<std::string>* seen = nullptr;
  void note(std::string text) { seen->push_back("note:" + text); }
  void ping() { seen->push_back("ping"); }
  void on_start() override { seen->push_back("start"); }
  void on_update() override { seen->push_back("update"); }
};

struct JavaMessagesTest : JavaTest {
  Registry registry{log};
  World world{log};
  std::vector<std::string> seen;

  void SetUp() override {
    JavaTest::SetUp();
    // The skip in the base class returns from its own SetUp only. Without this check the lines
    // below would go on and use a null java.
    if (IsSkipped()) return;
    // Messages name their handler as text, so the names have to be registered, and the registry
    // set as the world's dispatcher, before the first one is delivered.
    registry.component<Receiver>("Receiver").handler("note", &Receiver::note).handler("ping", &Receiver::ping);
    world.set_dispatcher(&registry);
    world.create_object("Receiver").add<Receiver>().seen = &seen;
    java->deliver_to(&world);
  }
  void TearDown() override {
    // The world belongs to the derived class and is destroyed before the bridge in the base class,
    // so the bridge must let go of it first.
    if (java) java->deliver_to(nullptr);
    JavaTest::TearDown();
  }
};

TEST_F(JavaMessagesTest, MessagesFromAnotherJavaThreadArriveInOrderInStepThree) {
  // Asks Java to send 200 messages from a thread of its own. They must wait in a queue: the list
  // is still empty after the call, and the single step below has to deliver them all in the order
  // they were sent.
  ASSERT_TRUE(java->call(activity, "sendFromThread", {std::string("Receiver"), std::string("note"), 200}));
  EXPECT_TRUE(seen.empty()) << "nothing is delivered outside the frame";
  world.step(dt);
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) expected.push_back("note:" + std::to_string(i));
  expected.push_back("start");  // step 4, after the messages of step 3
  expected.push_back("update");
  EXPECT_EQ(seen, expected);
}

TEST_F(JavaMessagesTest, NothingArrivesOnceTheEngineStopsListening) {
  // Java can still send after this and the call itself succeeds, but the messages are dropped, so
  // the step shows the component's own hooks and no note.
  java->deliver_to(nullptr);
  ASSERT_TRUE(java->call(activity, "sendFromThread", {std::string("Receiver"), std::string("note"), 3}));
  world.step(dt);
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "update"}));
}

TEST_F(JavaMessagesTest, TestActivityAnswersOnTheEngineClock) {
  // Returns a separate handle to an activity that runs on the world's clock. The fixture knows
  // nothing of it, so the test releases it at the end.
  JavaObject ticked = attach_java(*java, world, jvm_setup());
  ASSERT_TRUE(ticked);
  struct Sdk : Component {
    std::vector<std::string>* seen = nullptr;
    void close(std::string json) { seen->push_back("close " + json); }
    void show() { seen->push_back("show"); }
  };
  registry.component<Sdk>("Sdk").handler("onAdClose", &Sdk::close).handler("onAdShow", &Sdk::show);
  world.create_object("SDKManager").add<Sdk>().seen = &seen;
  // Lets the new objects start before the measurement, so start-up entries do not mix with the
  // ad's messages.
  world.step(dt);
  seen.clear();

  ASSERT_TRUE(java->call(ticked, "initInterstitialAd", {std::string("ins"), std::string(""), 9, -1}));
  ASSERT_TRUE(java->call(ticked, "showInterstitialAd", {9}));
  const double shown_at = world.time().unscaled_time;
  // Stays at -1 until the close arrives. The loop is limited to 90 frames, 1.5 s, so a close that
  // does not come fails the comparison and does not hang the test. The expected frame is 60; the
  // tiny amount subtracted there keeps a quotient just above 60 from being rounded up to 61.
  int close_frame = -1;
  for (int f = 1; f <= 90 && close_frame < 0; ++f) {
    // Cleared in each round so that whatever is found belongs to frame f.
    seen.clear();
    world.step(dt);
    if (f == 1) {
      EXPECT_EQ(seen.front(), "show");
    }
    for (auto& s : seen)
      if (s.starts_with("close")) close_frame = f;
  }
  // The show's onAdShow (no argument) comes with the next tick; the close is due 1000 ms after the
  // show, at the first frame whose clock reaches it.
  EXPECT_EQ(close_frame, int(std::ceil((1.0 - 1e-9) / dt)));
  // Sixty additions of 1/60 need not make exactly 1, hence the small tolerance.
  EXPECT_GE(world.time().unscaled_time - shown_at, 1.0 - 1e-6);
  java->release(ticked);
}

// ---------------------------------------------------------------- the headless host

TEST(HeadlessJava, TraceHasEveryCallOutAndEveryMessageInAndReplaysExactly) {
  SKIP_WITHOUT_JVM();
  test_support::TempDir dir;
  {
    // The inner block closes the script file, so its text is on disk before the game reads it.
    std::ofstream script(dir.path() / "script.json");
    script << R"({"steps": [{"at": 0.5, "message": {"object": "SDKManager", "handler": "onAdShow"}}]})";
  }
  std::string traces[2];
  // Both runs get their own store, because the second would otherwise start from what the first
  // had saved and its trace could differ.
  for (int run = 0; run < 2; ++run) {
    const auto trace = dir.path() / ("trace" + std::to_string(run) + ".jsonl");
    const auto e = test_support::spawn_game({"--headless", "--java", "--seconds", "2", "--prefs",
                                             (dir.path() / ("prefs" + std::to_string(run))).string(), "--script",
                                             (dir.path() / "script.json").string(), "--trace", trace.string()},
                                            dir.path());
    ASSERT_EQ(e.code, 0) << e.err;
    traces[run] = test_support::read_file(trace);
  }
  EXPECT_EQ(traces[0], traces[1]) << "a --java run replays exactly";
  std::istringstream lines(traces[0]);
  std::string line;
  int out = 0, in = 0;
  while (std::getline(lines, line)) {
    const json j = json::parse(line);
    if (j["kind"] != "java") continue;
    if (j["dir"] == "out") {
      ++out;
      EXPECT_TRUE(j["method"].is_string() && j["args"].is_array()) << line;
      // The host calls tick to drive the Java side's clock. Tracing it would bury the game's own
      // calls.
      EXPECT_NE(j["method"], "tick") << "the host's clock stays out of the trace";
    } else if (j["handler"] == "onAdShow") {
      ++in;
      // The trace gives the time at the end of the frame that begins at 0.5 s, about 0.5167.
      EXPECT_NEAR(j["time"].get<double>(), 0.5 + dt, 1e-9) << "delivered in the frame that starts at 0.5 s";
      // The script's message has no argument, and the trace must show that as null, not as empty
      // text.
      EXPECT_TRUE(j["arg"].is_null());
    }
  }
  EXPECT_GT(out, 0) << "the ad layer initialises its ads through Java at start";
  EXPECT_EQ(in, 1);
}

TEST(HeadlessJava, MissingJavaClassesIsAClearError) {
  test_support::TempDir dir;
  ::setenv("CREWGUN_JAVA_CLASSES", (dir.path() / "none").c_str(), 1);
  // The child inherits the variable set above. It is unset right after the run, before the checks,
  // so later tests do not see it.
  const auto e = test_support::spawn_game({"--headless", "--java", "--frames", "1"}, dir.path());
  ::unsetenv("CREWGUN_JAVA_CLASSES");
  // The code is 2 here, while the headless tests expect 1 from a run that started and then failed.
  EXPECT_EQ(e.code, 2);
  EXPECT_NE(e.err.find("--java: no compiled Java side"), std::string::npos) << e.err;
}

// The loader's own account (LD_DEBUG=files) of every library the game maps, linked or opened:
// libjvm only when the run asks for a Java side.
TEST(HeadlessJava, JvmLibraryIsMappedOnlyByARunWithJava) {
  SKIP_WITHOUT_JVM();
  test_support::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    bool maps_jvm;
  };
  const Case cases[] = {
      {{"--headless", "--frames", "1", "--prefs", (dir.path() / "a.db").string()}, false},
      {{"--headless", "--java", "--frames", "1", "--prefs", (dir.path() / "b.db").string()}, true},
  };
  ::setenv("LD_DEBUG", "files", 1);
  for (const Case& c : cases) {
    const auto e = test_support::spawn_game(c.args, dir.path());
    // The loader's account goes to standard error and is long, so a failure prints just its last
    // 4000 characters.
    EXPECT_EQ(e.code, 0) << test_support::joined(c.args) << "\n" << e.err.substr(e.err.size() > 4000 ? e.err.size() - 4000 : 0);
    // The loader writes a library's name followed by a number in brackets. Including the bracket
    // keeps other mentions of the library from counting.
    EXPECT_EQ(e.err.find("libjvm.so [") != std::string::npos, c.maps_jvm) << test_support::joined(c.args);
  }
  ::unsetenv("LD_DEBUG");
}

TEST(HeadlessJava, MissingJvmLibraryIsAClearError) {
  SKIP_WITHOUT_JVM();
  test_support::TempDir dir;
  // The jdk directory is not created, so nothing can exist at this path. The error has to name the
  // very path that was tried and say what to set.
  const std::string missing = (dir.path() / "jdk" / "libjvm.so").string();
  ::setenv("CREWGUN_JVM_LIBRARY", missing.c_str(), 1);
  const auto e = test_support::spawn_game({"--headless", "--java", "--frames", "1"}, dir.path());
  ::unsetenv("CREWGUN_JVM_LIBRARY");
  EXPECT_EQ(e.code, 2);
  EXPECT_NE(e.err.find("--java: no JVM library (" + missing), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("set JAVA_HOME"), std::string::npos) << e.err;
}

// ---------------------------------------------------------------- none backend, device

TEST(NoJava, EveryCallIsSkippedAndLoggedOnce) {
  Log log{false};
  std::vector<std::string> lines;
  log.add_sink([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
  // Built without a backend, the bridge still has to take calls: lookups give null, calls return
  // false and text comes back as no value.
  Java java(log);
  EXPECT_FALSE(java.present());
  EXPECT_FALSE(java.find_class(java_player_class));
  EXPECT_FALSE(java.call(JavaObject{}, "showBanner", {1}));
  EXPECT_EQ(java.call_text(JavaObject{}, "getWaterFallSetting", {0, 1}), std::nullopt);
  bool observed = false;
  java.on_call = [&](std::string_view, JavaArgs) { observed = true; };
  // This handle does not test null, so the call is refused for want of a Java side and not because
  // of the handle. The observer must stay silent too, since nothing was called.
  EXPECT_FALSE(java.call(JavaObject{1, 1}, "jump", {3}));
  EXPECT_FALSE(observed);
  // Five calls were made above and a single line in total is allowed for them.
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(count_containing(lines, "no Java side"), 1u);
}

TEST(Device, AndroidWhenAJavaSideIsPresent) {
  test_support::TempDir dir;
  for (bool with_java : {false, true}) {
    RuntimeOptions o = test_support::runtime_options(dir.path() / ("prefs" + std::to_string(with_java)));
    // The recording backend counts as a Java side, so both cases run without a JVM. What makes the
    // device Android is the presence of that side, not the system the test runs on.
    if (with_java) o.java.backend = [](Log&) { return std::make_unique<RecordingJava>(); };
    Runtime rt(o, crewgun::game_hooks());
    EXPECT_EQ(rt.device().is_android, with_java);
    EXPECT_EQ(rt.java().present(), with_java);
  }
}

TEST(Device, LanguageFromTheLocale) {
  // The language is the part before the underscore, dot or at sign, in either case, and the region
  // does not matter: zh_CN and zh_TW are both Chinese. C, POSIX and an empty locale count as
  // English, while a code that is not known gives "Unknown".
  const std::pair<const char*, const char*> cases[] = {
      {"zh_CN.UTF-8", "Chinese"}, {"zh_TW", "Chinese"},   {"en_US.UTF-8", "English"}, {"en", "English"},
      {"C", "English"},           {"POSIX", "English"},   {"C.UTF-8", "English"},     {"", "English"},
      {"de_DE@euro", "German"},   {"FR_fr", "French"},    {"ja_JP.eucJP", "Japanese"}, {"xx_YY", "Unknown"},
  };
  for (auto [locale, name] : cases) EXPECT_EQ(language_from_locale(locale), name) << locale;
}

TEST(Utf16, RoundTripsAndReplacesBadSequences) {
  const std::string good[] = {"", "abc", "关闭banner", "😀x", std::string("\0", 1)};
  for (const auto& s : good) EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(s)), s);
  // Each bad sequence becomes a single replacement character however many bytes it has, the
  // four-byte one included.
  const std::pair<std::string, std::string> bad[] = {
      {"\xff", "\uFFFD"},                  // not a lead byte
      {"\xe4\xb8", "\uFFFD"},              // truncated
      {"\xc0\xaf", "\uFFFD"},              // overlong '/'
      {"\xed\xa0\x80", "\uFFFD"},          // an encoded surrogate
      {"\xf4\x90\x80\x80", "\uFFFD"},      // above U+10FFFF
  };
  for (const auto& [in, out] : bad) EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(in)), out);
  // The opposite direction: Java text may hold half of a surrogate pair, which has no valid UTF-8
  // form and so must be replaced as well.
  EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\uFFFD") << "a lone surrogate from Java";
}

}  // namespace
}  // namespace eng
