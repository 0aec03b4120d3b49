// The ad vocabulary and configuration records: the show-kind mapping's rules, channel names, and
// loading a channel's records (creation step, order, unauthored fields, bad files).
#include "ads/ad_records.h"
#include "ads/channel_data.h"
#include "ads/qor_ad_manager.h"
#include "ads/qor_editor_tools.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "support/content_fixture.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <set>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace crewgun {
namespace {

using QorType::Channel;
using QorType::InitAdType;
using QorType::ShowAdType;
using nlohmann::json;

// What each kind does per role is checked where it shows, in the Java calls (the gates' dispatch
// table); here the rules that hold for every kind.
TEST(GetTyep, EveryRoleButOneIsTheCloseRoleAndAnUnknownKindShowsABanner) {
  // Collects what the named kinds produce in both roles, for the splash check after the loop.
  std::set<ShowAdType> produced;
  for (const auto& [name, kind] : QorType::InitAdTypeNames()) {
    SCOPED_TRACE(name);
    const ShowAdType close = QorEditorTools::GetTyep(kind, 0);
    // Role 0 is the reference for closing. The extreme integers show that role 1 is singled out by
    // equality and not by a range or a sign.
    for (int role : {2, -5, INT_MAX, INT_MIN}) EXPECT_EQ(QorEditorTools::GetTyep(kind, role), close) << role;
    produced.insert(QorEditorTools::GetTyep(kind, 1));
    produced.insert(close);
  }
  // The count guards the next check: 16 and -1 stand for unknown kinds, and a newly added kind
  // could make 16 a known one.
  EXPECT_EQ(QorType::InitAdTypeNames().size(), 16u);
  for (InitAdType unknown : {static_cast<InitAdType>(16), static_cast<InitAdType>(-1)})
    for (int role : {1, 0, 2}) EXPECT_EQ(QorEditorTools::GetTyep(unknown, role), ShowAdType::showBanner) << role;
  EXPECT_FALSE(produced.contains(ShowAdType::showSplashAd)) << "no kind makes a splash ad";
}

// Walks the name table in both directions, so a channel whose name and value disagree fails here.
// The lookups after the loop show that matching is case-sensitive and that an empty name gives
// nullopt, not NONE.
TEST(Channel, NamesRoundTrip) {
  for (const auto& [name, value] : QorType::ChannelNames()) {
    EXPECT_EQ(QorType::ChannelName(value), name);
    EXPECT_EQ(QorType::ChannelFromName(name), value);
  }
  EXPECT_EQ(QorType::ChannelName(Channel::P_GANTE), "P_GANTE");
  EXPECT_EQ(QorType::ChannelFromName("fendra"), std::nullopt);
  EXPECT_EQ(QorType::ChannelFromName(""), std::nullopt);
  EXPECT_EQ(AdRecordFolder(Channel::NONE), "Ad/Init/NONE");
}

class AdRecordsTest : public testing::Test {
 protected:
  // The record types must be registered before load() reads files that name them.
  AdRecordsTest() { reflect_ad_records(registry_); }

  // Writes the files, then reads one channel's folder with a new loader. The files of a test must
  // sit in the folder of the channel it passes, FENDRA by default.
  std::vector<AdData> load(const eng::test::Files& files, Channel channel = Channel::FENDRA) {
    dir_.write(files);
    eng::Content content(dir_.content(), registry_, log_);
    return LoadAdRecords(content, channel);
  }
  // Builds one record file from a folder and a bare file name: "FENDRA/a" becomes
  // resources/Ad/Init/FENDRA/a.json, holding the type name and the authored fields.
  static eng::test::FileText file(const std::string& folder_file, const std::string& type, const json& fields) {
    return {"resources/Ad/Init/" + folder_file + ".json", json{{"type", type}, {"fields", fields}}.dump()};
  }

