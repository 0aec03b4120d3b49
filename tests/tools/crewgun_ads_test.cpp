// crewgun-ads check: each finding from a small record set of its own, the shipped records
// clean, the exit statuses; and the list of keys the game requests kept equal to its sources.
#include "tools/crewgun_ads/commands.h"
#include "tools/crewgun_ads/game_ad_keys.h"

#include "support/content_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

struct Ran {
  int code;
  std::string out, err;
};

// Calls the tool's entry function inside the test process, with string streams taking what it
// would print. `args` starts after the program name, so an empty list means no command at all.
Ran run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = crewgun::ads_tool::run_ads_tool(args, out, err);
  return {code, out.str(), err.str()};
}

/// A content folder: a project with one scene (carrying `scene_objects`) and the FENDRA records
/// `records` (file name -> the whole record file), beside records for every key the game asks for.
struct Records {
  // Bare file names: write_content puts the FENDRA folder before them and ".json" after them.
  std::vector<std::pair<std::string, std::string>> files;
  json scene_objects = json::array();
  bool game_keys = true;  ///< add a record per game key (file "90_<key>")
  std::string but = {};   ///< except for this key
};

// Builds the file list in memory and writes it in one go: the project, its single scene, the
// filler records for the game's keys, then the case's own records.
void write_content(const test_support::ContentDir& dir, const Records& r) {
  test_support::Files files = {
      {"project.json", R"({"scenes": ["first"], "layers": {"0": "Default"}})"},
      {"scenes/first.json", json{{"objects", r.scene_objects}}.dump()},
  };
  // The fillers keep the check for missing game keys quiet, so that a case sees its own fault
  // alone. Their prefix 90_ sorts them after the cases' 00_ and 01_ files; the case one_key_twice
  // expects its finding on 90_ins1.json, with 00_a.json named as the other holder.
  if (r.game_keys)
    for (const auto& k : crewgun::ads_tool::kGameAdKeys)
      if (k.key != r.but) files.push_back({"resources/Ad/Init/FENDRA/90_" + std::string(k.key) + ".json",
                       json{{"type", "FENDRAData"},
                            {"fields", {{"adType", "initBanner"}, {"showKey", k.key}, {"adId", "u"}}}}
                           .dump()});
  // The text is written as it stands, not built from JSON, so that a case can hold a broken file
  // (not_json).
  for (const auto& [name, text] : r.files) files.push_back({"resources/Ad/Init/FENDRA/" + name + ".json", text});
  dir.write(files);
}

// A complete record with `fields` laid over the defaults: a field of the same name replaces the
// default and a new one is added. So {"showKey", "y"} gives a record with key "y" that keeps the
// ad id "unit".
std::string record(json fields, const std::string& type = "FENDRAData") {
  json base = {{"adType", "initInterstitialAd"}, {"showKey", "x"}, {"adId", "unit"}};
  // A call such as record({}) passes a JSON null, not an empty object, and update() throws on
  // null; the defaults then stay as they are.
  if (fields.is_object()) base.update(fields);
  return json{{"type", type}, {"fields", base}}.dump();
}

