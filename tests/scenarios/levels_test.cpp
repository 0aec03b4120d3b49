// The twenty shipped levels through the headless host: each loads whole, lists what it places,
// lies on one unbroken track and ends in a finish area 25 to 45 s ahead at the player's speed;
// and a sample of them is won by a player who steers well (the autoplayer's steering with its
// good skill), from the saved progress a player
// reaching that level would have: the earlier wins' difficulty and completion bonus, and the
// upgrades bought, cheapest first, with nothing but those bonuses.
#include "engine/content/content.h"
#include "engine/core/services.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/prefs.h"
#include "game/barell_explosive.h"
#include "game/breakable_obstacle.h"
#include "game/collect_money.h"
#include "game/collectable_stickman.h"
#include "game/create_level.h"
#include "game/finish_level.h"
#include "game/game_manager.h"
#include "game/gate_operation.h"
#include "game/generate_breakable_finish.h"
#include "game/giant_escaping.h"
#include "game/manage_level.h"
#include "game/obstacle.h"
#include "game/player_controller.h"
#include "game/safe_level.h"
#include "game/upgrades.h"
#include "support/game_fixture.h"
#include "support/spawn.h"
#include "support/temp_dir.h"
#include "tools/autoplay/run_steering.h"
#include "tools/autoplay/upgrade_policy.h"
#include "ui/ui_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace crewgun {
namespace {

constexpr int shipped_levels = 20;
constexpr int safe_levels[] = {6, 10, 14, 18, 20};  ///< the levels that end in a safe

// ---------------------------------------------------------------- the store a player has

// The saved progress on reaching `level` (from 1): every earlier level won, each paying only its
// plain completion bonus (the spin declined, no coin picked up), spent before each level by the
// autoplayer's policy: the cheapest upgrade first (the upgrade table's order on a tie).
struct Store {
  int level, coins = 0;
  std::array<int, upgrades::count> upgrade_level{};  ///< in the upgrade table's order

