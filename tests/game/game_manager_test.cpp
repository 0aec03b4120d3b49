#include "game/game_manager.h"

#include "engine/prefs/prefs.h"
#include "support/game_fixture.h"
#include "support/sqlite_shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

namespace crewgun {
namespace {

using test::GameRun;
using test::TempDir;

struct Default {
  const char* key;
  std::variant<int, const char*> value;
};

// Every key of saved progress with its first-start default.
const Default defaults[] = {
    {"firsttime_genaral", 0}, {"level_general", 0},   {"coin", 0},          {"coin_each_level", 75},
    {"count_stickman", 1},    {"coin_stickman", 75},  {"coin_stickman_level", 1}, {"damage", 1},
    {"coin_damage", 55},      {"coin_damage_level", 1}, {"range", 20},      {"coin_range", 55},
    {"coin_range_level", 1},  {"sound", 1},           {"vibration", 1},     {"name_server", "none"},
    {"ID_server", "none"},    {"skin0", 1},           {"skin1", 0},         {"skin2", 0},
    {"skin3", 0},             {"skin4", 0},           {"skin5", 0},         {"skin6", 0},
    {"skin7", 0},             {"skin8", 0},           {"skin9", 0},         {"skin10", 0},
    {"skin11", 0},            {"skin12", 0},          {"skin13", 0},        {"skin14", 0},
    {"activSkin", 0},         {"count", 1},           {"breakable_obstacle", 5}, {"barrel", 10},
    {"giant", 6},
};

void expect_defaults(eng::Prefs& p) {
  for (const Default& d : defaults) {
    SCOPED_TRACE(d.key);
    ASSERT_TRUE(p.has_key(d.key));
    if (auto* i = std::get_if<int>(&d.value)) EXPECT_EQ(p.get_int(d.key, -1), *i);
    else EXPECT_EQ(p.get_string(d.key), std::get<const char*>(d.value));
  }
  EXPECT_FALSE(p.has_key("skin15"));
}

TEST(GameManagerFirstStart, FreshInstallHoldsEveryDefaultOnDisk) {
  TempDir dir;
  {
    GameRun run(dir.path() / "prefs.db");
    ASSERT_TRUE(run.started);
    ASSERT_NE(GameManager::instance, nullptr);
    expect_defaults(run.prefs());
  }
  // The defaults were committed, not only cached.
  GameRun again(dir.path() / "prefs.db");
  expect_defaults(again.prefs());
}

TEST(GameManagerFirstStart, SecondLaunchRewritesNothing) {
  TempDir dir;
  {
    GameRun run(dir.path() / "prefs.db");
    GameManager& gm = *GameManager::instance;
    gm.setcoin(12);
    gm.setLevel(3);
    gm.setskin(5, 1);
    gm.set_name_from_server("ana");
    run.prefs().set_int("firsttime_genaral", 7);
  }
  GameRun run(dir.path() / "prefs.db");
  GameManager& gm = *GameManager::instance;
  EXPECT_EQ(gm.getcoin(), 12);
  EXPECT_EQ(gm.getlevel(), 3);
  EXPECT_EQ(gm.getskin(5), 1);
  EXPECT_EQ(gm.get_name_from_server(), "ana");
  EXPECT_EQ(run.prefs().get_int("firsttime_genaral"), 7);
}

using test_support::have_sqlite3;
using test_support::sqlite3_shell;

const std::string* line_with(const GameRun& run, std::initializer_list<const char*> parts) {
  auto it = std::find_if(run.lines.begin(), run.lines.end(), [&](const std::string& l) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const char* p) { return l.find(p) != std::string::npos; });
  });
  return it == run.lines.end() ? nullptr : &*it;
}

// A damaged or missing first-start marker never resets saved progress: the stored values stay,
// only the missing keys get their defaults, and an unreadable row that is replaced is kept aside.
TEST(GameManagerFirstStart, DamagedMarkerKeepsTheSavedProgress) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  struct Case {
    const char* name;
    const char* edit;
    int coin;            // read after the start
    const char* kept;    // the rows under copy keys afterwards
    const char* filled;  // a key whose default is written, besides the marker
  };
  const Case cases[] = {
      {"marker holds a text", "update prefs set value='zero' where key='firsttime_genaral'", 5000,
       "firsttime_genaral.unreadable|int|zero\n", nullptr},
      {"marker deleted", "delete from prefs where key='firsttime_genaral'", 5000, "", nullptr},
      {"marker and coin unreadable, a skin row gone",
       "update prefs set value='zero' where key='firsttime_genaral';"
       "update prefs set value='lots' where key='coin'; delete from prefs where key='skin9'",
       0, "coin.unreadable|int|lots\nfirsttime_genaral.unreadable|int|zero\n", "skin9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir.path() / "prefs.db";
    {
      GameRun run(file);
      GameManager& gm = *GameManager::instance;
      gm.setLevel(42);
      gm.setcoin(5000);
      gm.setskin(3, 1);
      gm.set_sound(0);
    }
    sqlite3_shell(file, c.edit);
    {
      GameRun run(file);
      GameManager& gm = *GameManager::instance;
      EXPECT_EQ(gm.getlevel(), 42);
      EXPECT_EQ(gm.getcoin(), c.coin);
      EXPECT_EQ(gm.getskin(3), 1);
      EXPECT_EQ(gm.get_sound(), 0);
      EXPECT_EQ(gm.getskin(9), 0);
      EXPECT_EQ(gm.get_range(), 20);
      EXPECT_EQ(run.prefs().get_int("firsttime_genaral", -1), 0);
      const std::string* said = line_with(run, {"firsttime_genaral", "saved progress", "kept"});
      ASSERT_TRUE(said) << "no line about the kept progress";
      if (c.filled) {
        EXPECT_NE(said->find(c.filled), std::string::npos) << *said;
      }
      EXPECT_EQ(said->find("level_general"), std::string::npos) << *said;
    }
    EXPECT_EQ(sqlite3_shell(file, "select key, kind, value from prefs where key like '%.unreadable%' "
                                  "order by key"),
              c.kept);
    GameRun again(file);  // the marker is back: nothing more is written or said
    EXPECT_EQ(GameManager::instance->getlevel(), 42);
    EXPECT_FALSE(line_with(again, {"saved progress"}));
  }
}