struct Case {
  const char* name;
  Records records;
  std::string line;  ///< the one finding expected: "error: FILE: FIELD: ..." up to the given text
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of Case. Failures
// then show the case's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CheckFindings : public testing::TestWithParam<Case> {};

TEST_P(CheckFindings, EachFaultIsReportedOnceWithItsFileAndField) {
  const Case& c = GetParam();
  const test_support::ContentDir dir;
  write_content(dir, c.records);
  const Ran r = run({"--content", dir.content().string(), "check", "--channel", "FENDRA"});
  std::vector<std::string> findings;
  std::istringstream lines(r.out);
  // The report has other lines too, such as the summary per channel; a finding is known by its
  // severity at the start of the line.
  for (std::string l; std::getline(lines, l);)
    if (l.starts_with("error: ") || l.starts_with("warning: ")) findings.push_back(l);
  // Stops the test here when nothing was found, since findings[0] is read next. More than one
  // finding fails too, so a case's records must be faultless apart from the fault it is about.
  ASSERT_EQ(findings.size(), 1u) << r.out;
  // Compares the beginning only, so a case may leave out the tail of a message, as not_json does
  // with the parser's own words.
  EXPECT_THAT(findings[0], testing::StartsWith(c.line));
  // A warning alone leaves the exit status at 0; an error makes it 1.
  EXPECT_EQ(r.code, c.line.starts_with("error") ? 1 : 0) << r.out;
}

// Ends in a slash, ready for a file name. The two cases of a missing key cut the slash off,
// because those findings name the folder rather than a file.
const std::string F = "resources/Ad/Init/FENDRA/";

// Each row sets up one fault. For example game_key_missing adds no file but leaves out the filler
// 90_sp.json, so no record carries "sp"; zero_cool_down turns isCD on and gives no CDTime, which
// counts as 0 s. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckFindings,
    testing::Values(
        Case{"wrong_field_type", {{{"01_ins1", record({{"showKey", "y"}, {"isCD", true}, {"CDTime", 30.5}})}}},
             "error: " + F + "01_ins1.json: CDTime: expected an integer, got 30.5"},
        Case{"unknown_field", {{{"01_a", record({{"showKey", "y"}, {"cdTime", 3}})}}},
             "error: " + F + "01_a.json: cdTime: unknown field"},
        Case{"not_json", {{{"01_a", "{\"type\": \"FENDRAData\", "}}}, "error: " + F + "01_a.json: "},
        Case{"not_a_record_type", {{{"01_a", record({}, "FENDRAdata")}}},
             "error: " + F + "01_a.json: type: \"FENDRAdata\" is no ad record type"},
        Case{"game_key_missing", {{}, json::array(), true, "sp"},
             "error: " + F.substr(0, F.size() - 1) + ": showKey: no record carries the key \"sp\", which the game requests"},
        Case{"button_key_missing",
             {{},
              json::array({{{"name", "Canvas"},
                            {"children",
                             {{{"name", "more"},
                               {"components", {{{"type", "QorBtn"}, {"fields", {{"btnType", "AD_CLICK_EVENT"}, {"key", "zz"}}}}}}}}}}})},
             "error: " + F.substr(0, F.size() - 1) +
                 ": showKey: no record carries the key \"zz\", which a button requests (scenes/first.json: Canvas/more: QorBtn.key)"},
        Case{"one_key_twice", {{{"00_a", record({{"showKey", "ins1"}})}}},
             "error: " + F + "90_ins1.json: showKey: key \"ins1\" is also on " + F + "00_a.json (showKey)"},
        Case{"skips_without_interval", {{{"01_a", record({{"interval", 3}})}}},
             "warning: " + F + "01_a.json: interval: 3 requests to skip, but isInterval is off"},
        Case{"zero_cool_down", {{{"01_a", record({{"isCD", true}})}}},
             "warning: " + F + "01_a.json: CDTime: the cool-down rule is on with a cool-down of 0 s"},
        Case{"pause_on_a_video", {{{"01_a", record({{"adType", "initRewardVideo"}, {"isPause", true}})}}},
             "warning: " + F + "01_a.json: isPause: a pause on showRewardVideo does nothing"},
        Case{"close_key_without_call", {{{"01_a", record({{"closeKey", "x_close"}})}}},
             "warning: " + F + "01_a.json: closeKey: the close key \"x_close\" of a showInterstitialAd makes no call"},
        Case{"refresh_every_frame", {{{"01_a", record({{"adType", "initBanner"}, {"isRefresh", true}})}}},
             "warning: " + F + "01_a.json: refreshTime: a refresh period of 0 s re-requests \"x\" every frame"},
        Case{"scene_banner_of_no_scene",
             {{{"01_a", record({{"adType", "initBanner"}, {"isBannerRefreshForScene", true}, {"sceneName", "menu"}})}}},
             "warning: " + F + "01_a.json: sceneName: the scene banner names the scene \"menu\""},
        Case{"misfiled_class", {{{"01_a", record({}, "LUSKARData")}}},
             "warning: " + F + "01_a.json: type: \"LUSKARData\" in the folder of FENDRA"}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(CheckTool, ShippedRecordsPassOnEveryChannel) {
  const Ran r = run({"--content", CREWGUN_CONTENT_DIR, "check", "--all"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("error: ")));
  // The count is exact: adding or removing a shipped FENDRA record means changing this line as
  // well.
  EXPECT_THAT(r.out, HasSubstr("FENDRA: 6 records, 0 errors, 0 warnings"));
  EXPECT_THAT(r.out, HasSubstr("P_GANTE: "));
}

// A single record cannot carry all the game's keys, yet the run must end with no finding; on
// FENDRA one missing key is already an error.
TEST(CheckTool, NoneChannelNeedsNoKeys) {
  test_support::ContentDir dir;
  dir.write({{"project.json", R"({"scenes": ["first"]})"},
             {"scenes/first.json", R"({"objects": []})"},
             {"resources/Ad/Init/NONE/01.json", record({{"showKey", "other"}}, "AdData")}});
  const Ran r = run({"--content", dir.content().string(), "check", "--channel", "NONE"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("NONE: 1 record, 0 errors, 0 warnings"));
}

// Status 2 keeps a wrong command line apart from status 1, which means that the check found
// errors.
TEST(CheckTool, BadUsageExitsTwo) {
  // The first entry spells out its type because the list's element type is deduced from it; the
  // bare braces after it give nothing to deduce from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"check", "--channel", "FENDRO"}, {"check", "--channel", "FENDRA", "--all"},
        {"check", "--csv"}, {"simulate", "--session", "x.json"}, {"simulate", "--channel", "FENDRA"},
        {"simulate", "--channel", "FENDRA", "--campaign", "0"}, {"frobnicate"}, {"check", "--content"}}) {
    const Ran r = run(args);
    EXPECT_EQ(r.code, 2) << testing::PrintToString(args);
    EXPECT_THAT(r.err, HasSubstr("usage: crewgun-ads")) << testing::PrintToString(args);
  }
  EXPECT_EQ(run({"--help"}).code, 0);
}

// The keys in the game's code: every literal key given to CallAds or CallRefreshBanner in game/
// and ui/ is in the list the checker holds against the records, and the list names no other.
TEST(GameAdKeys, EqualTheKeysTheSourcesRequest) {
  // The source folders lie beside the content folder. The path must not end in a slash, or
  // parent_path() would give the content folder itself.
  const fs::path root = fs::path(CREWGUN_CONTENT_DIR).parent_path();
  // The second group is the key. The quote must follow the bracket directly, so a key passed in a
  // variable or put on the next line is not seen.
  const std::regex call(R"((CallAds|CallRefreshBanner)\("([^"]+)\")");
  std::set<std::string> in_sources;
  // Only files directly in these two folders are read; the iterator does not go into subfolders.
  for (const char* dir : {"game", "ui"})
    for (const auto& e : fs::directory_iterator(root / dir)) {
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string text = ss.str();
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) in_sources.insert((*it)[2]);
    }
  std::set<std::string> listed;
  for (const auto& k : crewgun::ads_tool::kGameAdKeys) listed.insert(std::string(k.key));
  // Comparing sets catches both a key the code requests but the list lacks and a listed key no
  // longer requested; a key requested in several places counts once.
  EXPECT_EQ(listed, in_sources);
}

}  // namespace