  int price(upgrades::Kind k) const { return upgrades::of(k).price_after(upgrade_level[std::size_t(k)]); }
  int value(upgrades::Kind k) const { return upgrades::of(k).value_after(upgrade_level[std::size_t(k)]); }
};

Store store_at(int level) {
  Store s{level};
  s.upgrade_level.fill(upgrades::start_level);
  for (int won = 1; won < level; ++won) {
    s.coins += 75 + 35 * (won - 1);
    for (;;) {
      autoplay::Prices prices{};
      for (std::size_t i = 0; i < upgrades::count; ++i) prices[i] = s.price(upgrades::kind_at(i));
      const std::optional<autoplay::Offer> buy = autoplay::next_purchase(prices, s.coins);
      if (!buy) break;
      s.coins -= s.price(*buy);
      ++s.upgrade_level[std::size_t(*buy)];
    }
  }
  return s;
}

void apply(const Store& s, GameManager& gm) {
  const int wins = s.level - 1;
  gm.setLevel(wins);
  gm.setcoin(s.coins);
  gm.setcoin_each_level(75 + 35 * wins);
  gm.set_breakable_obstacle(5 + 5 * wins);
  gm.set_barrel(10 + 2 * wins);
  gm.set_giant(6 + wins);
  eng::Prefs& store = *gm.services().get<eng::Prefs>();
  for (std::size_t i = 0; i < upgrades::count; ++i) {
    const upgrades::Upgrade& u = upgrades::table[i];
    store.set_int(u.price_key, s.price(upgrades::kind_at(i)));
    store.set_int(u.level_key, s.upgrade_level[i]);
    store.set_int(u.value_key, s.value(upgrades::kind_at(i)));
  }
  for (int k = 1; k <= std::min(wins, 2); ++k) gm.setskin(k, 1);  // the first two wins' skins
  gm.setcountActive(1 + std::min(wins, 2));
}

TEST(LevelStore, TheModelledProgressFollowsTheWinsAndThePrices) {
  using upgrades::Kind;
  const Store first = store_at(1);
  EXPECT_EQ(first.coins, 0);
  EXPECT_EQ(first.value(Kind::damage), 1);
  EXPECT_EQ(first.value(Kind::range), 20);
  // One win pays 75: damage for 55, 20 left.
  const Store second = store_at(2);
  EXPECT_EQ(second.coins, 20);
  EXPECT_EQ(second.value(Kind::damage), 3);
  EXPECT_EQ(second.price(Kind::damage), 230);
  // Two wins, 75 + 110: then range for 55 and stickmen for 75, 0 left.
  const Store third = store_at(3);
  EXPECT_EQ(third.coins, 0);
  EXPECT_EQ(third.value(Kind::range), 22);
  EXPECT_EQ(third.value(Kind::stickman), 2);
  const Store last = store_at(20);
  EXPECT_EQ(last.value(Kind::damage) + last.value(Kind::range) + last.value(Kind::stickman), 13 + 30 + 6);
}

// ---------------------------------------------------------------- every level

// The game scene on a fresh store, its runner standing still; levels are built beside it by the
// test from their templates, one at a time.
class Shelf : public test_support::StoredScene {
 public:
  eng::Content& content() { return *world().services().get<eng::Content>(); }
};

template <class T>
bool listed_as(const ManageLevel::List& list, const char* what, const std::string& level) {
  bool ok = true;
  for (const eng::ObjectRef& r : list) {
    eng::GameObject* o = r.get();
    if (!o || !o->get<T>()) {
      ADD_FAILURE() << level << ": a " << what << " entry is " << (o ? o->name + " without its component" : "missing");
      ok = false;
    }
  }
  return ok;
}

TEST(Levels, EachLoadsWholeOnOneTrackAndEndsInAFinish25To45SecondsAhead) {
  Shelf s;
  ASSERT_EQ(CreateLevel::authored_levels(s.content()), shipped_levels);
  EXPECT_EQ(CreateLevel::level_number(shipped_levels, shipped_levels), 1) << "past the last, the cycle starts again";
  EXPECT_EQ(CreateLevel::level_number(2 * shipped_levels - 1, shipped_levels), shipped_levels);
  const float speed = s.player().speed_player;
  ASSERT_GT(speed, 0.0f);
#define CREWGUN_HAZARD_NAME(name, placeholder, tried) #name,
  const char* const hazard_names[] = {CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_NAME)};
#undef CREWGUN_HAZARD_NAME
  int hazard_lists[std::size(hazard_names)] = {}, giants = 0, barrels = 0;
  std::vector<int> with_safe;
  for (int n = 1; n <= shipped_levels; ++n) {
    const std::string name = "level_" + std::to_string(n);
    SCOPED_TRACE(name);
    eng::GameObject* level = s.content().instantiate("_levels/" + name, s.world());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name, name);
    level->transform.set_position({0, -50, 0});  // below the scene's own level, out of the runner's way
    const ManageLevel* lists = level->get<ManageLevel>();
    ASSERT_NE(lists, nullptr);

    // Every list entry is there and is what its list says.
    listed_as<BreakableObstacle>(lists->breakable_obstacle, "block", name);
    listed_as<BreakableObstacle>(lists->breakable_obstacle_money, "coin block", name);
    listed_as<BreakableObstacle>(lists->breakable_obstacle_stickman, "stickman block", name);
    for (const eng::ObjectRef& r : lists->breakable_obstacle_money) {
      if (r.get()) {
        EXPECT_TRUE(r.get()->get<BreakableObstacle>()->has_money) << r.get()->name;
      }
    }
    for (const eng::ObjectRef& r : lists->breakable_obstacle_stickman) {
      if (r.get()) {
        EXPECT_TRUE(r.get()->get<BreakableObstacle>()->has_stickman) << r.get()->name;
      }
    }
    listed_as<BarellExplosive>(lists->explosive_barrel, "barrel", name);
    listed_as<GiantEscaping>(lists->escaping_giant, "giant", name);
    listed_as<GateOperation>(lists->gates, "gate", name);
    listed_as<CollectMoney>(lists->money, "coin", name);
    listed_as<CollectableStickman>(lists->collectable_stickman, "stickman", name);
#define CREWGUN_HAZARD_LIST(name, placeholder, tried) &lists->name,
    const ManageLevel::List* hazards[] = {CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_LIST)};
