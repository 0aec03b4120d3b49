// The level loader: which level template a stored level index builds (cycling past the last
// authored level), and the difficulty pass that gives the level's blocks, barrels and giants
// their health from the second level on. Small authored levels in a scratch content folder show
// the index rule; the real first level shows the pass on real templates.
#include "engine/gui/text_mesh.h"
#include "game/barell_explosive.h"
#include "game/breakable_obstacle.h"
#include "game/count_text.h"
#include "game/create_level.h"
#include "game/game_manager.h"
#include "game/giant_escaping.h"
#include "game/manage_level.h"
#include "support/content_fixture.h"
#include "support/dump_view.h"
#include "support/game_fixture.h"
#include "support/spawn.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace crewgun {
namespace {

using nlohmann::json;

// A level named level_<n> with one block, one barrel and one giant listed by its ManageLevel
// (or nothing listed at all, `empty`).
std::string level_file(int n, bool empty) {
  // The refs below are paths that start at the level's root, so they are built from the same
  // string that names the root object.
  const std::string root = "level_" + std::to_string(n);
  // The authored label is auto-sized at 13, unlike the fixed 8.5 expected after the difficulty
  // pass, so a label shows whether the pass reached it.
  auto label = [](int size) {
    return json{{"name", "label"},
                {"components", {{{"type", "TextMesh"}, {"fields", {{"auto_size", true}, {"font_size", size}}}}}}};
  };
  // With `empty` this stays an object without fields, so ManageLevel is authored with no list at
  // all. The three children are still written; they are just not listed.
  json lists = json::object();
  if (!empty)
    lists = {{"breakable_obstacle", {{{"ref", root + "/block"}}}},
             {"explosive_barrel", {{{"ref", root + "/barrel"}}}},
             {"escaping_giant", {{{"ref", root + "/giant"}}}}};
  json level = {{"name", root}, {"components", {{{"type", "ManageLevel"}, {"fields", lists}}}}};
  // The authored counts of 3 lie below the bases the index test stores (20, 30 and 40), so a count
  // still at 3 there cannot be taken for one drawn from a base.
  level["children"] = {
      {{"name", "block"},
       {"components", {{{"type", "BreakableObstacle"}, {"fields", {{"txt_count", {{"ref", root + "/block/label"}}}, {"total_count", 3}}}}}},
       {"children", {label(13)}}},
      {{"name", "barrel"},
       {"components", {{{"type", "BarellExplosive"}, {"fields", {{"txt_count", {{"ref", root + "/barrel/label"}}}, {"total_count", 3}}}}}},
       {"children", {label(13)}}},
      {{"name", "giant"},
       {"position", {0, 0, 50}},
       {"components", {{{"type", "GiantEscaping"}, {"fields", {{"healt_text", {{"ref", root + "/giant/label"}}}, {"healt", 3}, {"health_max", 3}}}}}},
       {"children", {label(13)}}}};
  return level.dump();
}

// A game scene of the progress store, the screen, the sound player and the level creator, over
// `levels` authored levels; level_3 lists nothing.
class Authored {
 public:
  Authored(int levels, const std::function<void(GameManager&)>& progress) {
    namespace fs = std::filesystem;
    const fs::path real = CREWGUN_CONTENT_DIR;
    // The real project file is kept except for its scene list, which is cut to the one scene this
    // folder provides.
    json project = json::parse(test_support::read_file(real / "project.json"));
    project["scenes"] = {"game"};
    // Copying a single file does not create missing parent folders, so the target folder has to
    // exist first.
    fs::create_directories(content_.content() / "resources");
    fs::copy(real / "resources/sound_manager.json", content_.content() / "resources/sound_manager.json");
    // Without the recursive option only the files directly inside the folder would be copied, not
    // those in its subfolders.
    fs::copy(real / "resources/sounds", content_.content() / "resources/sounds", fs::copy_options::recursive);
    eng::test::Files files{{"project.json", project.dump()},
                           {"resources/level creator.json", R"({"name": "level creator", "components": [{"type": "CreateLevel"}]})"},
                           {"scenes/game.json", R"({"objects": [
                              {"name": "GameManager", "components": [{"type": "GameManager"}]},
                              {"name": "UiManager", "components": [{"type": "UiManager"}]},
                              {"template": "sound_manager"},
                              {"template": "level creator"}]})"}};
    // Files are numbered from 1, while the stored index starts at 0. With `levels` 0 the loop adds
    // nothing and the scene has no level to build.
    for (int n = 1; n <= levels; ++n) files.push_back({"resources/_levels/level_" + std::to_string(n) + ".json", level_file(n, n == 3)});
    content_.write(files);
    // A first launch writes the defaults; the progress is edited; the scene is built again.
    { test::GameRun first(content_.content() / "../prefs.db", "game", content_.content()); }
    {
      // The inner block ends this run before the next one opens the same prefs file. This scene
      // was built from the progress stored before the edit, so the tests cannot use its level.
      test::GameRun edit(content_.content() / "../prefs.db", "game", content_.content());
      if (GameManager::instance) progress(*GameManager::instance);
    }
    // This run is held by pointer because it can start only after the content is written and the
    // progress edited, both of which happen in the constructor's body.
    run_ = std::make_unique<test::GameRun>(content_.content() / "../prefs.db", "game", content_.content());
    run_->frames(2);
  }
  test::GameRun& run() { return *run_; }
  // Null stands for two cases: no level creator in the scene, or a creator that holds no level.
  eng::GameObject* level() const { return CreateLevel::instance ? CreateLevel::instance->level() : nullptr; }

