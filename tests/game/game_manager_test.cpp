/*
 * Runs the game against a preferences file in a temporary directory and checks how GameManager
 * fills, keeps, resets and reports saved progress. A test plays a relaunch by ending the scope of
 * one GameRun and building another on the same path, so whatever the second one reads came through
 * the file. Values are set through GameManager's accessors and checked against the raw keys from
 * run.prefs(), or the other way round. TempDir is declared before the GameRun that uses it, so it
 * is destroyed after it. GameManager::instance is fetched again after each new start, because a
 * pointer from an earlier run does not belong to the new one.
 */
#include "game/game_manager.h"

#include "bridge/qor_toast.h"
#include "engine/gui/text.h"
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

// The alternative held by value also picks the getter: expect_defaults reads an int entry with
// get_int and a text entry with get_string.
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

// ASSERT_TRUE leaves only this helper, so the first missing key ends the comparison here while the
// calling test carries on.
void expect_defaults(eng::Prefs& p) {
  for (const Default& d : defaults) {
    SCOPED_TRACE(d.key);
    ASSERT_TRUE(p.has_key(d.key));
    // No default is -1, so a value that cannot be read is not mistaken for a stored 0.
    if (auto* i = std::get_if<int>(&d.value)) EXPECT_EQ(p.get_int(d.key, -1), *i);
    else EXPECT_EQ(p.get_string(d.key), std::get<const char*>(d.value));
  }
  // The skin keys run from skin0 to skin14; this catches a loop that writes one too many.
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
    // Each value differs from its first-start default (0, 0, 0 and "none"), so a second launch
    // that wrote the defaults again would show.
    gm.setcoin(12);
    gm.setLevel(3);
    gm.setskin(5, 1);
    gm.set_name_from_server("ana");
    // The marker's own default is 0; with 7 stored, even a rewrite of the marker alone would be
    // noticed.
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

// Finds the first logged line that holds all the parts, in whatever order they stand, or null if
// there is none. The pointer refers into run.lines, so use it before the run logs more or ends.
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
  // The damage is done from outside the game through the sqlite3 shell, so without that program
  // there is nothing to test.
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  struct Case {
    const char* name;
    // SQL applied between the two starts; one string may hold several statements separated by
    // semicolons.
    const char* edit;
    int coin;            // read after the start
    // Each row reads key|kind|value and ends in a newline, in key order; an empty string means
    // that no copy was made.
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
      // All four values differ from the defaults; sound, for one, defaults to 1 and is stored as
      // 0, so a reset of any of them would fail below.
      gm.setLevel(42);
      gm.setcoin(5000);
      gm.setskin(3, 1);
      gm.set_sound(0);
    }
    // Both runs are scoped so that neither is alive while the shell edits the file.
    sqlite3_shell(file, c.edit);
    {
      GameRun run(file);
      GameManager& gm = *GameManager::instance;
      EXPECT_EQ(gm.getlevel(), 42);
      // In the last case the stored text "lots" is no number, so coin falls back to its default 0;
      // the other two cases keep 5000.
      EXPECT_EQ(gm.getcoin(), c.coin);
      EXPECT_EQ(gm.getskin(3), 1);
      EXPECT_EQ(gm.get_sound(), 0);
      EXPECT_EQ(gm.getskin(9), 0);
      EXPECT_EQ(gm.get_range(), 20);
      // The fallback -1 proves that the marker was written back as 0 and is not merely absent.
      EXPECT_EQ(run.prefs().get_int("firsttime_genaral", -1), 0);
      const std::string* said = line_with(run, {"firsttime_genaral", "saved progress", "kept"});
      ASSERT_TRUE(said) << "no line about the kept progress";
      if (c.filled) {
        // The message has to name the filled key. The getskin(9) check cannot tell, since a skin
        // without a row reads 0 as well.
        EXPECT_NE(said->find(c.filled), std::string::npos) << *said;
      }
      // level_general still had its stored 42, so it must not be listed among the keys that were
      // filled.
      EXPECT_EQ(said->find("level_general"), std::string::npos) << *said;
    }
    // Ordering by key makes the two-row case comparable as one string: coin.unreadable comes
    // before firsttime_genaral.unreadable.
    EXPECT_EQ(sqlite3_shell(file, "select key, kind, value from prefs where key like '%.unreadable%' "
                                  "order by key"),
              c.kept);
    GameRun again(file);  // the marker is back: nothing more is written or said
    EXPECT_EQ(GameManager::instance->getlevel(), 42);
    EXPECT_FALSE(line_with(again, {"saved progress"}));
  }
}

