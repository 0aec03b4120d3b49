#include "engine/content/registry.h"

#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

using test::LogCapture;

struct Inbox : Component {
  std::vector<std::string> got;
  void ping() { got.push_back("ping"); }
  void say(std::string t) { got.push_back("say:" + t); }
  void add(int n) { got.push_back("add:" + std::to_string(n)); }
};

struct Echo : Component {  // a second registered type on the same object, sharing one name
  int pings = 0;
  void ping() { ++pings; }
};

struct Unregistered : Component {
  int pings = 0;
  void ping() { ++pings; }
};

struct RegistryTest : ::testing::Test {
  Log log{false};
  LogCapture logged{log};
  Registry reg{log};
  World world{log};
  GameObject& obj = world.create_object("Obj");
  Inbox& inbox = obj.add<Inbox>();

  void SetUp() override {
    reg.component<Inbox>("Inbox").handler("ping", &Inbox::ping).handler("say", &Inbox::say).handler("add", &Inbox::add);
    reg.component<Echo>("Echo").handler("ping", &Echo::ping);
    world.set_dispatcher(&reg);
  }
};

TEST_F(RegistryTest, HandlersRunWithTheirArgument) {
  EXPECT_TRUE(world.send_message(obj, "ping"));
  EXPECT_TRUE(world.send_message(obj, "say", std::string("hi")));
  EXPECT_TRUE(world.send_message(obj, "add", 7));
  EXPECT_EQ(inbox.got, (std::vector<std::string>{"ping", "say:hi", "add:7"}));
  EXPECT_EQ(logged.count(), 0u);
}

TEST_F(RegistryTest, ArgumentsConvertToTheHandlersKind) {
  world.send_message(obj, "add", std::string("12"));
  world.send_message(obj, "add", std::string("-3"));
  world.send_message(obj, "say", 5);
  world.send_message(obj, "say");
  world.send_message(obj, "add");
  world.send_message(obj, "ping", std::string("ignored"));
  EXPECT_EQ(inbox.got, (std::vector<std::string>{"add:12", "add:-3", "say:5", "say:", "add:0", "ping"}));
}

TEST_F(RegistryTest, NonNumberToAnIntHandlerIsLoggedAndNotRun) {
  for (const char* bad : {"abc", "12abc", "", " 12", "99999999999"}) {
    SCOPED_TRACE(bad);
    world.send_message(obj, "add", std::string(bad));
    EXPECT_TRUE(inbox.got.empty());
    EXPECT_TRUE(logged.has(LogLevel::warn, {"add", "Inbox", std::string("\"") + bad + "\""}));
  }
}

TEST_F(RegistryTest, UnregisteredNameIsLoggedAndDoesNothing) {
  auto& unregistered = obj.add<Unregistered>();
  EXPECT_FALSE(world.send_message(obj, "nope", 1));
  EXPECT_TRUE(inbox.got.empty());
  EXPECT_TRUE(logged.has(LogLevel::warn, {"nope", "Obj"}));
  // A handler name is reachable only on the types that registered it.
  world.send_message(obj, "ping");
  EXPECT_EQ(unregistered.pings, 0);
}

TEST_F(RegistryTest, EveryComponentThatRegisteredTheNameRuns) {
  auto& echo = obj.add<Echo>();
  EXPECT_TRUE(world.send_message(obj, "ping"));
  EXPECT_EQ(inbox.got, (std::vector<std::string>{"ping"}));
  EXPECT_EQ(echo.pings, 1);
  GameObject& other = world.create_object("Other");
  auto& lone = other.add<Echo>();
  EXPECT_FALSE(world.send_message(other, "say", std::string("x")));
  EXPECT_TRUE(logged.has(LogLevel::warn, {"say", "Other"}));
  EXPECT_EQ(lone.pings, 0);
}

}  // namespace
}  // namespace eng
