// The autoplayer through the real game, headless, in fixed frames: from a fresh store it wins the
// first three levels through the whole loop (loader, main screen and upgrades, run, spin, next);
// the average player wins level one at the first run nearly always; a level no one can win is
// reported lost after its tries, not as won; and its model of how many stickmen the crew can lose
// agrees with the game's own removal rule.
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"
#include "tools/autoplay/campaign.h"
#include "tools/autoplay/campaign_table.h"
#include "tools/autoplay/crew_model.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace crewgun::autoplay {
namespace {

namespace fs = std::filesystem;

TEST(Autoplay, FromAFreshStoreItWinsTheFirstThreeLevelsThroughTheWholeLoop) {
  test_support::TempDir dir("crewgun-autoplay");
  CampaignOptions o;
  o.to = 3;
  o.content_dir = CREWGUN_CONTENT_DIR;
  o.prefs = dir.path() / "prefs.db";
  std::vector<int> reported;
  o.on_level = [&](const LevelRecord& r) { reported.push_back(r.level); };
  int coins_after = 0;
  {
    Campaign c(o);
    ASSERT_TRUE(c.ok()) << c.error();
    std::vector<std::string> scenes;
    c.runtime().world().scenes().on_loaded({}, [&](const std::string& name, int) { scenes.push_back(name); });
    ASSERT_TRUE(c.run()) << c.stop_reason();
    ASSERT_EQ(c.levels().size(), 3u);
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 3}));
    int previous_after = 0;
    for (const LevelRecord& r : c.levels()) {
      SCOPED_TRACE("level " + std::to_string(r.level));
      EXPECT_TRUE(r.won);
      EXPECT_EQ(r.layout, r.level);
      EXPECT_GE(r.tries, 1);
      EXPECT_LE(r.tries, 3);
      EXPECT_EQ(r.coins_before, previous_after) << "each level starts with what the last one left";
      EXPECT_EQ(r.coins_after, r.coins_before - r.coins_spent + r.coins_earned);
      EXPECT_GE(r.spin_payout, 75 + 35 * (r.level - 1)) << "the declined spin pays the level's bonus";
      EXPECT_GT(r.crew_at_finish, 1);
      EXPECT_GE(r.run_seconds, 25.0);
      EXPECT_LE(r.run_seconds, 50.0);
      previous_after = r.coins_after;
    }
    EXPECT_GT(c.levels()[1].coins_spent, 0) << "the first win's coins buy an upgrade";
    EXPECT_EQ(c.levels()[1].damage_level, 2) << "damage was the cheapest offer";
    // Every level came through the game's own screens: the loader, then a game scene per run.
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back(), "levels");
    coins_after = c.levels().back().coins_after;
  }
  // The store is what the three wins leave.
  test_support::GameRun after(dir.path() / "prefs.db", "levels");
  ASSERT_TRUE(after.started);
  EXPECT_EQ(after.prefs().get_int("level_general"), 3);
  EXPECT_EQ(after.prefs().get_int("coin"), coins_after);
  EXPECT_EQ(after.prefs().get_int("coin_each_level"), 75 + 35 * 3);
  EXPECT_FALSE(after.prefs().has_key("win_bonus_unpaid"));

  std::ostringstream csv;
  write_campaign_csv({LevelRecord{.level = 1, .won = true, .tries = 2}}, csv);
  const std::string table = csv.str();
  EXPECT_EQ(table.substr(0, table.find(',')), "level");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2);
}

