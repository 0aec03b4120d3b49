/*
 * Checks how a Registry delivers named messages to components and how it reads and writes their
 * fields as JSON. The fixture registers handlers for two component types and installs the registry
 * as the world's dispatcher, so a message sent through the world ends up in a handler. Handlers
 * leave a trace in their component, and the captured log shows what was refused. The field test
 * calls the registry directly instead of going through the world.
 */
#include "engine/content/registry.h"

#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace eng {
namespace {

using test_support::LogCapture;

// Each handler appends its own name and the argument it received, so one vector shows which
// handlers ran, in what order and with what converted value: add(7) leaves "add:7".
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

// Has a ping method like the others but is never given to the registry, so its count shows whether
// a method can be reached without registration.
struct Unregistered : Component {
  int pings = 0;
  void ping() { ++pings; }
};

// Members are built in declaration order and destroyed in reverse. The log must therefore come
// first, and the registry must precede the world, which is later handed a pointer to it. The Inbox
// is added before SetUp registers its type, so handlers must also reach components that already
// exist.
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
  // Text becomes a number for add, and 5 becomes text for say. A missing argument turns into an
  // empty text or 0, and ping drops the argument it is given.
  EXPECT_EQ(inbox.got, (std::vector<std::string>{"add:12", "add:-3", "say:5", "say:", "add:0", "ping"}));
}

TEST_F(RegistryTest, NonNumberToAnIntHandlerIsLoggedAndNotRun) {
  // The whole text must be a number that fits an int: trailing letters and a leading space are
  // refused, and 99999999999 is too large.
  for (const char* bad : {"abc", "12abc", "", " 12", "99999999999"}) {
    SCOPED_TRACE(bad);
    world.send_message(obj, "add", std::string(bad));
    EXPECT_TRUE(inbox.got.empty());
    // The log is not cleared between passes, so the quoted value ties the warning to this input.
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
  // The same ping does reach the Inbox on this object; only the unregistered type is passed over.
  EXPECT_EQ(unregistered.pings, 0);
}

TEST_F(RegistryTest, EveryComponentThatRegisteredTheNameRuns) {
  auto& echo = obj.add<Echo>();
  EXPECT_TRUE(world.send_message(obj, "ping"));
  EXPECT_EQ(inbox.got, (std::vector<std::string>{"ping"}));
  EXPECT_EQ(echo.pings, 1);
  GameObject& other = world.create_object("Other");
  auto& lone = other.add<Echo>();
  // "say" is registered, but for Inbox, and this object carries only an Echo. A name known
  // elsewhere still counts as unhandled here.
  EXPECT_FALSE(world.send_message(other, "say", std::string("x")));
  EXPECT_TRUE(logged.has(LogLevel::warn, {"say", "Other"}));
  EXPECT_EQ(lone.pings, 0);
}

struct Sized : Component {  // fields that measure the world, and a bounded count
  glm::vec3 at{1, 2, 3};
  glm::vec3 size{1};
  float radius = 0.5f;
  int count = 4;
};

TEST_F(RegistryTest, BoundedFieldsRefuseValuesOutsideTheirRangeAndKeepTheOldValue) {
  // Position allows coordinates up to 100000 either way and extent up to 10000, while IntRange
  // includes both of its ends.
  reg.component<Sized>("Sized")
      .field("at", &Sized::at, WorldMeasure::position)
      .field("size", &Sized::size, WorldMeasure::extent)
      .field("radius", &Sized::radius, WorldMeasure::extent)
      .field("count", &Sized::count, IntRange{0, 256});
  auto& sized = obj.add<Sized>();
  ReadContext ctx{reg, {}, {}, {}};
  const TypeInfo& type = *reg.find("Sized");
  struct Case {
    const char* fields;
    const char* error;  ///< part of the error; empty when the value is taken
  };
  // Rows share one component, so order matters: the first two are accepted and change it, and the
  // rest must leave it alone. The limits themselves are accepted, and a negative extent passes
  // because only its magnitude is bounded. 3e38 still fits a float and fails the world limit,
  // whereas 1e39 fails earlier, in number conversion.
  const Case cases[] = {
      {R"({"at": [100000, -100000, 0], "size": [10000, -10000, 0], "radius": -10000, "count": 256})", ""},
      {R"({"count": 0})", ""},
      {R"({"at": [3e38, 0, 0]})", "field \"at\": outside the world: each coordinate must be within +-100000, got [3e+38"},
      {R"({"at": [0, 100000.5, 0]})", "field \"at\": outside the world"},
      {R"({"size": [1, 1e20, 1]})", "field \"size\": too large: each component must be within +-10000, got [1,1e+20,1]"},
      {R"({"radius": 3e38})", "field \"radius\": too large"},
      {R"({"radius": 1e39})", "field \"radius\": number out of range"},  // beyond float: the codec's own error
      {R"({"count": 2147483647})", "field \"count\": out of range: expected 0 to 256, got 2147483647"},
      {R"({"count": -1})", "field \"count\": out of range"},
      {R"({"count": "many"})", "field \"count\": expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Taken afresh for each row, since accepted rows change the component.
    const auto before = std::make_tuple(sized.at, sized.size, sized.radius, sized.count);
    std::vector<std::string> errors;
    reg.read_fields(sized, type, Json::parse(c.fields), ctx, errors);
    if (*c.error == 0) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    // Stops the test here on a mismatch, because the next line indexes the first error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_EQ(std::make_tuple(sized.at, sized.size, sized.radius, sized.count), before)
        << "a refused value leaves the field as it was";
  }
  // The position dates from the first row and the count from the second, which also shows that a
  // field absent from the JSON keeps its value.
  EXPECT_EQ(sized.at, glm::vec3(100000, -100000, 0));
  EXPECT_EQ(sized.count, 0);
  // Bounded fields write like any other.
  const Json written = reg.write_fields(sized, type);
  EXPECT_EQ(written["count"], 0);
  EXPECT_EQ(written["radius"], -10000.0);
}

}  // namespace
}  // namespace eng