TEST(GameManagerAccessors, SettersStoreUnchangedUnderTheirKeys) {
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  GameManager& gm = *GameManager::instance;
  gm.set_actual_coin_add_stickman(-40);
  gm.set_range(2147483647);
  gm.set_sound(3);
  gm.setactivSkin(9);
  gm.set_ID_from_server("id-1");
  EXPECT_EQ(run.prefs().get_int("coin_stickman"), -40);
  EXPECT_EQ(gm.get_range(), 2147483647);
  EXPECT_EQ(gm.get_sound(), 3);
  EXPECT_EQ(run.prefs().get_int("activSkin"), 9);
  EXPECT_EQ(run.prefs().get_string("ID_server"), "id-1");
}

TEST(GameManagerAccessors, SkinKeysAreSkinAndTheDecimalNumber) {
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  GameManager& gm = *GameManager::instance;
  gm.setskin(7, 1);
  gm.setskin(14, 1);
  EXPECT_EQ(run.prefs().get_int("skin7"), 1);
  EXPECT_EQ(run.prefs().get_int("skin14"), 1);
  EXPECT_FALSE(run.prefs().has_key("skin07"));
  EXPECT_EQ(gm.getskin(15), 0);  // never written
  EXPECT_EQ(gm.getskin(13), 0);
}

TEST(GameManagerLifecycle, OneInstanceSurvivesLoadsAndCopiesRemoveThemselves) {
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  GameManager* first = GameManager::instance;
  run.seconds(6);  // the loader hands over to the game scene, which carries its own copy
  ASSERT_EQ(run.scene(), "levels");
  EXPECT_EQ(GameManager::instance, first);
  EXPECT_EQ(run.world().find_all_by_type<GameManager>().size(), 1u);
  EXPECT_TRUE(first->object().persistent());
}

TEST(GameManagerReset, DefaultsReturnWhenTheNextCopyIsCreated) {
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  run.seconds(6);
  GameManager& gm = *GameManager::instance;
  gm.setcoin(900);
  gm.setLevel(6);
  gm.set_damage(4);
  gm.setskin(3, 1);
  gm.setcountActive(2);
  gm.set_giant(20);
  const std::size_t loads = run.scenes.size();
  gm.resetall();
  // Only the marker is gone until a GameManager is created again.
  EXPECT_FALSE(run.prefs().has_key("firsttime_genaral"));
  EXPECT_EQ(gm.getcoin(), 900);
  EXPECT_EQ(gm.getskin(3), 1);
  run.frames(1);
  EXPECT_EQ(run.scenes.size(), loads + 1);
  EXPECT_EQ(run.scene(), "levels");
  expect_defaults(run.prefs());
}

TEST(GameManagerDeveloperKeys, UnlockedCoinsLevelAndReset) {
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  run.seconds(6);
  GameManager& gm = *GameManager::instance;

  gm.setcoin(12);
  std::size_t loads = run.scenes.size();
  run.key(eng::Key::U);
  EXPECT_EQ(gm.getcoin(), 5000);  // set, not added
  EXPECT_EQ(run.scenes.size(), loads + 1);

  gm.setLevel(4);
  loads = run.scenes.size();
  run.key(eng::Key::N);
  EXPECT_EQ(gm.getlevel(), 5);  // once, though the reloaded scene brings a second copy
  EXPECT_EQ(run.scenes.size(), loads + 1);
  run.frames(2);
  EXPECT_EQ(gm.getlevel(), 5);

  gm.setLevel(2147483647);  // the stored index never overflows
  run.key(eng::Key::N);
  EXPECT_EQ(gm.getlevel(), 2147483647);

  run.key(eng::Key::R);
  run.frames(1);
  expect_defaults(run.prefs());
  EXPECT_EQ(run.scene(), "levels");
}

}  // namespace
}  // namespace crewgun