// Level 1 walled off right after the start: two double pipes across the whole track, which a
// crew of one cannot survive touching.
// Level one teaches: the average player, over eight seeds of its drift and the game's random,
// wins it at the first run nearly always (a mean of at most 1.2 runs).
TEST(Autoplay, TheAverageSkillWinsLevelOneInAtMostOnePointTwoRunsOnAverage) {
  test_support::TempDir dir("crewgun-autoplay");
  int runs = 0;
  std::vector<int> per_seed;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    CampaignOptions o;
    o.to = 1;
    o.player.skill = Skill::average();
    o.seed = o.player.seed = seed;
    o.content_dir = CREWGUN_CONTENT_DIR;
    o.prefs = dir.path() / ("prefs_" + std::to_string(seed) + ".db");
    Campaign c(o);
    ASSERT_TRUE(c.ok()) << c.error();
    ASSERT_TRUE(c.run()) << "seed " << seed << ": " << c.stop_reason();
    ASSERT_EQ(c.levels().size(), 1u);
    per_seed.push_back(c.levels()[0].tries);
    runs += per_seed.back();
  }
  EXPECT_LE(runs / 8.0, 1.2) << testing::PrintToString(per_seed);
}

TEST(Autoplay, ALevelThatCannotBeWonIsReportedLostAfterItsTries) {
  test_support::TempDir dir("crewgun-autoplay");
  const fs::path content = dir.path() / "content";
  fs::copy(CREWGUN_CONTENT_DIR, content, fs::copy_options::recursive);
  const fs::path level_file = content / "resources/_levels/level_1.json";
  nlohmann::ordered_json level = nlohmann::ordered_json::parse(std::ifstream(level_file));
  for (auto& child : level["children"])
    if (child["name"] == "TrackObjects")
      for (int i = 0; i < 2; ++i)
        child["children"].push_back({{"name", "wall_" + std::to_string(i)},
                                     {"template", "track/obstacle_double_pipe"},
                                     {"position", {i == 0 ? -2.0 : 2.0, 0, 8.0}}});
  std::ofstream(level_file) << level.dump(1);

  CampaignOptions o;
  o.to = 2;
  o.max_tries = 3;
  o.content_dir = content;
  o.prefs = dir.path() / "prefs.db";
  Campaign c(o);
  ASSERT_TRUE(c.ok()) << c.error();
  EXPECT_FALSE(c.run());
  EXPECT_FALSE(c.finished());
  ASSERT_EQ(c.levels().size(), 1u);
  const LevelRecord& r = c.levels()[0];
  EXPECT_EQ(r.level, 1);
  EXPECT_FALSE(r.won);
  EXPECT_EQ(r.tries, 3);
  EXPECT_EQ(r.crew_at_finish, 0);
  EXPECT_GE(r.hazards_touched, 3);
  EXPECT_EQ(c.wins(), 0);
  EXPECT_NE(c.stop_reason().find("level 1 not won in 3 tries"), std::string::npos) << c.stop_reason();
  const CampaignSummary s = summarise(c.levels(), c.authored_levels());
  EXPECT_EQ(s.won, 0);
  EXPECT_EQ(s.levels, 1);
}

// The removals the crew model says a crew survives are the ones the game lets it survive: the
// crew is taken one stickman at a time, as a panel that takes does, until the run is lost.
TEST(Autoplay, TheCrewModelKnowsHowManyStickmenTheRunCanLose) {
  struct Case {
    int crew, skins;  // stored crew; skins owned (gun k needs skin k)
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {13, 1}, {5, 3}, {9, 3}, {12, 5}, {20, 14}};
  for (const Case& k : cases) {
    SCOPED_TRACE("crew " + std::to_string(k.crew) + ", skins " + std::to_string(k.skins));
    test_support::StoredScene s([&](GameManager& gm) {
      gm.set_count_stickman(k.crew);
      for (int i = 1; i < k.skins; ++i) gm.setskin(i, 1);
      gm.setcountActive(k.skins);
    });
    PlayerController& p = s.player();
    p.game_run = true;
    const CrewState model = crew_state(p);
    int survived = 0;
    while (UiManager::instance->ending() != UiManager::Ending::lose && survived < 100) {
      p.decrease_stickman_gun();
      if (UiManager::instance->ending() != UiManager::Ending::lose) ++survived;
    }
    EXPECT_EQ(model.spare_removals, survived);
  }
}

}  // namespace
}  // namespace crewgun::autoplay