// Each accessor pair against the key text of the saved-progress table, both ways: the setter
// stores its argument unchanged under that key, and the getter reads what the key holds.
TEST(GameManagerAccessors, SettersStoreUnchangedUnderTheirKeys) {
  // Member function pointers let one loop drive every int accessor; the text accessors and the
  // indexed skin setter have other signatures and are checked separately below.
  struct Pair {
    const char* key;
    void (GameManager::*set)(int);
    int (GameManager::*get)();
  };
  const Pair pairs[] = {
      {"level_general", &GameManager::setLevel, &GameManager::getlevel},
      {"coin", &GameManager::setcoin, &GameManager::getcoin},
      {"coin_each_level", &GameManager::setcoin_each_level, &GameManager::getcoin_each_level},
      {"count_stickman", &GameManager::set_count_stickman, &GameManager::get_count_stickman},
      {"coin_stickman", &GameManager::set_actual_coin_add_stickman, &GameManager::get_actual_coin_add_stickman},
      {"coin_stickman_level", &GameManager::set_actual_stickman_level, &GameManager::get_actual_stickman_level},
      {"damage", &GameManager::set_damage, &GameManager::get_damage},
      {"coin_damage", &GameManager::set_actual_coin_damage, &GameManager::get_actual_coin_damage},
      {"coin_damage_level", &GameManager::set_actual_damage_level, &GameManager::get_actual_damage_level},
      {"range", &GameManager::set_range, &GameManager::get_range},
      {"coin_range", &GameManager::set_actual_coin_range, &GameManager::get_actual_coin_range},
      {"coin_range_level", &GameManager::set_actual_range_level, &GameManager::get_actual_range_level},
      {"sound", &GameManager::set_sound, &GameManager::get_sound},
      {"vibration", &GameManager::set_vibration, &GameManager::get_vibration},
      {"activSkin", &GameManager::setactivSkin, &GameManager::getactivSkin},
      {"count", &GameManager::setcountActive, &GameManager::getcountActive},
      {"breakable_obstacle", &GameManager::set_breakable_obstacle, &GameManager::get_breakable_obstacle},
      {"barrel", &GameManager::set_barrel, &GameManager::get_barrel},
      {"giant", &GameManager::set_giant, &GameManager::get_giant},
  };
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  GameManager& gm = *GameManager::instance;
  eng::Prefs& p = run.prefs();
  // Distinct values, edges among them, so a setter writing another pair's key shows.
  int value = 2147483647;
  // The values run 2147483647, -40, 960, 1960 and so on up to 16960 for the nineteenth pair, so no
  // two keys share one.
  for (const Pair& a : pairs) {
    SCOPED_TRACE(a.key);
    (gm.*a.set)(value);
    // The fallback value ^ 1 always differs from value, so a setter that stored under another key
    // cannot pass.
    EXPECT_EQ(p.get_int(a.key, value ^ 1), value);
    // Writing the negated value past the setter shows that the getter reads the store and not a
    // copy kept by the setter. The largest int negates without overflow.
    p.set_int(a.key, -value);
    EXPECT_EQ((gm.*a.get)(), -value);
    // Adding 1000 to 2147483647 would overflow a signed int, hence the jump to -40 after the first
    // pair.
    value = value == 2147483647 ? -40 : value + 1000;
  }
  // Restarts the same sequence, so each key is compared with the negated value the first loop left
  // in it.
  value = 2147483647;
  for (const Pair& a : pairs) {  // no later setter wrote over an earlier key
    EXPECT_EQ(p.get_int(a.key), -value) << a.key;
    value = value == 2147483647 ? -40 : value + 1000;
  }
  struct Text {
    const char* key;
    void (GameManager::*set)(std::string);
    std::string (GameManager::*get)();
  };
  const Text texts[] = {
      {"name_server", &GameManager::set_name_from_server, &GameManager::get_name_from_server},
      {"ID_server", &GameManager::set_ID_from_server, &GameManager::get_ID_from_server},
  };
  // The key is part of each text, so swapping the name and the ID would show.
  for (const Text& t : texts) {
    SCOPED_TRACE(t.key);
    (gm.*t.set)(std::string("set ") + t.key);
    EXPECT_EQ(p.get_string(t.key), std::string("set ") + t.key);
    p.set_string(t.key, std::string("stored ") + t.key);
    EXPECT_EQ((gm.*t.get)(), std::string("stored ") + t.key);
  }
  gm.set_win_bonus_unpaid(120);
  EXPECT_EQ(p.get_int("win_bonus_unpaid"), 120);
  // skin0 is the one skin that defaults to 1, so storing 0 is a real change, and the fallback -1
  // tells it from a missing key.
  gm.setskin(0, 0);
  EXPECT_EQ(p.get_int("skin0", -1), 0);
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

// The texts of the toasts on screen.
std::vector<std::string> toasts(eng::World& w) {
  std::vector<std::string> out;
  for (QorToast* t : w.find_all_by_type<QorToast>()) {
    std::vector<eng::Text*> labels;
    t->object().get_in_children(labels, true);
    // Only the first label counts as the toast's text; a toast without labels is left out.
    if (!labels.empty()) out.push_back(labels.front()->text);
  }
  return out;
}

// When the store cannot save (a disk full at the start, one failing in mid-session) the session
// runs on the stored progress and the player is told once, by a toast; the disk working again
// and failing again says nothing more. A store that saves says nothing.
TEST(GameManagerStore, ThePlayerIsToldOnceWhenProgressCannotBeSaved) {
  using State = eng::DiskSwitch::State;
  struct Case {
    const char* name;
    State at_start, from_one_second;
    bool told;
  };
  const Case cases[] = {
      {"a working disk", State::ok, State::ok, false},
      {"a full disk at the start", State::full, State::full, true},
      {"a disk failing from 1 s", State::ok, State::io_error, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir.path() / "prefs.db";
    {
      // An earlier run stores level 6 first, so that the run under test has progress to read even
      // when its disk is full from the start.
      GameRun earlier(file);
      GameManager::instance->setLevel(6);
    }
    // The test keeps its own share of the switch and changes the disk's state under the running
    // game.
    auto disk = std::make_shared<eng::DiskSwitch>(eng::DiskSwitch{c.at_start});
    GameRun run(file, {}, CREWGUN_CONTENT_DIR, disk);
    ASSERT_TRUE(run.started);
    GameManager& gm = *GameManager::instance;
    EXPECT_EQ(gm.getlevel(), 6);
    run.seconds(1);
    disk->state = c.from_one_second;
    // A changed value gives the store something to save in the new state; the frames that follow
    // give the toast time to appear.
    gm.setcoin(77);
    run.frames(2);
    const std::vector<std::string> none, told = {"进度无法保存"};
    EXPECT_EQ(toasts(run.world()), c.told ? told : none);
    disk->state = State::ok;
    gm.setcoin(78);
    run.seconds(2);
    // Once the disk works again the store must have caught up, with no write left waiting, before
    // the second failure is tried.
    EXPECT_TRUE(run.prefs().saving());
    EXPECT_EQ(run.prefs().unsaved(), 0u);
    disk->state = c.from_one_second;
    gm.setcoin(79);
    run.seconds(2);
    EXPECT_TRUE(toasts(run.world()).empty());
    // Counts the log lines of the whole session, both failures included, so a told case must give
    // exactly one.
    EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                            [](const std::string& l) { return l.find("progress cannot be saved") != std::string::npos; }),
              c.told ? 1 : 0);
  }
}

