// crewgun-level: building a sketched level through the authoring operations, checking level
// folders, the map picture, the content schema and the command line's usage errors. The commands
// run in-process on the real content (the usage errors through the binary, for its exit status).
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gui/text_mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/gate_child.h"
#include "game/gate_operation.h"
#include "support/content_fixture.h"
#include "support/spawn.h"
#include "support/temp_dir.h"
#include "tools/crewgun_level/commands.h"
#include "tools/crewgun_level/content_schema.h"
#include "tools/crewgun_level/schema_check.h"
#include "tools/crewgun_level/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using eng::Json;
using test_support::read_file;
using test_support::TempDir;
using namespace crewgun::level_tool;
using testing::HasSubstr;

// schema_file further down is built from this path during static initialisation. Within one
// translation unit that follows the order of definition, so this constant has to stay above it.
const fs::path content_dir = CREWGUN_CONTENT_DIR;

using Ran = test_support::Exit;  // the exit status and both outputs, as a spawned run's

// Puts --content and its folder in front of the caller's arguments, so a test names just the
// command and its own options. The call returns the status a process would exit with and keeps
// normal output and errors apart, which lets tests check that a message went to the right one.
Ran run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  std::vector<std::string> all = {"--content", content_dir.string()};
  all.insert(all.end(), args.begin(), args.end());
  Ran r;
  r.code = run_level_tool(all, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Creates the parent folders first, so callers can name a file in a folder that does not exist
// yet. The stream is a temporary: it is flushed and closed at the end of the statement, and a
// command run right after reads the whole text. Binary mode keeps the line ends as given.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

Json read_json(const fs::path& file) { return Json::parse(read_file(file)); }

// The level creator's templates, as the game holds them.
Json creator_field(const std::string& field) {
  // The file is read again on each call. A field that is absent comes back as null rather than as
  // an error, and creator_template turns that null into an empty name.
  const Json creator = read_json(content_dir / "resources/level creator.json");
  return creator["components"][0]["fields"].value(field, Json());
}
// An entry of -1 means that the field itself is the object holding the template; 0 or more picks
// from a list, so entry 3 is the fourth variant. A missing field, a list too short for the entry
// or a value that is no object gives an empty string, which the build test reads as "nothing is
// made".
std::string creator_template(const std::string& field, int entry = -1) {
  Json v = creator_field(field);
  // The other arm of the conditional is a temporary, so the chosen element is copied out before v
  // is overwritten. Assigning a reference into v to v itself would not have that guarantee.
  if (entry >= 0) v = v.is_array() && int(v.size()) > entry ? v[std::size_t(entry)] : Json();
  return v.is_object() ? v["template"].get<std::string>() : std::string();
}

// ---------------------------------------------------------------- build

// A placeholder, the group it is sketched in, and what it must become: the template (empty:
// nothing) and the level list that records it.
struct PlaceholderCase {
  std::string group, name;
  std::string field;  // the level creator's template field
  int entry;          // its entry, for the six-variant lists
  std::string list;
};

// A case's index is also its place in the sketch, and index 2 is the one that gets a rotation and
// a scale. Keep a case there whose template exists, or those two checks no longer run. Names count
// their variants from 1 and entries from 0: "BreakableObstacle Money 4 (2)" goes with entry 3, the
// "(2)" being a copy's suffix that must not matter.
const std::vector<PlaceholderCase> placeholder_cases = {
    {"Breakables", "BreakableObstacle", "pref_breakable_obstacle", -1, "breakable_obstacle"},
    {"Breakables", "BreakableObstacle (12)", "pref_breakable_obstacle", -1, "breakable_obstacle"},
    {"Breakables", "BreakableObstacle Money 1", "pref_breakable_obstacle_money", 0, "breakable_obstacle_money"},
    {"Breakables", "BreakableObstacle Money 4 (2)", "pref_breakable_obstacle_money", 3, "breakable_obstacle_money"},
    {"Breakables", "BreakableObstacle Money 6", "pref_breakable_obstacle_money", 5, "breakable_obstacle_money"},
    {"Breakables", "BreakableObstacle Stickman 1", "pref_breakable_obstacle_stickman", 0, "breakable_obstacle_stickman"},
    {"Breakables", "BreakableObstacle Stickman 3", "pref_breakable_obstacle_stickman", 2, "breakable_obstacle_stickman"},
    {"Breakables", "BreakableObstacle Stickman 6", "pref_breakable_obstacle_stickman", 5, "breakable_obstacle_stickman"},
    {"Breakables", "EscapingGiant", "pref_escaping_giant", -1, "escaping_giant"},
    {"Breakables", "ExplosiveBarrel (1)", "pref_explosive_barrel", -1, "explosive_barrel"},
    {"Breakables", "Rock", "", -1, ""},
    // The first name contained wins: "Obstacle Double Pipe" also contains "Obstacle Pipe".
    {"Obstacles", "Obstacle Double Pipe", "pref_obstacle_double_pipe", -1, "obstacle_double_pipe"},
    {"Obstacles", "Obstacle Pipe", "pref_obstacle_pipe", -1, "obstacle_pipe"},
    {"Obstacles", "SpikesObstacle", "pref_spike_obstacle", -1, "spike_obstacle"},
    {"Obstacles", "PipeObstacle (3)", "pref_pipe_obstacle", -1, "pipe_obstacle"},
    // "SpikesObstacle" is tried before "PipeObstacle", whatever order their lists stand in.
    {"Obstacles", "PipeObstacle SpikesObstacle", "pref_spike_obstacle", -1, "spike_obstacle"},
    {"Obstacles", "Spinning Sticks With Spikes", "pref_spinning_sticks", -1, "spinning_sticks"},
    {"Obstacles", "Cone", "", -1, ""},
    {"Money", "coin here", "pref_money", -1, "money"},
    {"Stickmen", "stickman here", "pref_collectable_stickman", -1, "collectable_stickman"},
};

// A sketch with every case at its own place (z = 10 + 5 k) and a finish.
Json sketch_of(const std::vector<PlaceholderCase>& cases) {
  // Gathers the cases by group first and writes the groups afterwards, since cases of one group
  // must share one parent object. The z step of 5 gives each case a place of its own, by which the
  // test finds it again after the build.
  Json level = {{"name", "level_sketch"}, {"children", Json::array()}};
  std::map<std::string, Json> groups;
  // The map sorts its keys, so the order in which groups first appear is kept separately and used
  // for the level's children.
  std::vector<std::string> order;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // Must come before the groups[...] access below, which creates the entry and would make each
    // group look already seen.
    if (!groups.count(cases[k].group)) order.push_back(cases[k].group);
    // x alternates between -1 for even and 1 for odd k, so a position lost or taken from a
    // neighbour shows up. Case 3, for example, stands at x 1, z 25.
    Json p = {{"name", cases[k].name}, {"position", {k % 2 ? 1.0 : -1.0, 0.0, 10.0 + 5.0 * double(k)}}};
    if (k == 2) {
      p["rotation"] = {0.0, 30.0, 0.0};
      p["scale"] = {1.5, 1.5, 1.5};
    }
    // A new entry starts as null, and push_back on a null value turns it into an array.
    groups[cases[k].group].push_back(p);
  }
  for (const auto& g : order) level["children"].push_back({{"name", g}, {"children", groups[g]}});
  // The 20 cases end at z = 10 + 5 * 19 = 105, so the finish at 150 lies beyond them.
  level["children"].push_back({{"name", "Finish"}, {"position", {0, 0, 150}}});
  return level;
}