 private:
  // Declared before run_ and so destroyed after it: the content folder is still there while the
  // run shuts down.
  eng::test::ContentDir content_;
  std::unique_ptr<test::GameRun> run_;
};

TEST(LevelLoad, TheStoredIndexPicksTheLevelAndCyclesPastTheLast) {
  struct Case {
    int index;
    const char* built;
    bool difficulty;  ///< the block's health comes from the stored base (20)
  };
  // With four levels the number is index % 4 + 1: index 4 gives 1 and index 9 gives 2. Indices 0
  // and 4 both build level_1, yet only 4 expects the stored bases, because the difficulty pass
  // goes by the stored index and not by the level's number.
  for (const Case c : {Case{0, "level_1", false}, Case{1, "level_2", true}, Case{3, "level_4", true},
                       Case{4, "level_1", true}, Case{9, "level_2", true}, Case{2, "level_3", false}}) {
    SCOPED_TRACE(c.index);
    Authored a(4, [&](GameManager& gm) {
      gm.setLevel(c.index);
      gm.set_breakable_obstacle(20);
      gm.set_barrel(30);
      gm.set_giant(40);
    });
    // The lines below dereference the level, so a missing one has to end the test here.
    ASSERT_NE(a.level(), nullptr);
    EXPECT_EQ(a.level()->name, c.built);
    // Cycling affects the choice of template and is not written back: index 9 builds level_2 and
    // stays 9.
    EXPECT_EQ(GameManager::instance->getlevel(), c.index) << "the stored index is kept";
    const ManageLevel& lists = *a.level()->get<ManageLevel>();
    // `built` is a C string; without the conversion, == would compare addresses instead of text.
    if (std::string(c.built) == "level_3") {
      EXPECT_TRUE(lists.breakable_obstacle.empty()) << "a level with empty lists loads and sets nothing";
      // Leaving here also keeps the at(0) calls below from throwing on the empty lists.
      continue;
    }
    auto& block = *lists.breakable_obstacle.at(0).get()->get<BreakableObstacle>();
    auto& barrel = *lists.explosive_barrel.at(0).get()->get<BarellExplosive>();
    auto& giant = *lists.escaping_giant.at(0).get()->get<GiantEscaping>();
    // A count is drawn at random from base to 2 * base - 1, so base 20 gives 20 to 39. The checks
    // test these bounds, not exact values.
    if (c.difficulty) {
      EXPECT_GE(block.total_count, 20);
      EXPECT_LE(block.total_count, 39);
      EXPECT_GE(barrel.total_count, 30);
      EXPECT_LE(barrel.total_count, 59);
      EXPECT_GE(giant.healt, 40);
      EXPECT_LE(giant.healt, 79);
      // The maximum has to move with the health; left at the authored 3 it would lie below the new
      // value.
      EXPECT_EQ(giant.health_max, giant.healt);
      for (eng::TextMesh* label : {block.txt_count.get(), barrel.txt_count.get(), giant.healt_text.get()}) {
        EXPECT_FALSE(label->auto_size);
        EXPECT_FLOAT_EQ(label->font_size, 8.5f);
      }
    } else {
      // The stored base of 20 must have no effect at index 0; a block that took it would exceed
      // the upper bound of 4.
      EXPECT_GE(block.total_count, 1) << "the first level's blocks draw 1 to 4";
      EXPECT_LE(block.total_count, 4);
      EXPECT_EQ(barrel.total_count, 3) << "authored";
      EXPECT_EQ(giant.healt, 3) << "authored";
      EXPECT_TRUE(block.txt_count->auto_size);
    }
  }
}