#undef CREWGUN_HAZARD_LIST
    for (std::size_t i = 0; i < std::size(hazards); ++i) {
      listed_as<Obstacle>(*hazards[i], "hazard", name);
      hazard_lists[i] += int(hazards[i]->size());
    }
    EXPECT_FALSE(lists->breakable_obstacle.empty() && lists->breakable_obstacle_money.empty());
    EXPECT_FALSE(lists->gates.empty());
    barrels += int(lists->explosive_barrel.size());
    giants += int(lists->escaping_giant.size());

    // The finish: its line, then rows or the safe, and the end wall that ends a run at the last.
    eng::GameObject* finish = lists->finish.get();
    ASSERT_NE(finish, nullptr);
    std::vector<FinishLevel*> lines;
    finish->get_in_children(lines);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<SafeLevel*> safe;
    finish->get_in_children(safe);
    if (!safe.empty()) with_safe.push_back(n);
    std::vector<Obstacle*> ends;
    finish->get_in_children(ends);
    float end_z = -1e9f;
    for (Obstacle* o : ends)
      if (!o->object().get<SafeLevel>()) end_z = std::max(end_z, o->transform().position().z);
    std::vector<GenerateBreakableFinish*> rows;
    finish->get_in_children(rows);
    ASSERT_FALSE(rows.empty());
    float first_row = 1e9f;
    for (GenerateBreakableFinish* r : rows) first_row = std::min(first_row, r->transform().position().z);
    const float origin = level->transform.position().z;
    const float line_z = lines[0]->transform().position().z - origin;
    first_row -= origin;
    end_z -= origin;
    EXPECT_GT(first_row, line_z);
    EXPECT_GT(end_z, first_row);
    // A run lasts from the start line to the first row the player touches (its front 0.8 ahead
    // of its centre, a block's reach 0.8 before its row) at the earliest, to the end wall at the
    // latest.
    EXPECT_GE((first_row - 1.6f) / speed, 25.0f);
    EXPECT_LE(end_z / speed, 45.0f);

    // One unbroken ground from behind the start line to the finish's own ground, and every track
    // object on it, before the finish line.
    eng::GameObject* track = level->find_child("Track");
    ASSERT_NE(track, nullptr);
    const float track_from = track->transform.local_position.z - track->transform.local_scale.z / 2;
    const float track_to = track->transform.local_position.z + track->transform.local_scale.z / 2;
    EXPECT_LE(track_from, -5.0f);
    EXPECT_GE(track_to, line_z - 2.0f) << "the finish's ground starts 2 before its line";
    EXPECT_LT(track_to, line_z + 1.0f);
    EXPECT_NE(track->find_child("ground"), nullptr);
    for (const char* group : {"TrackObjects", "Pickups"}) {
      eng::GameObject* g = level->find_child(group);
      ASSERT_NE(g, nullptr);
      for (std::size_t i = 0; i < g->child_count(); ++i) {
        const glm::vec3 at = g->child(i)->transform.local_position;
        EXPECT_LE(std::abs(at.x), 3.5f) << g->child(i)->name;
        EXPECT_GT(at.z, 5.0f) << g->child(i)->name;
        EXPECT_LT(at.z, line_z - 8.0f) << g->child(i)->name << ": clear of the finish line";
      }
    }
    s.world().destroy(*level);
    s.run().frames(1);
  }
  // Across the levels: every hazard, the barrels, the giant and the safe.
  for (std::size_t i = 0; i < std::size(hazard_names); ++i) EXPECT_GT(hazard_lists[i], 0) << hazard_names[i];
  EXPECT_GT(barrels, 0);
  EXPECT_GT(giants, 0);
  EXPECT_EQ(with_safe, std::vector<int>(std::begin(safe_levels), std::end(safe_levels)));
}

// The level files and the hazard templates are their generators' output, and the level plans
// pass the generator's own checks (each line block breaks in time at the modelled firepower, a
// lane stays open past every hazard, every run lasts 25 to 45 s).
TEST(Levels, TheFilesAreWhatTheirGeneratorsWrite) {
  if (!std::filesystem::exists(test_support::system_python())) GTEST_SKIP() << "no /usr/bin/python3";
  for (const char* tool : {"make_levels.py", "make_hazards.py"}) {
    SCOPED_TRACE(tool);
    test_support::TempDir out("crewgun-levels");
    const test_support::Exit e = test_support::check_generator(tool, out.path());
    EXPECT_EQ(e.code, 0) << e.out << e.err;
  }
}

// ---------------------------------------------------------------- winning a level