// Searches by place because the built object need not keep its placeholder's name. The tolerance
// of 1e-3 allows for rounding and is far below the 5 between cases. The pointer leads into the
// caller's document and holds as long as that is alive and unchanged; nullptr means that nothing
// stands there.
const Json* child_at(const Json& group, double z) {
  for (const Json& c : group["children"])
    if (std::abs(c["position"][2].get<double>() - z) < 1e-3) return &c;
  return nullptr;
}

// Tells whether the level's first component records the object at this path, written from the
// level's name down, as in "level_sketch/Money/...". A list the component does not have counts as
// not recorded.
bool lists(const Json& level, const std::string& list, const std::string& path) {
  const Json& fields = level["components"][0]["fields"];
  if (!fields.contains(list)) return false;
  const Json& value = fields[list];
  if (value.is_object()) return value["ref"] == path;  // the finish: one object
  for (const Json& r : value)
    if (r["ref"] == path) return true;
  return false;
}

TEST(LevelBuild, EachPlaceholderNameBecomesTheObjectItsTableNames) {
  TempDir dir;
  write(dir.path() / "sketch.json", sketch_of(placeholder_cases).dump());
  const Ran r = run({"build", (dir.path() / "sketch.json").string(), "-o", (dir.path() / "level.json").string()});
  // The checks below read the output file, so a failed build stops the test here and shows the
  // tool's own error text.
  ASSERT_EQ(r.code, 0) << r.err;
  const Json level = read_json(dir.path() / "level.json");
  ASSERT_EQ(level["components"][0]["type"], "ManageLevel");
  std::map<std::string, const Json*> groups;
  // The map holds pointers into level, which is const and outlives the loop below.
  for (const Json& g : level["children"]) groups[g["name"].get<std::string>()] = &g;

  for (std::size_t k = 0; k < placeholder_cases.size(); ++k) {
    const PlaceholderCase& c = placeholder_cases[k];
    SCOPED_TRACE(c.group + " / " + c.name);
    const double z = 10.0 + 5.0 * double(k);
    const Json* made = child_at(*groups[c.group], z);
    // The expectation comes from the content and not from a literal: once a template is filled in
    // for a field that had none, the same case starts to require an object.
    const std::string expected = c.field.empty() ? "" : creator_template(c.field, c.entry);
    if (expected.empty()) {
      // No template for the name (or none authored yet): nothing stands there, and the tool says so.
      EXPECT_EQ(made, nullptr);
      // The warning has to name the placeholder by its full path, so that a designer can find the
      // one that was dropped.
      EXPECT_THAT(r.err, HasSubstr("level_sketch/" + c.group + "/" + c.name));
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ((*made)["template"], expected);
    // Exact comparison is fine here: 1 and -1 have exact binary forms, as has the scale of 1.5
    // below. The angle may be converted on its way and gets a tolerance.
    EXPECT_EQ((*made)["position"][0].get<double>(), k % 2 ? 1.0 : -1.0);
    // The path uses the name the object has in the output, since the list must point at what was
    // made and not at the placeholder.
    EXPECT_TRUE(lists(level, c.list, "level_sketch/" + c.group + "/" + (*made)["name"].get<std::string>()));
    if (k == 2) {
      EXPECT_NEAR((*made)["rotation"][1].get<double>(), 30.0, 1e-3);
      EXPECT_EQ((*made)["scale"], Json({1.5, 1.5, 1.5}));
    }
    if (c.group == "Stickmen") {
      EXPECT_EQ((*made)["active"], true);  // shown
    }
  }
  // The finish replaces its placeholder under the level; no placeholder is left anywhere.
  EXPECT_TRUE(lists(level, "finish", "level_sketch/finish_0"));
  EXPECT_EQ(level["components"][0]["fields"]["removed_list"], Json::array());
  // Searches the whole text of the level, so a leftover placeholder at any depth fails it, and so
  // would a component of that type written out in place of a template reference. The list names
  // are in lower case and do not match.
  EXPECT_THAT(level.dump(), testing::Not(HasSubstr("BreakableObstacle")));
}

TEST(LevelBuild, GateSidesAddOnGlassAndSubtractOtherwiseWithOneToThree) {
  TempDir dir;
  // One side of a sketched gate, with its material on a pane below it, so the build has to look
  // under the side for the renderer. In these nested braces a list made up of name and value pairs
  // becomes an object and other lists become arrays; dropping a brace level changes the shape
  // without a compile error.
  auto side = [](const char* material) {
    return Json{{"name", "side"},
                {"children",
                 {{{"name", "pane"},
                   {"components", {{{"type", "MeshRenderer"}, {"fields", {{"materials", {{{"name", material}}}}}}}}}}}}};
  };
  // The post comes before the sides and has no material, so the sides cannot be taken to be the
  // gate's first child.
  auto gate = [&](const char* a, const char* b, double z) {
    return Json{{"name", "Gate"},
                {"position", {0.0, 0.0, z}},
                {"children", {{{"name", "post"}}, {{"name", "sides"}, {"children", {side(a), side(b)}}}}}};
  };
  const Json sketch = {{"name", "gates_level"},
                       {"children",
                        {{{"name", "Gates"},
                          {"children", {gate("Glass", "Steel", 10), gate("Steel", "Glass", 20), gate("Glass", "Glass", 30)}}},
                         {{"name", "Finish"}, {"position", {0, 0, 60}}}}}};
  write(dir.path() / "sketch.json", sketch.dump());
  // Both outputs have the same file name in different folders, so a name derived from the file
  // could not make them differ.
  const fs::path out_a = dir.path() / "a/level_1.json", out_b = dir.path() / "b/level_1.json";
  // The build does not create missing folders: writing into one ends in "cannot write", as the
  // refusal test below shows.
  fs::create_directories(out_a.parent_path());
  fs::create_directories(out_b.parent_path());
  ASSERT_EQ(run({"build", (dir.path() / "sketch.json").string(), "-o", out_a.string(), "--seed", "7"}).code, 0);
  ASSERT_EQ(run({"build", (dir.path() / "sketch.json").string(), "-o", out_b.string(), "--seed", "7"}).code, 0);
  EXPECT_EQ(read_file(out_a), read_file(out_b)) << "the same seed writes the same level";

  // Loaded through the content loader, each side holds what the sketch's materials say.
  ToolSession session(content_dir);
  ASSERT_TRUE(session.ok());
  eng::Log quiet(false);
  // Declared after the log it is given, so it is destroyed before it.
  eng::World world(quiet);
  const BuiltFile built = build_file(session.content(), world, out_a, "level_1.json", false);
  ASSERT_TRUE(built.errors.empty()) << built.errors.front();
  std::vector<crewgun::GateOperation*> gates;
  built.root->get_in_children(gates, true);
  // Stops the test on a wrong count, since the loop below indexes three gates without a further
  // check.
  ASSERT_EQ(gates.size(), 3u);
  // What the sketch says, as rows of gates and columns of sides: Glass and Steel give {true,
  // false}, Steel and Glass {false, true}, two panes of Glass {true, true}. It relies on the gates
  // and their sides being found in the order they were sketched.
  const bool adds[3][2] = {{true, false}, {false, true}, {true, true}};
  const std::string blue = creator_field("blue_mat")["name"], red = creator_field("red_mat")["name"];
  for (int g = 0; g < 3; ++g)
    for (int s = 0; s < 2; ++s) {
      SCOPED_TRACE("gate " + std::to_string(g) + " side " + std::to_string(s));
      const crewgun::GateChild& c = *gates[std::size_t(g)]->childs[std::size_t(s)].get();
      EXPECT_EQ(c.op_type, adds[g][s] ? crewgun::operation_type::addition : crewgun::operation_type::subtraction);
      // The sketch gives no amount, so the range is checked and not a value. The label is then
      // compared with the amount actually held: a subtracting side with 2 must read "-2".
      EXPECT_GE(c.nbr_opeartion, 1);
      EXPECT_LE(c.nbr_opeartion, 3);
      EXPECT_EQ(c.gate_text->text, (adds[g][s] ? "+" : "-") + std::to_string(c.nbr_opeartion));
      EXPECT_EQ(c.gate_model->material()->name, adds[g][s] ? blue : red);
    }
}

// A sketch that is read but refused ends with status 1, while wrong usage ends with 2. The cases
// cover a position with two numbers, an unknown component type, a document that is no object and
// JSON cut off in the middle; for the last one the message just has to name the sketch.
TEST(LevelBuild, RefusesASketchThatDoesNotLoad) {
  TempDir dir;
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {R"({"name": "x", "children": [{"name": "Money", "position": [0, 0]}]})", "position"},
      {R"({"name": "x", "components": [{"type": "NoSuchThing"}]})", "NoSuchThing"},
      {R"([1, 2])", "expected a level object"},
      {R"({"name": )", "sketch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write(dir.path() / "sketch.json", c.text);
    const Ran r = run({"build", (dir.path() / "sketch.json").string(), "-o", (dir.path() / "out.json").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr(c.says));
    // A refused sketch must leave no output behind, or a later step could pick up a half-built
    // level.
    EXPECT_FALSE(fs::exists(dir.path() / "out.json"));
  }
  // A good sketch with nowhere to write it.
  write(dir.path() / "sketch.json", R"({"name": "x", "children": [{"name": "Finish"}]})");
  // The folder no/such is left uncreated on purpose. The sketch itself is good, so the failure can
  // come from nothing but the output path.
  const Ran r = run({"build", (dir.path() / "sketch.json").string(), "-o", (dir.path() / "no/such/out.json").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("cannot write"));
}

// ---------------------------------------------------------------- check

TEST(LevelCheck, TheShippedLevelsHaveNoFault) {
  // Without a folder argument the command checks the levels of the content it was given.
  const Ran r = run({"check"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("no faults"));
  // Follows the numbering up from 1 until a file is absent, so new levels are covered without an
  // edit here. The space after the number keeps "level_1 " from being satisfied by the row of
  // level_10.
  for (int n = 1; fs::exists(content_dir / ("resources/_levels/level_" + std::to_string(n) + ".json")); ++n)
    EXPECT_THAT(r.out, HasSubstr("level_" + std::to_string(n) + " "));
  const Ran csv = run({"check", "--format", "csv"});
  EXPECT_EQ(csv.code, 0);
  EXPECT_THAT(csv.out, testing::StartsWith("level,length_m,time_s,blocks,"));
}

// Each file carries its own kind of fault, and the command has to go on past all of them,
// including a level that does not load. Level 3 is never written, which leaves a gap between 2 and
// 4.
TEST(LevelCheck, AFaultyFolderReportsEveryFaultAndFails) {
  TempDir dir;
  const std::string finish = R"({"template": "track/finish", "name": "Finish", "position": [0, 0, 100]})";
  // Puts the objects under a TrackObjects child, which is why the expected faults name paths such
  // as level_2/TrackObjects/wide. The optional finish stands at z 100, directly under the level.
  auto level = [&](const std::string& name, const std::string& objects, bool with_finish) {
    return R"({"name": ")" + name + R"(", "children": [{"name": "TrackObjects", "children": [)" + objects + "]}" +
           (with_finish ? ", " + finish : "") + "]}";
  };
  write(dir.path() / "level_1.json", level("level_1", R"({"template": "track/block", "name": "b", "position": [0, 0, 20]})", false));
  // Each object is placed for one fault: "wide" and "edge" too far to the side, "on_a" just 0.2
  // and 0.3 away from "a", and "late" at z 104 behind the finish at 100. The pairs are far apart
  // in z, so the faults do not mix.
  write(dir.path() / "level_2.json",
        level("level_2",
              R"({"template": "track/block", "name": "wide", "position": [4.5, 0, 20]},
                 {"template": "track/coin", "name": "edge", "position": [3.5, 0, 25]},
                 {"template": "track/block", "name": "a", "position": [0, 0, 40]},
                 {"template": "track/barrel", "name": "on_a", "position": [0.2, 0, 40.3]},
                 {"template": "track/block", "name": "late", "position": [0, 0, 104]})",
              true));
  // Nothing but a finish: the level that must come through without a fault.
  write(dir.path() / "level_4.json", level("level_4", "", true));
  write(dir.path() / "level_5.json", R"({"name": "level_5", "children": [{"template": "track/nothing"}]})");
  // Its name does not have the form level_N, so the check must pass over it.
  write(dir.path() / "notes.json", "{}");

  const Ran r = run({"check", dir.path().string()});
  EXPECT_EQ(r.code, 1);
  const std::vector<std::string> faults = {
      "level_1: no finish",
      "level_2: block level_2/TrackObjects/wide at x 4.50, z 20.00 is outside the steering bounds",
      "level_2: coin level_2/TrackObjects/edge at x 3.50, z 25.00 is outside the steering bounds",
      "level_2: block level_2/TrackObjects/a at x 0.00, z 40.00 overlaps barrel level_2/TrackObjects/on_a",
      "level_2: block level_2/TrackObjects/late at x 0.00, z 104.00 lies past the finish line",
      "level_3 missing",
      "level_5: ",  // its load error
  };
  for (const auto& f : faults) EXPECT_THAT(r.out, HasSubstr(f));
  EXPECT_THAT(r.out, HasSubstr("track/nothing"));
  // The colon matters: level_4 may well appear in the table of results, but "level_4:" is how a
  // fault line starts.
  EXPECT_THAT(r.out, testing::Not(HasSubstr("level_4:")));
  EXPECT_THAT(r.out, testing::Not(HasSubstr("notes")));

  const Ran csv = run({"check", dir.path().string(), "--format", "csv"});
  EXPECT_EQ(csv.code, 1);
  // In this format the rows go to the normal output and the faults to the error output, so the
  // rows can be piped into another program. A row starts with the bare level number.
  EXPECT_THAT(csv.out, HasSubstr("\n2,"));
  EXPECT_THAT(csv.err, HasSubstr("fault: level_1: no finish"));
}

// ---------------------------------------------------------------- map

int png_size(const fs::path& file, int& w, int& h) {
  // Reads the size from the file's first 24 bytes: the signature, with "PNG" at bytes 1 to 3, then
  // the header chunk, whose width starts at byte 16 and height at byte 20. Returns 0 and leaves w
  // and h alone when the file is too short or no PNG.
  const std::string bytes = read_file(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return 0;
  auto be = [&](std::size_t at) {
    // The numbers are stored with the high byte first: 0, 0, 1, 64 gives 256 + 64 = 320. The cast
    // to unsigned char is needed where char is signed, since a byte of 128 or more would otherwise
    // turn negative and spoil the higher bits.
    return int((unsigned char)bytes[at]) << 24 | int((unsigned char)bytes[at + 1]) << 16 |
           int((unsigned char)bytes[at + 2]) << 8 | int((unsigned char)bytes[at + 3]);
  };
  w = be(16);
  h = be(20);
  return 1;
}

TEST(LevelMap, WritesAPictureWhoseSizeFollowsTheLevelAndTheScale) {
  TempDir dir;
  int w8 = 0, h8 = 0, w16 = 0, h16 = 0;
  const Ran a = run({"map", "1", "-o", (dir.path() / "a.png").string(), "--scale", "8"});
  // Run without --scale, so this picture also checks that the default is 16 pixels per metre.
  const Ran b = run({"map", "1", "-o", (dir.path() / "b.png").string()});
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  ASSERT_TRUE(png_size(dir.path() / "a.png", w8, h8));
  ASSERT_TRUE(png_size(dir.path() / "b.png", w16, h16));
  EXPECT_THAT(a.out, HasSubstr(std::to_string(w8) + " x " + std::to_string(h8) + " px, 8 px/m"));
  EXPECT_THAT(b.out, HasSubstr(std::to_string(w16) + " x " + std::to_string(h16) + " px, 16 px/m"));
  // The track part doubles with the scale: 8 m of track width, and level 1 runs past 200 m.
  EXPECT_EQ(w16 - w8, 8 * 8);
  EXPECT_GT(h16 - h8, 200 * 8);
  int mw = 0, mh = 0;
  // Works the level's length back out of the pictures, as the height difference divided by 8, and
  // expects map_size to give the size of the picture really written. The 4.0 is half of the 8 m
  // track width.
  map_size(float(h16 - h8) / 8.0f, 4.0f, 16, mw, mh);
  EXPECT_EQ(mw, w16);
  EXPECT_EQ(mh, h16);

  const Ran missing = run({"map", "999", "-o", (dir.path() / "c.png").string()});
  // 999 is a valid level number, so its absence is a failed run with status 1; "map 0" is wrong
  // usage and ends with 2.
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err, HasSubstr("no level 999"));
}

// ---------------------------------------------------------------- schema

const fs::path schema_file = content_dir / "schema/content.schema.json";

TEST(ContentSchema, TheCheckedInFileIsWhatSchemaPrints) {
  const Ran r = run({"schema"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Compares the texts byte for byte. EXPECT_TRUE is used in place of EXPECT_EQ so that a
  // difference prints the command to run and not two whole schemas.
  EXPECT_TRUE(r.out == read_file(schema_file))
      << "content/schema/content.schema.json is out of date: run crewgun-level schema -o content/schema/content.schema.json";
}

// The level generator sizes its levels by the game's upgrade table: tools/upgrades.json is the
// table as the tool prints it, and tools/make_levels.py models the store by what it read there.
TEST(UpgradeTable, TheGeneratorsStoreModelReadsTheGamesTable) {
  const Ran r = run({"upgrades"});
  ASSERT_EQ(r.code, 0) << r.err;
  const fs::path file = content_dir / ".." / "tools" / "upgrades.json";
  EXPECT_TRUE(r.out == read_file(file))
      << "tools/upgrades.json is out of date: run crewgun-level upgrades -o tools/upgrades.json";
  // Comes after the file comparison, so that part is still checked on a machine without Python.
  // The skip leaves the test at this point.
  if (!fs::exists(test_support::system_python())) GTEST_SKIP() << "no /usr/bin/python3";
  TempDir dir;
  const test_support::Exit model = test_support::run_process(
      {test_support::system_python().string(), (content_dir / ".." / "tools" / "make_levels.py").string(), "--upgrades"},
      dir.path());
  ASSERT_EQ(model.code, 0) << model.err;
  Json table = Json::parse(r.out);
  // "about" is in the tool's output but not in what the script prints, so it is taken out before
  // the two are compared. Comparing parsed values makes differences in spacing irrelevant.
  table.erase("about");
  EXPECT_EQ(Json::parse(model.out), table) << "the generator's store model is not the game's upgrade table";
}

TEST(ContentSchema, EveryContentFileValidates) {
  const Json schema = read_json(schema_file);
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(content_dir)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    // The schema describes content files and is not one itself.
    if (e.path().parent_path().filename() == "schema") continue;
    ++files;
    SCOPED_TRACE(e.path().string());
    auto json = read_json_file(e.path());
    // An unreadable file ends the walk, while a file that breaks the schema is reported and the
    // walk goes on, so one run lists all such files up to that point.
    ASSERT_TRUE(json) << json.error();
    EXPECT_EQ(check_schema(schema, *json).error(), "");
  }
  // Guards against a walk that finds next to nothing, which would otherwise pass without having
  // checked much.
  EXPECT_GT(files, 20);
}

// Small level files through the loader and the schema: the forms a designer writes by hand (layer
// names, relative references, a gate by its sides) are taken by both, and the plain slips the
// loader refuses the schema refuses as well, so an editor shows them as they are typed.
TEST(ContentSchema, TakesWhatTheLoaderTakesAndRefusesItsPlainSlips) {
  ToolSession session(content_dir);
  ASSERT_TRUE(session.ok());
  // Generated from the loaded content and not read from the checked-in file, so a stale file fails
  // its own test and not this one.
  const Json schema = content_schema(session.content());
  // Each document gets a new world, so no case sees objects left by another. The content's layers
  // are set before the build because cases name layers, such as "breakable_obstacle", that have to
  // resolve.
  auto loads = [&](const Json& doc) {
    eng::Log quiet(false);
    eng::World world(quiet);
    world.layers() = session.content().layers();
    return build_json(session.content(), world, doc, "case.json", false).errors.empty();
  };
  // Makes the case the one child of a small level, which is why the paths in the error texts below
  // start with /children/0.
  auto with = [](const std::string& object) { return Json::parse(R"({"name": "lv", "children": [)" + object + "]}"); };
  const struct {
    const char* object;
    // One flag sets the expectation for both sides, so a case cannot record that loader and schema
    // disagree. A rule changed in one of them has to be changed in the other as well.
    bool refused;  // by the loader, and so by the schema
  } cases[] = {
      {R"({"name": "a", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": 8, "tag": "Obstacle", "active": false})", false},
      {R"({"name": "a", "layer": "breakable_obstacle"})", false},
      {R"({"name": "a", "components": [{"type": "BoxCollider", "fields": {"size": [1, 2, 3], "is_trigger": true}}]})", false},
      {R"({"template": "track/gate", "name": "g", "overrides": [{"path": "left", "components": {"GateChild": {"nbr_opeartion": 2}}}]})", false},
      {R"({"name": "a", "components": [{"type": "CapsuleCollider", "fields": {"direction": "x"}}]})", false},
      {R"({"name": "p", "components": [{"type": "PlayerController", "fields": {"breakable_layer": ["breakable_obstacle"]}}]})", false},
      {R"({"name": "p", "children": [{"name": "c"}], "components": [{"type": "BreakableObstacle", "fields": {"effect_pos": {"ref": "./c"}}}]})", false},
      {R"({"template": "track/gate", "name": "g", "params": {"left": "+3", "right": "-2"}})", false},
      {R"({"name": "l", "children": [{"name": "T", "children": [{"template": "track/block", "name": "b"}]}],
           "components": [{"type": "ManageLevel", "fields": {"breakable_obstacle": [{"ref": "./T/b"}]}}]})", false},
      {R"({"name": "a", "position": [0, 0, 200000]})", true},
      {R"({"name": "a", "scale": [1, 1]})", true},
      {R"({"name": "a", "colour": [1, 1, 1]})", true},
      {R"({"position": [0, 0, 0]})", true},
      {R"({"name": "a", "layer": 40})", true},
      {R"({"name": "a", "layer": "no such layer"})", true},
      {R"({"name": "a", "tag": "no such tag"})", true},
      {R"({"name": "a", "components": [{"type": "NoSuchComponent"}]})", true},
      {R"({"name": "a", "components": [{"type": "BoxCollider", "fields": {"sise": [1, 1, 1]}}]})", true},
      {R"({"name": "a", "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 20000]}}]})", true},
      {R"({"name": "a", "components": [{"type": "CapsuleCollider", "fields": {"direction": "w"}}]})", true},
      {R"({"name": "a", "components": [{"type": "BreakableObstacle", "fields": {"total_count": "7"}}]})", true},
      {R"({"name": "a", "components": [{"type": "BreakableObstacle", "fields": {"effect_pos": "a"}}]})", true},
      {R"({"template": "track/block", "children": []})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    const Json doc = with(c.object);
    const bool loader = loads(doc);
    const std::string schema_says = check_schema(schema, doc).error();
    EXPECT_EQ(loader, !c.refused);
    if (c.refused) EXPECT_NE(schema_says, "");
    else EXPECT_EQ(schema_says, "");
  }
  // The validator says where and what: the path into the file and the name it does not know.
  EXPECT_EQ(check_schema(schema, with(R"({"name": "a", "components": [{"type": "BoxColider"}]})")).error(),
            "/children/0/components/0/type: \"BoxColider\" is none of the names allowed here");
  // The last part of the path is the index in the array: 2 is z, the value above the limit.
  EXPECT_EQ(check_schema(schema, with(R"({"name": "a", "position": [0, 0, 200000]})")).error(),
            "/children/0/position/2: above 100000.0");
}