TEST(LevelLoad, WithoutAnyAuthoredLevelTheSceneLoadsWithoutOneAndSaysSo) {
  // An index of 5 with no levels is the case where cycling would divide by zero, so the empty set
  // needs its own path.
  Authored a(0, [](GameManager& gm) { gm.setLevel(5); });
  EXPECT_EQ(a.level(), nullptr);
  EXPECT_NE(std::find_if(a.run().lines.begin(), a.run().lines.end(),
                         [](const std::string& l) { return l.find("no level is authored") != std::string::npos; }),
            a.run().lines.end());
}

TEST(LevelLoad, LevelNumbersCycleThroughTheAuthoredLevels) {
  struct Case {
    int index, authored, number;
  };
  // 45 % 20 + 1 is 6. The largest int gives 7 + 1 = 8, and adding 1 before the remainder would
  // overflow. For -1 the plain formula would give 0, but the first level is expected. Number 0 is
  // the answer when nothing is authored.
  for (const Case c : {Case{0, 20, 1}, Case{3, 20, 4}, Case{19, 20, 20}, Case{20, 20, 1}, Case{45, 20, 6},
                       Case{2147483647, 20, 8}, Case{-1, 20, 1}, Case{7, 1, 1}, Case{7, 0, 0}})
    EXPECT_EQ(CreateLevel::level_number(c.index, c.authored), c.number) << c.index << " of " << c.authored;
}

// A first level the game cannot build, in a copy of the real content, through the game binary:
// the headless run stops with status 1 and says why, and the main screen shows the level fault
// screen instead of the play control, so no run starts on a scene without a track.
TEST(LevelLoad, ALevelThatCannotBeBuiltShowsTheFaultScreenAndTheRunExits1) {
  namespace fs = std::filesystem;
  test_support::TempDir dir;
  const fs::path content = dir.path() / "content";
  fs::copy(CREWGUN_CONTENT_DIR, content, fs::copy_options::recursive);
  const fs::path level_file = content / "resources/_levels/level_1.json";
  // Read before the loop below overwrites this file; the gate case is built from it.
  const json real = json::parse(test_support::read_file(level_file));
  // One child more than the 50000 objects a build may make, so the limit is passed even without
  // counting the root.
  json crowded = {{"name", "level_1"}, {"children", json::array()}};
  for (int i = 0; i < 50'001; ++i) crowded["children"].push_back({{"name", "c"}});
  json huge_gate = real;
  // Both loops take references, so the override lands in huge_gate itself. The rest of the real
  // level stays as it was, which leaves the gate's number as the one changed value.
  for (json& group : huge_gate["children"])
    for (json& o : group["children"])
      if (o.value("name", "") == "gate_0")
        o["overrides"] = {{{"path", "left"}, {"components", {{"GateChild", {{"nbr_opeartion", 2147483647}}}}}}};
  const struct {
    const char* what;
    std::string text;
    std::string fault;
  } cases[] = {
      {"not JSON", R"({"name": "level_1", "children": [)", "resources/_levels/level_1.json: not valid JSON"},
      {"past the objects of one build", crowded.dump(),
       R"(resources/_levels/level_1.json: object "level_1/c": the build makes more than 50000 objects)"},
      {"a gate past what its label holds", huge_gate.dump(),
       R"(resources/_levels/level_1.json: object "level_1/TrackObjects/gate_0/left": component "GateChild": )"
       R"(field "nbr_opeartion": out of range: expected 0 to 999, got 2147483647)"},
  };
  // Numbers the prefs files, so each case starts on its own store and no progress carries over.
  int runs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the game starts. Truncating matters because a shorter text can follow a longer one.
    std::ofstream(level_file, std::ios::binary | std::ios::trunc) << c.text;
    const fs::path dump_file = dir.path() / "dump.json";
    const auto e = test_support::spawn_game({"--headless", "--content", content.string(), "--prefs",
                                             (dir.path() / ("p" + std::to_string(++runs) + ".db")).string(), "--scene",
                                             "levels", "--seconds", "2", "--dump", dump_file.string()},
                                            dir.path());
    EXPECT_EQ(e.code, 1);
    EXPECT_NE(e.err.find(c.fault), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("crewgun: the level \"_levels/level_1\" (resources/_levels/level_1.json) cannot be built, "
                         "so no run can start"),
              std::string::npos)
        << e.err;
    // With exceptions turned off, malformed text yields a discarded value instead of throwing out
    // of the test.
    const json dump = json::parse(test_support::read_file(dump_file), nullptr, false);
    const json* ingame = test_support::dumped_object(dump, "Canvas/ingame");
    const json* screen = test_support::dumped_object(dump, "Canvas/level_fault_panel");
    const json* player = test_support::dumped_fields(dump, "Player", "PlayerController");
    ASSERT_TRUE(ingame && screen && player) << "the dump is written";
    EXPECT_EQ((*ingame)["active"], false) << "no play control";
    EXPECT_EQ((*screen)["active"], true);
    EXPECT_EQ((*player)["game_run"], false);
  }
}