TEST(GameManagerLifecycle, OneInstanceSurvivesLoadsAndCopiesRemoveThemselves) {
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  GameManager* first = GameManager::instance;
  run.seconds(6);  // the loader hands over to the game scene, which carries its own copy
  ASSERT_EQ(run.scene(), "levels");
  EXPECT_EQ(GameManager::instance, first);
  // The game scene's copy must be gone from the world, not just passed over by the instance
  // pointer.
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
  // Taken just before the reset, so that the check below proves exactly one further scene load.
  const std::size_t loads = run.scenes.size();
  // This differs from a marker deleted between launches: there the stored values survive the next
  // start, whereas after resetall the next scene load puts the defaults back.
  gm.resetall();
  // Only the marker is gone until a GameManager is created again.
  EXPECT_FALSE(run.prefs().has_key("firsttime_genaral"));
  EXPECT_EQ(gm.getcoin(), 900);
  EXPECT_EQ(gm.getskin(3), 1);
  // The scene load happens within this frame; until then the old coin and skin values are still
  // readable.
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
  // Further frames give the reloaded scene's copy the chance to handle the key again, which would
  // raise the level to 6.
  run.frames(2);
  EXPECT_EQ(gm.getlevel(), 5);

  gm.setLevel(2147483647);  // the stored index never overflows
  run.key(eng::Key::N);
  EXPECT_EQ(gm.getlevel(), 2147483647);

  run.key(eng::Key::R);
  // The defaults return only when the reloaded scene creates a GameManager, so a frame is run
  // before they are compared.
  run.frames(1);
  expect_defaults(run.prefs());
  EXPECT_EQ(run.scene(), "levels");
}

}  // namespace
}  // namespace crewgun