int count(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

// A level played from the store it is reached with, steered by the autoplayer with `skill`: the
// tap that starts the run, then the steering to the run's end.
class LevelPlay {
 public:
  LevelPlay(int number, const autoplay::Skill& skill, const std::filesystem::path& content_dir = CREWGUN_CONTENT_DIR)
      : store_(store_at(number)), scene_([this](GameManager& gm) { apply(store_, gm); }, "levels", content_dir),
        skill_(skill) {
    run().frames(1);  // the finish rows build
  }

  test_support::GameRun& run() { return scene_.run(); }
  eng::World& world() { return scene_.world(); }
  PlayerController& player() { return scene_.player(); }
  const Store& store() const { return store_; }
  eng::GameObject* level() { return CreateLevel::instance ? CreateLevel::instance->level() : nullptr; }

  /// Plays to the run's end (at most a minute), then a second on for the last coin flights.
  void play() {
    PlayerController& p = player();
    auto& input = run().rt().scripted_input();
    input.press({540, 1200});  // the tap on the pre-run screen starts the run
    run().frames(1);
    input.release();
    run().frames(1);
    ASSERT_TRUE(p.game_run);
    autoplay::RunSteering steering(input, skill_, 1);
    steering.begin(*level());
    run().frames(1);
    least_crew = p.count_stickman;
    while (p.game_run && frames < 60 * 60) {
      steering.steer(p, test_support::GameRun::dt);
      run().frames(1);
      ++frames;
      least_crew = std::min(least_crew, p.count_stickman);
      if (!p.is_finish) touched_before_line = count(run().lines, "obstcale");
    }
    steering.end();
    run().seconds(1.0);
  }

  int frames = 0, least_crew = 0, touched_before_line = 0;

 private:
  Store store_;
  test_support::StoredScene scene_;
  autoplay::Skill skill_;
};

class Sample : public testing::TestWithParam<int> {};

TEST_P(Sample, ASteeringPlayerWinsItFromTheStoreItIsReachedWith) {
  const int number = GetParam();
  LevelPlay play(number, autoplay::Skill::good());
  PlayerController& p = play.player();
  eng::GameObject* level = play.level();
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->name, "level_" + std::to_string(number));
  ASSERT_EQ(p.distance_ray, play.store().value(upgrades::Kind::range));
  const int crew_at_start = p.count_stickman;

  std::vector<eng::ObjectId> spilling_ids;  // the coin and stickman blocks
  for (const ManageLevel::List* list : {&level->get<ManageLevel>()->breakable_obstacle_money,
                                        &level->get<ManageLevel>()->breakable_obstacle_stickman})
    for (const eng::ObjectRef& r : *list) spilling_ids.push_back(r.get()->id());
  play.play();
  const std::vector<std::string>& lines = play.run().lines;

  ASSERT_NE(UiManager::instance, nullptr);
  EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  EXPECT_EQ(count(lines, "show_lose"), 0);
  EXPECT_EQ(p.current_anim, "dance");
  EXPECT_TRUE(p.is_finish) << "over the finish line";
  const float seconds = float(play.frames) * float(test_support::GameRun::dt);
  EXPECT_GE(seconds, 25.0f);
  EXPECT_LE(seconds, 45.0f);
  EXPECT_EQ(play.touched_before_line, 0) << "no hazard and no whole block on the way";
  EXPECT_GE(play.least_crew, crew_at_start) << "no panel that takes";
  // The firepower the store gives breaks the blocks the line leads to: most coin and stickman
  // blocks are gone, and a finish row (or the safe) paid out before the run ended.
  int broken = 0;
  for (const eng::ObjectId id : spilling_ids) broken += play.world().resolve(id) == nullptr;
  EXPECT_GE(2 * broken, int(spilling_ids.size())) << broken << " of " << spilling_ids.size();
  EXPECT_GE(count(lines, "collect_finish") + count(lines, "collect"), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, Sample, testing::Values(2, 5, 9, 10, 20),
                         [](const testing::TestParamInfo<int>& i) { return "level_" + std::to_string(i.param); });

// On every level that ends in a safe, a player of average hand (late, slow, wavering) with the
// store the level is reached with runs the lane its rows leave open, shoots the safe open before
// touching it and catches its money.
class SafeSample : public testing::TestWithParam<int> {};

TEST_P(SafeSample, AnAveragePlayerReachesTheSafeAndOpensIt) {
  LevelPlay play(GetParam(), autoplay::Skill::average());
  std::vector<SafeLevel*> safe;
  ASSERT_NE(play.level(), nullptr);
  play.level()->get_in_children(safe);
  ASSERT_EQ(safe.size(), 1u);
  const int health = safe[0]->health;
  play.play();
  ASSERT_NE(UiManager::instance, nullptr);
  EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  EXPECT_LE(safe[0]->health, 0) << "of " << health;
  EXPECT_FALSE(safe[0]->object().get<eng::BoxCollider>()->enabled()) << "open: the runner passes";
  EXPECT_EQ(count(play.run().lines, "collect"), 1) << "its money reached the runner";
}

INSTANTIATE_TEST_SUITE_P(Levels, SafeSample, testing::ValuesIn(safe_levels),
                         [](const testing::TestParamInfo<int>& i) { return "level_" + std::to_string(i.param); });

// ---------------------------------------------------------------- tags

// What a played level did: its log, the sounds by frame and source, and how it ended.
struct Played {
  std::vector<std::string> lines, sounds;
  int frames = 0, crew = 0, coins = 0;
  bool won = false;
};

Played play_level(int number, const std::filesystem::path& content_dir) {
  LevelPlay play(number, autoplay::Skill::average(), content_dir);
  play.play();
  Played out;
  out.lines = play.run().lines;
  for (const auto& p : play.run().sounds().plays())
    out.sounds.push_back(std::to_string(p.frame) + " " + p.clip + " " + p.source);
  out.frames = play.frames;
  out.crew = play.player().count_stickman;
  out.coins = GameManager::instance ? GameManager::instance->getcoin() : -1;
  out.won = UiManager::instance && UiManager::instance->ending() == UiManager::Ending::win;
  return out;
}

// Code knows tags by id: with every tag renamed in project.json and in the content using it, a
// level holding each of them (the runner, gates, blocks, hazards, a barrel, the giant, the safe,
// the camera) plays exactly as with the shipped names.
TEST(Levels, ALevelPlaysTheSameWithEveryTagRenamed) {
  namespace fs = std::filesystem;
  test_support::TempDir dir("crewgun-tags");
  const fs::path content = dir.path() / "content";
  fs::copy(CREWGUN_CONTENT_DIR, content, fs::copy_options::recursive);
  const std::string renamed = "renamed_";
  nlohmann::json project = nlohmann::json::parse(test_support::read_file(content / "project.json"));
  std::vector<std::string> names;
  for (auto& [id, name] : project["tags"].items()) {
    names.push_back(name.get<std::string>());
    name = renamed + names.back();
  }
  ASSERT_FALSE(names.empty());
  std::ofstream(content / "project.json") << project.dump();
  int uses = 0;
  for (const auto& e : fs::recursive_directory_iterator(content)) {
    if (!e.is_regular_file() || e.path().extension() != ".json" || e.path().filename() == "project.json") continue;
    std::string text = test_support::read_file(e.path());
    for (const std::string& name : names)
      for (const std::string& from : {"\"tag\":\"" + name + "\"", "\"tag\": \"" + name + "\""})
        for (std::size_t at; (at = text.find(from)) != std::string::npos; ++uses)
          text.replace(at, from.size(), "\"tag\": \"" + renamed + name + "\"");
    std::ofstream(e.path(), std::ios::binary) << text;
  }
  ASSERT_GE(uses, int(names.size())) << "each tag is used";

  constexpr int level = 10;  // a barrel, the giant and the safe beside blocks, gates and hazards
  const Played shipped = play_level(level, CREWGUN_CONTENT_DIR);
  const Played renamed_run = play_level(level, content);
  ASSERT_TRUE(shipped.won);
  EXPECT_TRUE(renamed_run.won);
  EXPECT_EQ(renamed_run.frames, shipped.frames);
  EXPECT_EQ(renamed_run.crew, shipped.crew);
  EXPECT_EQ(renamed_run.coins, shipped.coins);
  EXPECT_EQ(renamed_run.lines, shipped.lines);
  EXPECT_EQ(renamed_run.sounds, shipped.sounds);
}

}  // namespace
}  // namespace crewgun