  // Declared first because members are built in declaration order, and both the capture and the
  // registry are constructed from this log.
  eng::Log log_{false};
  eng::test::LogCapture capture_{log_};
  eng::Registry registry_{log_};
  eng::test::ContentDir dir_;
};

TEST_F(AdRecordsTest, ChannelRecordsGetTheirChannelAndADistinctNumber) {
  const auto records = load({
      file("FENDRA/a", "FENDRAData", {{"showKey", "a"}}),
      file("FENDRA/b", "FENDRAData", {{"showKey", "b"}, {"param", 57}}),
      file("FENDRA/c", "FENDRAData", {{"showKey", "c"}}),
      // Authored numbers 1 and 2 are taken: the identity numbers go round them.
      file("FENDRA/d", "FENDRAData", {{"showKey", "d"}, {"param", 1}}),
      file("FENDRA/e", "FENDRAData", {{"showKey", "e"}, {"param", 2}}),
  });
  // An ASSERT, so that a wrong count ends the test before records are indexed below.
  ASSERT_EQ(records.size(), 5u);
  std::set<int> params;
  for (const AdData& r : records) {
    EXPECT_EQ(r.channel, Channel::FENDRA) << r.showKey;
    // Zero is what a record without a number holds, so a positive value shows that one was
    // authored or assigned.
    EXPECT_GT(r.param, 0) << r.showKey;
    params.insert(r.param);
  }
  // Five different values for five records: the three assigned numbers clash neither with each
  // other nor with the authored 57, 1 and 2.
  EXPECT_EQ(params.size(), 5u);
  EXPECT_EQ(records[0].showKey, "a");
  EXPECT_EQ(records[1].param, 57);
}

TEST_F(AdRecordsTest, PlainRecordsKeepWhatIsAuthoredAndFollowTheChannelClass) {
  const auto records = load({
      file("FENDRA/01", "AdData", {{"showKey", "plain"}, {"channel", "LUSKAR"}}),
      file("FENDRA/02", "FENDRAData", {{"showKey", "own"}}),
      file("FENDRA/03", "LUSKARData", {{"showKey", "misfiled"}}),
  });
  // The result does not follow file names alone: 02, of the channel's own class, comes before 01,
  // which is a plain AdData, and 03, of another channel's class.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].showKey, "own");
  EXPECT_EQ(records[1].showKey, "plain");
  // The authored channel wins over the folder the file lies in, and the number stays 0 because a
  // plain record is not given one.
  EXPECT_EQ(records[1].channel, Channel::LUSKAR);
  EXPECT_EQ(records[1].param, 0);
  EXPECT_EQ(records[2].showKey, "misfiled");
  // No channel is authored here, so LUSKAR comes from the record's class and not from the FENDRA
  // folder.
  EXPECT_EQ(records[2].channel, Channel::LUSKAR);
}

TEST_F(AdRecordsTest, FileNameOrderAndEveryAuthoredField) {
  // The second file is written first, so the expected order cannot come from the order of writing.
  const auto records = load({
      file("QUENDA/2_second", "QUENDAData", {{"showKey", "2"}}),
      file("QUENDA/1_first", "QUENDAData",
           {{"adType", "initFallsPatch"}, {"showKey", "1"}, {"closeKey", "1c"}, {"openId", "o"}, {"param", 9},
            {"limit", 4}, {"style", "s"}, {"adId", "id"}, {"testAdId", "t"}, {"isFirst", false},
            {"isInterval", true}, {"interval", 3}, {"stopInterval", true}, {"isPause", true}, {"isCD", true},
            {"CDTime", 30}, {"stopCDTime", true}, {"isDealyTime", true}, {"delayTime", 2}, {"isRefresh", true},
            {"refreshTime", 40}, {"isRemoveKey", true}, {"removeKey", "r"}, {"isBannerRefreshForScene", true},
            {"sceneName", "levels"}, {"height", "h"}, {"width", "w"}, {"alignAdType", "BOTTOM_CENTER"},
            {"top", "1"}, {"left", "2"}, {"bottom", "3"}, {"right", "4"}}),
  }, Channel::QUENDA);
  ASSERT_EQ(records.size(), 2u);
  const AdData& r = records[0];
  EXPECT_EQ(r.showKey, "1");
  EXPECT_EQ(records[1].showKey, "2");
  EXPECT_EQ(r.adType, InitAdType::initFallsPatch);
  EXPECT_EQ(r.closeKey, "1c");
  EXPECT_EQ(r.openId, "o");
  EXPECT_EQ(r.param, 9);
  EXPECT_EQ(r.limit, 4);
  EXPECT_EQ(r.style, "s");
  EXPECT_EQ(r.adId, "id");
  EXPECT_EQ(r.testAdId, "t");
  EXPECT_FALSE(r.isFirst);
  EXPECT_TRUE(r.isInterval && r.stopInterval && r.isPause && r.isCD && r.stopCDTime && r.isDealyTime && r.isRefresh &&
              r.isRemoveKey && r.isBannerRefreshForScene);
  EXPECT_EQ(r.interval, 3);
  EXPECT_EQ(r.CDTime, 30);
  EXPECT_EQ(r.delayTime, 2);
  EXPECT_EQ(r.refreshTime, 40);
  EXPECT_EQ(r.removeKey, "r");
  EXPECT_EQ(r.sceneName, "levels");
  EXPECT_EQ(r.alignAdType, QorType::AlignAdType::BOTTOM_CENTER);
  // Each of the six texts is a different character, so a single comparison catches a missing value
  // as well as two swapped fields.
  EXPECT_EQ(r.height + r.width + r.top + r.left + r.bottom + r.right, "hw1234");
}

TEST_F(AdRecordsTest, EveryGateFieldIsReadFromItsKeyAndCarriedIntoThePlacementRecords) {
  // A value unlike a new record's for every gate field, authored under its content key.
  AdGateFields authored;
  // The two keys are added by hand and must differ, because the manager part below tells the show
  // record from the close record by them.
  json fields{{"showKey", "s"}, {"closeKey", "c"}};
  std::set<std::string_view> keys;
  for (const AdGateField& f : kAdGateFields) {
    // Two rows with one key would overwrite each other in the JSON, and a field could then go
    // unchecked.
    EXPECT_TRUE(keys.insert(f.key).second) << "two rows for " << f.key;
    // Each row holds a pointer to a member of one of several types. The value is moved off its
    // default by type: a bool is flipped, an int grows by 7, and a text becomes "x_" plus its key,
    // such as "x_removeKey". It goes into the struct and the JSON alike, so a field read from the
    // wrong key shows up as a difference.
    std::visit(
        [&](auto member) {
          auto& v = authored.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>) v = !v;
          else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) v += 7;
          else v = "x_" + std::string(f.key);
          fields[std::string(f.key)] = v;
        },
        f.member);
  }
  const auto records = load({file("FENDRA/all", "FENDRAData", fields)});
  ASSERT_EQ(records.size(), 1u);
  // An empty log shows that the loader accepted the table's keys and values without complaint.
  EXPECT_EQ(capture_.count(), 0u);
  // The cast limits the comparison to the gate fields; channel, number and keys are not part of
  // it.
  EXPECT_EQ(static_cast<const AdGateFields&>(records[0]), authored);

  QorAdManager manager;
  // Role 0 makes the close record and role 1 the show record. They are appended in call order, so
  // the close record is entry 0 of showAdList and the show record entry 1.
  manager.CreateQorShowAD(records[0], 0);
  manager.CreateQorShowAD(records[0], 1);
  ASSERT_EQ(manager.showAdList.size(), 2u);
  EXPECT_EQ(static_cast<const AdGateFields&>(manager.showAdList[1]), authored);
  // The close record of a refreshing ad stops the show key's refresh instead.
  AdGateFields close = authored;
  // These two fields replace the authored ones in the close record: removeKey becomes the showKey
  // "s" in place of the text made in the loop. The other gate fields must arrive unchanged.
  close.isRemoveKey = true;
  close.removeKey = "s";
  EXPECT_EQ(static_cast<const AdGateFields&>(manager.showAdList[0]), close);
}