// ---------------------------------------------------------------- the real first level

std::vector<BreakableObstacle*> listed_blocks(const ManageLevel& lists) {
  // Blocks are spread over three lists by kind; joining them lets one loop check the same rule on
  // all three. Each ref must resolve, since it is dereferenced without a check.
  std::vector<BreakableObstacle*> out;
  for (const auto* list : {&lists.breakable_obstacle, &lists.breakable_obstacle_money, &lists.breakable_obstacle_stickman})
    for (const eng::ObjectRef& r : *list) out.push_back(r.get()->get<BreakableObstacle>());
  return out;
}

TEST(LevelDifficulty, TheRealLevelsBlocksAndBarrelsTakeTheStoredBases) {
  struct Case {
    int index, blocks, barrels;
  };
  // Base 600 gives blocks 600 to 1199, a range that crosses 1000, and base 1100 gives barrels 1100
  // to 2199, all above it. Base 20 stops at 39, well short of the thousands form.
  for (const Case c : {Case{0, 0, 0}, Case{3, 20, 12}, Case{3, 600, 1100}}) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << ", base " << c.blocks);
    test::StoredScene s([&](GameManager& gm) {
      gm.setLevel(c.index);
      gm.set_breakable_obstacle(c.blocks);
      gm.set_barrel(c.barrels);
    });
    s.run().frames(1);  // the blocks' and barrels' own start-up has run too
    ASSERT_NE(CreateLevel::instance, nullptr);
    eng::GameObject* level = CreateLevel::instance->level();
    ASSERT_NE(level, nullptr);
    // Index plus one is the level's name here because the indices used lie below the number of
    // authored levels, so nothing cycles.
    EXPECT_EQ(level->name, "level_" + std::to_string(c.index + 1));
    const ManageLevel& lists = *level->get<ManageLevel>();
    const std::vector<BreakableObstacle*> blocks = listed_blocks(lists);
    // Guards the loop below, which would pass without checking anything on an empty list.
    ASSERT_GE(blocks.size(), 10u);
    bool thousands = false;
    for (BreakableObstacle* b : blocks) {
      // The first level ignores the base and draws 1 to 4; from then on the range is base to 2 *
      // base - 1.
      const int lo = c.index == 0 ? 1 : c.blocks, hi = c.index == 0 ? 4 : 2 * c.blocks - 1;
      EXPECT_GE(b->total_count, lo) << b->object().name;
      EXPECT_LE(b->total_count, hi) << b->object().name;
      CountTextBuffer buf;
      EXPECT_EQ(b->txt_count->text, count_text(b->total_count, buf));
      thousands = thousands || b->txt_count->text.back() == 'K';
      // Both sizes are exact in binary floating point, so plain equality is enough.
      EXPECT_EQ(b->txt_count->font_size, c.index == 0 ? 13.0f : 8.5f);
    }
    EXPECT_EQ(thousands, c.blocks == 600) << "above 1000 in thousands form";
    for (const eng::ObjectRef& r : lists.explosive_barrel) {
      const BarellExplosive& barrel = *r.get()->get<BarellExplosive>();
      // The difficulty pass starts at the second level, so at index 0 there is no stored base to
      // hold a barrel against.
      if (c.index == 0) continue;
      EXPECT_GE(barrel.total_count, c.barrels);
      EXPECT_LE(barrel.total_count, 2 * c.barrels - 1);
      // At base 1100 every barrel is above 1000, where a block's label would switch to the K form.
      EXPECT_EQ(barrel.txt_count->text, std::to_string(barrel.total_count)) << "a barrel shows a plain integer";
    }
  }
}

}  // namespace
}  // namespace crewgun
