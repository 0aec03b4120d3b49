// The campaign pictures: three PNGs of the right size from a campaign table, all or none.
#include "tools/autoplay/campaign_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define CAMPAIGN_PLOTS_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAMPAIGN_PLOTS_TEST_LSAN 1
#endif
#endif
#ifdef CAMPAIGN_PLOTS_TEST_LSAN
extern "C" const char* __lsan_default_suppressions() { return crewgun::autoplay::kPlotLeakSuppressions; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

using crewgun::autoplay::LevelRecord;
using crewgun::autoplay::write_campaign_plots;
namespace fs = std::filesystem;

const std::vector<std::string> kPictures = {"difficulty.png", "coins.png", "tries.png"};

// 30 levels: block health doubling every ~6 levels against a gun that upgrades more slowly, tries
// rising, level 17 lost after 6 runs, coins saved and spent.
std::vector<LevelRecord> campaign() {
  std::vector<LevelRecord> rows;
  int stored = 0;
  for (int level = 1; level <= 30; ++level) {
    LevelRecord r;
    r.level = level;
    r.layout = (level - 1) % 20 + 1;
    r.won = level != 17;
    r.tries = level == 17 ? 6 : 1 + level / 8;
    const int base = static_cast<int>(5 * std::pow(1.12, level));
    r.block_min = base;
    r.block_max = 2 * base - 1;
    r.damage_level = 1 + level / 3;
    r.damage = r.damage_level;
    r.gun_dps = 4.0 * (1 + r.damage);
    r.coins_before = stored;
    r.coins_spent = level % 3 == 0 ? std::min(stored, 40 * level) : 0;
    r.coins_earned = r.won ? 30 + 9 * level : 4 * r.tries;
    stored = stored - r.coins_spent + r.coins_earned;
    r.coins_after = stored;
    rows.push_back(r);
  }
  return rows;
}

struct PngSize {
  bool png = false;
  std::uint32_t width = 0, height = 0;
};

// The signature, then the IHDR chunk with the width and height (big-endian).
PngSize png_size(const fs::path& path) {
  const std::string bytes = test_support::read_file(path);
  PngSize s;
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return s;
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  s.png = true;
  s.width = be32(16);
  s.height = be32(20);
  return s;
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

void expect_pictures(const crewgun::autoplay::PlotResult& result, const fs::path& dir) {
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.written.size(), kPictures.size());
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    EXPECT_EQ(result.written[i], dir / kPictures[i]);
    const PngSize s = png_size(dir / kPictures[i]);
    EXPECT_TRUE(s.png) << kPictures[i];
    EXPECT_EQ(s.width, static_cast<std::uint32_t>(crewgun::autoplay::kPlotWidth)) << kPictures[i];
    EXPECT_EQ(s.height, static_cast<std::uint32_t>(crewgun::autoplay::kPlotHeight)) << kPictures[i];
  }
  // Only the pictures: no drawing left half-way.
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"coins.png", "difficulty.png", "tries.png"}));
}

class CampaignPlots : public testing::Test {
 protected:
  void SetUp() override {
    if (!crewgun::autoplay::campaign_plots_available()) GTEST_SKIP() << "this build draws no pictures (no PLplot)";
  }
  test_support::TempDir tmp{"campaign-plots"};
};

TEST_F(CampaignPlots, WritesTheThreePicturesQuietlyIntoANewFolderAndAgain) {
  const fs::path dir = tmp.path() / "run" / "pictures";
  testing::internal::CaptureStderr();
  const auto first = write_campaign_plots(campaign(), dir, "Campaign 1-30, good player, no ads");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  expect_pictures(first, dir);

  // Again in the same process and folder: PLplot's streams were ended, the old files replaced.
  std::ofstream(dir / "coins.png", std::ios::trunc) << "old";
  const auto second = write_campaign_plots(campaign(), dir, "Campaign 1-30 (again)");
  expect_pictures(second, dir);
}

// Tables a campaign can produce at its edges still give three whole pictures.
TEST_F(CampaignPlots, DrawsTablesAtTheEdges) {
  auto one_level = campaign();
  one_level.resize(1);
  std::vector<LevelRecord> zeros(3);
  for (int i = 0; i < 3; ++i) zeros[i].level = i + 1;  // nothing earned, no blocks, no gun, no runs, all lost
  auto far = campaign();
  for (auto& r : far) {
    r.level += 70;  // --from 71
    r.block_max = std::numeric_limits<int>::max();
    r.coins_after = std::numeric_limits<int>::max();
  }
  far[3].gun_dps = std::numeric_limits<double>::quiet_NaN();
  far[4].gun_dps = std::numeric_limits<double>::infinity();
  std::vector<LevelRecord> reversed = campaign();
  std::reverse(reversed.begin(), reversed.end());
  const std::vector<std::pair<const char*, std::vector<LevelRecord>>> tables = {
      {"one level", one_level}, {"all zero", zeros}, {"far levels, saturated values", far}, {"out of order", reversed}};
  for (const auto& [name, rows] : tables) {
    SCOPED_TRACE(name);
    const fs::path dir = tmp.path() / name;
    expect_pictures(write_campaign_plots(rows, dir, name), dir);
  }
}

TEST_F(CampaignPlots, TitlesOutsidePlainAsciiAreDrawn) {
  const fs::path dir = tmp.path() / "titles";
  expect_pictures(write_campaign_plots(campaign(), dir, "#u 关卡 100% #d"), dir);
}

// A folder that cannot be made or written, or an empty table: an error, nothing written, and
// the process carries on.
TEST_F(CampaignPlots, ErrorsWriteNothing) {
  const fs::path plain_file = tmp.path() / "a file";
  std::ofstream(plain_file) << "not a folder";
  struct Case {
    const char* name;
    std::vector<LevelRecord> rows;
    fs::path dir;
  };
  const std::vector<Case> cases = {
      {"empty table", {}, tmp.path() / "empty"},
      {"folder under a file", campaign(), plain_file / "pictures"},
      {"the file itself", campaign(), plain_file},
      {"a folder nobody may write", campaign(), "/proc/self"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = write_campaign_plots(c.rows, c.dir, "errors");
    EXPECT_NE(result.error, "");
    EXPECT_TRUE(result.written.empty());
    EXPECT_EQ(listing(tmp.path()), (std::vector<std::string>{"a file"}));
    for (const auto& name : kPictures) EXPECT_FALSE(fs::exists(c.dir / name)) << name;
  }
}

// A build without PLplot (the ARM ones) says so, and leaves the folder alone.
TEST(CampaignPlotsUnavailable, SaysSoAndWritesNothing) {
  if (crewgun::autoplay::campaign_plots_available()) GTEST_SKIP() << "this build draws the pictures";
  test_support::TempDir tmp("campaign-plots");
  const auto result = write_campaign_plots(campaign(), tmp.path() / "pictures", "none");
  EXPECT_NE(result.error.find("PLplot"), std::string::npos) << result.error;
  EXPECT_TRUE(result.written.empty());
  EXPECT_TRUE(listing(tmp.path()).empty());
}

}  // namespace