// validate builds what it checks as the game does, so a file the game refuses to build is not
// called valid: past the objects of one build, a template that is not there, a gate past what its
// label holds, in a level or a scene lying outside the content. The shipped first level passes.
TEST(LevelValidate, RefusesWhatTheGameRefusesToBuild) {
  TempDir dir;
  Json crowded = {{"name", "level_x"}, {"children", Json::array()}};
  // The children alone are one more than the 50000 allowed, so the level is over the limit whether
  // or not its root counts.
  for (int i = 0; i < 50'001; ++i) crowded["children"].push_back({{"name", "c"}});
  // The faults sit at different depths: in the number of objects, in a template reference, in an
  // override's value and in a scene's "objects" list. The gate's 2147483647 still fits a 32-bit
  // integer, so it is the limit of 999 that refuses it and not the parsing of the number.
  const struct {
    const char* file;
    std::string text;
    std::string fault;  ///< empty: valid
  } cases[] = {
      {"crowded.json", crowded.dump(), R"(crowded.json: object "level_x/c": the build makes more than 50000 objects)"},
      {"missing.json", R"({"name": "lv", "children": [{"template": "track/no_such_thing"}]})",
       R"(template "track/no_such_thing" not found (resources/track/no_such_thing.json))"},
      {"gate.json", R"({"name": "lv", "children": [{"template": "track/gate", "name": "g", "overrides": [{"path": "left",
                      "components": {"GateChild": {"nbr_opeartion": 2147483647}}}]}]})",
       "nbr_opeartion: above 999"},
      {"scene.json", R"({"objects": [{"name": "a"}, {"template": "track/no_such_thing"}]})",
       R"(template "track/no_such_thing" not found)"},
      {"level_1.json", read_file(content_dir / "resources/_levels/level_1.json"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir.path() / c.file;
    write(file, c.text);
    const Ran r = run({"validate", file.string()});
    if (c.fault.empty()) {
      EXPECT_EQ(r.code, 0) << r.err;
      // The whole output is compared, so an extra line or a wrong count fails too. The message for
      // a refused file goes to the error output, with the file's path.
      EXPECT_EQ(r.out, "1 of 1 file(s) valid\n");
      continue;
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "0 of 1 file(s) valid\n");
    EXPECT_THAT(r.err, HasSubstr(file.string()));
    EXPECT_THAT(r.err, HasSubstr(c.fault));
  }
}

