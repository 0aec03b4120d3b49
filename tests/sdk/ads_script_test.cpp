// The headless script's "ads" step on the real game, run as the host runs it: checked first, then
// performed on the world. On channel NONE every request is granted at once, and the step's
// success action writes "success: KEY".
#include "sdk/ads_script.h"

#include "support/ad_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace crewgun {
namespace {

using Json = nlohmann::ordered_json;

class AdsScript : public testing::Test {
 protected:
  /// Checks and runs one step value; both must succeed.
  void step(const char* value) {
    const Json v = Json::parse(value);
    ASSERT_EQ(ads_.check(v).error(), "") << value;
    EXPECT_EQ(ads_.run(run_.world(), v).error(), "") << value;
  }

  test_support::AdRun run_;
  eng::ScriptAction ads_ = ads_script_action();
};

TEST_F(AdsScript, CancelEndsOneScheduledPlacementAndLeavesTheOthers) {
  ASSERT_TRUE(run_.started);
  step(R"({"schedule": ["sf", 1, 0]})");
  step(R"({"schedule": ["cp", 1, 0]})");
  run_.seconds(2.5);
  const std::size_t sf = run_.count("success: sf"), cp = run_.count("success: cp");
  ASSERT_GE(sf, 2u);
  ASSERT_GE(cp, 2u);

  step(R"({"cancel": "sf"})");
  step(R"({"cancel": "never-scheduled"})");  // nothing to end: no fault
  run_.seconds(3);
  EXPECT_EQ(run_.count("success: sf"), sf);
  EXPECT_GE(run_.count("success: cp"), cp + 2) << "the other schedule runs on";

  // A cancelled key can be scheduled again.
  step(R"({"schedule": ["sf", 1, 0]})");
  run_.seconds(1.5);
  EXPECT_GT(run_.count("success: sf"), sf);
}

TEST_F(AdsScript, ACancelWithoutAKeyIsRejectedWhenChecked) {
  for (const char* bad : {R"({"cancel": ""})", R"({"cancel": 5})", R"({"cancel": ["sf"]})", R"({"cancel": null})"}) {
    const std::string fault = ads_.check(Json::parse(bad)).error();
    EXPECT_NE(fault.find("\"cancel\": expected a placement key"), std::string::npos) << bad << ": " << fault;
  }
}

TEST_F(AdsScript, AnUnknownOperationIsNamedInAShortFault) {
  const std::string huge(100000, 'q');
  const std::string fault = ads_.check(Json{{huge, "sf"}}).error();
  EXPECT_NE(fault.find("unknown operation \"qqqq"), std::string::npos) << fault.substr(0, 200);
  EXPECT_LT(fault.size(), 300u);
}

}  // namespace
}  // namespace crewgun