TEST_F(AdRecordsTest, BadFilesAreLoggedAndSkippedTheRestLoads) {
  // Each file fails in its own way: cut-off JSON, an unknown enum name, text for a number, an
  // unknown key, 1e12 for an int, and an array in place of an object. The last file is valid,
  // since null is accepted for adId and leaves it empty.
  const auto records = load({
      file("FENDRA/1_good", "FENDRAData", {{"showKey", "good"}}),
      {"resources/Ad/Init/FENDRA/2_broken.json", "{\"type\": \"FENDRAData\", \"fields\": {"},
      file("FENDRA/3_enum", "FENDRAData", {{"showKey", "x"}, {"adType", "initWhatever"}}),
      file("FENDRA/4_type", "FENDRAData", {{"showKey", "y"}, {"interval", "three"}}),
      file("FENDRA/5_unknown", "FENDRAData", {{"showKey", "z"}, {"intervall", 3}}),
      file("FENDRA/6_range", "FENDRAData", {{"showKey", "w"}, {"param", 1e12}}),
      {"resources/Ad/Init/FENDRA/7_array.json", "[1, 2]"},
      file("FENDRA/8_null_id", "FENDRAData", {{"showKey", "n"}, {"adId", nullptr}}),
  });
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].showKey, "good");
  EXPECT_EQ(records[1].showKey, "n");
  EXPECT_EQ(records[1].adId, std::nullopt);
  // Each part is a file name or the offending word, so the error has to point its reader to the
  // cause. For 7_array only the skipping is checked, through the count above.
  for (const char* part : {"2_broken", "initWhatever", "4_type", "intervall", "6_range"})
    EXPECT_TRUE(capture_.has(eng::LogLevel::error, {part})) << part;
}

TEST_F(AdRecordsTest, EveryFieldAFileLeavesOutKeepsTheValueOfANewRecord) {
  // A plain record has no creation step: not even the channel or the number is filled in.
  const auto records = load({file("FENDRA/only_key", "AdData", {{"showKey", "k"}})});
  ASSERT_EQ(records.size(), 1u);
  AdData expected;
  expected.showKey = "k";
  eng::WriteContext ctx{registry_};
  // Comparing the written forms covers the registered fields at once, so a field registered later
  // is checked without a change here.
  EXPECT_EQ(eng::write_record(typeid(AdData), &records[0], ctx), eng::write_record(typeid(AdData), &expected, ctx));
}

TEST_F(AdRecordsTest, MissingOrEmptyFolderGivesNoRecords) {
  // With no files written, TARVIN has no folder at all. In the second call a record exists, but
  // for FENDRA, and it must not turn up when MOBREL is asked for.
  EXPECT_TRUE(load({}, Channel::TARVIN).empty());
  EXPECT_TRUE(load({file("FENDRA/a", "FENDRAData", {})}, Channel::MOBREL).empty());
}

}  // namespace
}  // namespace crewgun