// ---------------------------------------------------------------- usage

TEST(LevelTool, BadUsageExitsTwoAndSaysWhy) {
  TempDir dir;
  // Starts the real program with both outputs sent to files. Unlike run, it adds no --content, so
  // the arguments of a case are exactly what the program sees.
  auto tool = [&](const std::vector<std::string>& args) {
    const auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    std::vector<std::string> all = {CREWGUN_LEVEL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    test_support::Exit e;
    const auto child = test_support::start_process(all, out, err);
    if (child.pid < 0) return e;
    int status = 0;
    // The outputs are read after the process has ended, or they could still be incomplete. The
    // wait also collects the raw status, from which exit_code gets the number the program
    // returned.
    waitpid(child.pid, &status, 0);
    e.code = test_support::exit_code(status);
    e.out = read_file(out);
    e.err = read_file(err);
    return e;
  };
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "no command given"},
      {{"bake"}, "unknown command \"bake\""},
      {{"check", "--fast"}, "unknown option --fast"},
      {{"check", "a", "b"}, "at most one folder"},
      {{"check", "--format", "xml"}, "--format is table or csv"},
      {{"map", "1"}, "map needs -o FILE.png"},
      {{"map", "one", "-o", "x.png"}, "one level number"},
      {{"map", "0", "-o", "x.png"}, "one level number"},
      {{"map", "1", "-o", "x.png", "--scale", "0"}, "--scale"},
      {{"build", "sketch.json"}, "build needs -o FILE"},
      {{"build", "-o", "x.json"}, "build takes one sketch file"},
      {{"build", "s.json", "-o", "x.json", "--seed", "-3"}, "--seed"},
      {{"schema", "extra"}, "schema takes no arguments"},
      {{"upgrades", "extra"}, "upgrades takes no arguments"},
      {{"validate"}, "validate takes one or more files"},
      {{"check", "--content"}, "--content needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test_support::joined(c.args));
    const auto e = tool(c.args);
    // Status 2 is kept for wrong usage, so a script can tell it from status 1, a command that ran
    // and failed. Besides the reason, the usage text must be printed each time.
    EXPECT_EQ(e.code, 2);
    EXPECT_THAT(e.err, HasSubstr(c.says));
    EXPECT_THAT(e.err, HasSubstr("usage: crewgun-level"));
  }
  // Asking for help is not an error: the text goes to the normal output, the status is 0 and the
  // error output stays empty.
  const auto help = tool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_THAT(help.out, HasSubstr("build SKETCH.json -o FILE"));
  EXPECT_EQ(help.err, "");
}

}  // namespace
