/*
 * Checks the headless host from the inside and then from the outside. The option reader and the
 * script reader are called in process and judged by the values or the error text they return. The
 * later tests start the built game as a child process in a temporary directory and judge it by its
 * exit code, its output and the trace and dump files it leaves. A shared fixture writes the
 * scripts, puts default options before a test's own, and gives a run a fresh preference store
 * unless the test names one. Small helpers turn the trace into JSON lines and filter them by kind.
 * The last tests prepare a store first, play on it with a full disk or odd values, and read it
 * back afterwards.
 */
#include "engine/host/headless.h"
#include "engine/host/script.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "support/spawn.h"
#include "support/sqlite_shell.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace eng {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------- arguments

using test_support::joined;

// The fault rows of both hosts' option readers are in arg_parse_test.cpp.

TEST(HeadlessArgs, FillsTheOptionsOverTheirDefaults) {
  // No option is mandatory: an empty list must parse, and it leaves both the frame count and the
  // length in seconds at 0.
  auto d = parse_headless_args({});
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->frames, 0u);
  EXPECT_EQ(d->seconds, 0.0);
  EXPECT_DOUBLE_EQ(d->dt, 1.0 / 60.0);
  EXPECT_EQ(d->seed, Random::default_seed);
  EXPECT_EQ(d->screen_w, 1080);
  EXPECT_EQ(d->screen_h, 1920);
  EXPECT_TRUE(d->prefs.empty() && d->content.empty() && d->scene.empty() && d->script.empty() &&
              d->trace.empty() && d->dump.empty());

  // The seed is the largest 32-bit unsigned value, so reading it through a signed int would fail
  // here. The lone "-" after --trace must be taken as that option's value and kept as written; it
  // is not resolved to standard output at this stage.
  auto o = parse_headless_args({"--frames", "3", "--dt", "1", "--seed", "4294967295", "--screen", "720x1280",
                                "--prefs", "p.db", "--content", "c", "--scene", "levels", "--script", "s.json",
                                "--trace", "-", "--dump", "d.json"});
  ASSERT_TRUE(o) << o.error();
  EXPECT_EQ(o->frames, 3u);
  EXPECT_EQ(o->dt, 1.0);
  EXPECT_EQ(o->seed, 4294967295u);
  EXPECT_EQ(o->screen_w, 720);
  EXPECT_EQ(o->screen_h, 1280);
  EXPECT_EQ(o->prefs, "p.db");
  EXPECT_EQ(o->content, "c");
  EXPECT_EQ(o->scene, "levels");
  EXPECT_EQ(o->script, "s.json");
  EXPECT_EQ(o->trace, "-");
  EXPECT_EQ(o->dump, "d.json");

  // A length in seconds is not turned into frames by the reader: 2.5 s at 0.02 s would be 125
  // frames, yet frames stays 0 and the two values are handed on separately.
  auto s = parse_headless_args({"--seconds", "2.5", "--dt", "0.02"});
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->seconds, 2.5);
  EXPECT_EQ(s->frames, 0u);
  EXPECT_EQ(s->dt, 0.02);
}

// ---------------------------------------------------------------- scripts

TEST(ScriptParse, RejectsEachBadScriptNamingTheStepAndTheFault) {
  // The fragments in named must all occur somewhere in the error. Matching parts and not the whole
  // text lets the wording change as long as the step and the fault are still named.
  struct Case {
    const char* text;
    std::vector<std::string> named;
  };
  // The rows go from the whole text through the top-level keys to single steps. Steps are counted
  // from 1 in the messages, so the second entry, which lacks its time, is reported as "step 2:".
  // Values of the right type can still be refused: a negative time, a release of false and an
  // empty click path are faults too.
  const Case cases[] = {
      {"{\"steps\": [", {"not valid JSON"}},
      {R"({"steps": [{"at": 1e400, "key": "U"}]})", {"not valid JSON"}},  // overflows a double
      {R"({})", {"\"steps\""}},
      {R"({"steps": {}})", {"\"steps\""}},
      {R"({"steps": [], "loop": true})", {"unknown key \"loop\""}},
      {R"({"steps": [7]})", {"step 1:", "object"}},
      {R"({"steps": [{"at": 0, "key": "U"}, {"key": "U"}]})", {"step 2:", "\"at\""}},
      {R"({"steps": [{"at": "1", "key": "U"}]})", {"step 1:", "\"at\""}},
      {R"({"steps": [{"at": -0.5, "key": "U"}]})", {"step 1:", "\"at\""}},
      {R"({"steps": [{"at": 0, "key": "U", "release": true}]})", {"step 1:", "exactly one action"}},
      {R"({"steps": [{"at": 0}]})", {"step 1:", "exactly one action"}},
      {R"({"steps": [{"at": 0, "wait": 1}]})", {"step 1:", "unknown key \"wait\""}},
      {R"({"steps": [{"at": 0, "key": "Nope"}]})", {"step 1:", "\"key\"", "Nope"}},
      {R"({"steps": [{"at": 0, "press": [5]}]})", {"step 1:", "\"press\""}},
      {R"({"steps": [{"at": 0, "move": [5, "6"]}]})", {"step 1:", "\"move\""}},
      {R"({"steps": [{"at": 0, "release": false}]})", {"step 1:", "\"release\""}},
      {R"({"steps": [{"at": 0, "click": ""}]})", {"step 1:", "\"click\""}},
      {R"({"steps": [{"at": 0, "message": {"object": "GameManager"}}]})", {"step 1:", "\"message\""}},
      {R"({"steps": [{"at": 0, "message": {"object": "A", "handler": "h", "arg": 3}}]})", {"step 1:", "\"arg\""}},
      {R"({"steps": [{"at": 0, "set": {"object": "A", "component": "Load", "field": "time"}}]})",
       {"step 1:", "\"set\""}},
      {R"({"steps": [{"at": 0, "set": {"object": "A", "component": "C", "field": "f", "value": 1, "x": 2}}]})",
       {"step 1:", "unknown key \"x\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = parse_script(c.text);
    const std::string& error = result.error();
    EXPECT_FALSE(result);
    for (auto& n : c.named) EXPECT_NE(error.find(n), std::string::npos) << error;
  }
}

// The times stand in the file as 2, 1, 1, 0, 1, 2, 0.5, 3, so the reader has to sort them, and the
// sort must be stable. The three steps at 1 s have to stay press, move, click; swapping a press
// with its move would change what the pointer does.
TEST(ScriptParse, ReadsEveryActionInTimeOrderKeepingTiesInFileOrder) {
  const char* text = R"({"steps": [
    {"at": 2, "key": "u"},
    {"at": 1, "press": [10, 20]},
    {"at": 1, "move": [30, 40.5]},
    {"at": 0, "release": true},
    {"at": 1, "click": "Canvas/ingame/play"},
    {"at": 2, "message": {"object": "GameManager", "handler": "resetall"}},
    {"at": 0.5, "message": {"object": "A", "handler": "h", "arg": "x"}},
    {"at": 3, "set": {"object": "Load", "component": "Load", "field": "time", "value": [1, 2]}}
  ]})";
  auto steps = parse_script(text);
  ASSERT_TRUE(steps) << steps.error();
  using A = ScriptStep::Action;
  const std::vector<std::pair<double, A>> order = {{0, A::release}, {0.5, A::message}, {1, A::press}, {1, A::move},
                                                   {1, A::click},   {2, A::key},       {2, A::message}, {3, A::set}};
  // Fatal on purpose, since the loop and the fixed indexes after it would read past the end of a
  // shorter list.
  ASSERT_EQ(steps->size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ((*steps)[i].at, order[i].first) << "step " << i;
    EXPECT_EQ((*steps)[i].action, order[i].second) << "step " << i;
  }
  const auto& s = *steps;
  EXPECT_EQ(s[1].object, "A");
  EXPECT_EQ(s[1].handler, "h");
  // The argument is optional, not merely empty: this message has one, while the message at index 6
  // leaves it out and must come back without a value.
  EXPECT_EQ(s[1].arg, std::optional<std::string>("x"));
  EXPECT_EQ(s[2].position, glm::vec2(10, 20));
  EXPECT_EQ(s[3].position, glm::vec2(30, 40.5f));
  EXPECT_EQ(s[4].object, "Canvas/ingame/play");
  // The script spells this key as a lower-case "u", so the name is matched without regard to case.
  EXPECT_EQ(s[5].key, Key::U);
  EXPECT_EQ(s[6].handler, "resetall");
  EXPECT_FALSE(s[6].arg);
  EXPECT_EQ(s[7].object, "Load");
  EXPECT_EQ(s[7].component, "Load");
  EXPECT_EQ(s[7].field, "time");
  // The value stays JSON after parsing. Whether it suits the field is settled when the step runs,
  // which is why the "soon" step in a later test passes the reader and fails in the game.
  EXPECT_EQ(s[7].value, nlohmann::ordered_json::parse("[1, 2]"));

  // An empty list of steps is a valid script, unlike one without the "steps" key.
  auto empty = parse_script(R"({"steps": []})");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->empty());
}

// ---------------------------------------------------------------- the binary

using test_support::Exit;
using test_support::read_file;

// Trace lines; each must be a JSON object with frame, time and kind.
std::vector<json> parse_trace(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The false turns exceptions off, so a broken line comes back as a discarded value. It is then
    // recorded as a failure and skipped, and the remaining lines can still be checked.
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    if (j.is_discarded()) continue;
    EXPECT_TRUE(j.is_object() && j.contains("frame") && j["frame"].is_number_unsigned() && j.contains("time") &&
                j["time"].is_number() && j.contains("kind") && j["kind"].is_string())
        << line;
    // A line that is JSON but lacks the right fields has already failed the test above; it is kept
    // all the same, so the returned list still shows it.
    lines.push_back(std::move(j));
  }
  return lines;
}

// Keeps the trace order and returns copies, so callers may pass a temporary and go on using the
// result. A line without a kind reads as an empty one and does not match.
std::vector<json> of_kind(const std::vector<json>& lines, const std::string& kind) {
  std::vector<json> out;
  for (auto& l : lines)
    if (l.value("kind", "") == kind) out.push_back(l);
  return out;
}

// Prefix and part must be found in the same log line; two lines that each match one of them do not
// count. An empty prefix accepts a log line from any source.
bool has_log(const std::vector<json>& lines, const std::string& prefix, const std::string& part) {
  for (auto& l : of_kind(lines, "log")) {
    const std::string text = l.value("text", "");
    if (text.starts_with(prefix) && text.find(part) != std::string::npos) return true;
  }
  return false;
}

// Returns a pointer into the given object, so the dump it came from must outlive the result. With
// several components of one type the first wins, and null means there is none. The object must
// have a "components" key.
const json* find_component(const json& object, const std::string& type) {
  for (auto& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// GoogleTest builds a new fixture for each test, so the directory and the run counter start afresh
// and files left by one test cannot reach another.
class HeadlessBinary : public testing::Test {
 protected:
  fs::path path(const std::string& name) const { return dir_.path() / name; }
  fs::path write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before a child process is told its path. It does not create directories; a
    // test that writes into a new one has to make it first.
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  /// `crewgun --headless` on the checkout's content with a fresh preference store, then `args`.
  Exit headless(const std::vector<std::string>& args) {
    // The counter gives each call its own store, prefs-1.db, then prefs-2.db, so progress saved by
    // one run does not change the next.
    std::vector<std::string> all = {"--headless", "--content", CREWGUN_CONTENT_DIR, "--prefs",
                                    path("prefs-" + std::to_string(++runs_) + ".db").string()};
    // The test's options come last because a repeated option takes its later value. Tests rely on
    // this to replace --content or --prefs.
    all.insert(all.end(), args.begin(), args.end());
    return test_support::spawn_game(all, dir_.path());
  }
  /// Runs with `script` for `length` (e.g. {"--frames", "2"}) and returns the trace.
  std::vector<json> traced(const std::string& script, const std::vector<std::string>& length,
                           std::vector<std::string> more = {}) {
    std::vector<std::string> args = length;
    // The file names are fixed, so a second call in one test overwrites the script and trace of
    // the first. The extra options follow them and may again replace a default.
    args.insert(args.end(), {"--script", write("script.json", script).string(), "--trace", path("trace.jsonl").string()});
    args.insert(args.end(), more.begin(), more.end());
    const Exit e = headless(args);
    // Not an ASSERT, since GoogleTest's fatal checks can be used only in functions that return
    // void. After a failed run the trace is still parsed and returned.
    EXPECT_EQ(e.code, 0) << e.err;
    return parse_trace(read_file(path("trace.jsonl")));
  }

  test_support::TempDir dir_;
  int runs_ = 0;
};

TEST_F(HeadlessBinary, StartsLikeALaunchWithATraceAndADump) {
  const Exit e = headless({"--frames", "2", "--trace", path("t.jsonl").string(), "--dump", path("d.json").string()});
  ASSERT_EQ(e.code, 0) << e.err;

  const auto lines = parse_trace(read_file(path("t.jsonl")));
  // Start-up hooks may log first; the first scene built is the loader, in frame 0.
  const auto first_scene = std::find_if(lines.begin(), lines.end(), [](const json& l) { return l["kind"] == "scene"; });
  // The iterator is dereferenced next, so a trace without a scene line has to stop the test here.
  ASSERT_NE(first_scene, lines.end());
  EXPECT_EQ((*first_scene)["name"], "loader");
  EXPECT_EQ((*first_scene)["index"], 0);
  EXPECT_EQ((*first_scene)["frame"], 0);

  // Exceptions are off, so a missing or broken dump turns into a value that is not an object, and
  // the assertion can print the file's text.
  const json dump = json::parse(read_file(path("d.json")), nullptr, false);
  ASSERT_TRUE(dump.is_object() && dump.contains("objects") && dump["objects"].is_array()) << read_file(path("d.json"));
  // Points into dump, which is const and lives to the end of the test.
  const json* manager = nullptr;
  for (auto& o : dump["objects"]) {
    for (const char* key : {"name", "path", "active", "tag", "layer", "position", "rotation", "scale", "components",
                            "children"})
      EXPECT_TRUE(o.contains(key)) << key << " missing in " << o.dump();
    if (o.value("name", "") == "GameManager") manager = &o;
  }
  ASSERT_TRUE(manager) << dump.dump();
  const json* c = find_component(*manager, "GameManager");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->contains("fields") && (*c)["fields"].is_object());
}

// Bad command lines through the binary, for both hosts, are in arg_parse_test.cpp.

TEST_F(HeadlessBinary, ATraceThatCannotBeWrittenFailsTheRunAndTheDumpIsStillWritten) {
  // /dev/full is a Linux device that opens normally and then fails writes for lack of space. The
  // fault therefore shows up while writing or flushing, not when the trace is opened.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  struct Case {
    const char* trace;
    const char* out;  // the run's standard output
    const char* named;
  };
  // The device is used once as the trace file named on the command line and once as the child's
  // standard output, with the trace sent there by "-".
  const Case cases[] = {
      {"/dev/full", "stdout.txt", "cannot write the trace file /dev/full"},
      {"-", "/dev/full", "cannot write the trace to standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const fs::path dump = path("dump.json");
    // Without this the dump of the first case would satisfy the check of the second, even if that
    // run had written none.
    fs::remove(dump);
    // The command line is built by hand because this test must choose where the child's standard
    // output goes, so the program itself has to come first in the list.
    const std::vector<std::string> argv = {CREWGUN_BINARY, "--headless", "--content", CREWGUN_CONTENT_DIR, "--prefs",
                                           path("prefs.db").string(), "--frames", "3", "--trace", c.trace,
                                           "--dump", dump.string()};
    const fs::path out = fs::path(c.out).is_absolute() ? fs::path(c.out) : path(c.out);
    const test_support::Started child = test_support::start_process(argv, out, path("stderr.txt"));
    // A pid of 0 or below must not reach waitpid, which would take it to mean a whole group of
    // children and not this one.
    ASSERT_GT(child.pid, 0) << child.error;
    int status = 0;
    // The output files are read after the child has ended, when nothing more can be added to them.
    // The status waitpid stores is packed and has to be decoded into an exit code.
    waitpid(child.pid, &status, 0);
    const std::string err = read_file(path("stderr.txt"));
    EXPECT_EQ(test_support::exit_code(status), 1) << err;
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    EXPECT_TRUE(json::parse(read_file(dump), nullptr, false).is_object()) << "the dump is lost too";
  }
}

TEST_F(HeadlessBinary, ASceneThatCannotLoadEndsTheRunWithExit1ThroughTheLoaderAsWithSceneFlag) {
  // The real content with a broken game scene: the loader's background load of it fails.
  fs::copy(CREWGUN_CONTENT_DIR, path("content"), fs::copy_options::recursive);
  // Cuts the scene off inside its array, in the copy made above, so the checkout's own content
  // stays as it is.
  write("content/scenes/levels.json", "{ \"objects\": [");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> scenes;  // the scenes the trace shows built
    const char* says;                 // besides the log line
  };
  // The first row starts normally: the loader is built and then fails to bring in levels. The
  // second asks for levels at once, so no scene is built. Its empty text is found in any output,
  // which means there is nothing further to check for that row.
  const Case cases[] = {
      {{"--seconds", "7"}, {"loader"}, "crewgun: the scene \"levels\" cannot be loaded, so the run ends"},
      {{"--seconds", "7", "--scene", "levels"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--content", path("content").string(), "--trace", path("t.jsonl").string()});
    const Exit e = headless(args);
    EXPECT_EQ(e.code, 1) << e.err;
    EXPECT_NE(e.err.find("scene 'levels' not loaded: scenes/levels.json: not valid JSON"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find(c.says), std::string::npos) << e.err;
    const auto lines = parse_trace(read_file(path("t.jsonl")));
    std::vector<std::string> built;
    for (auto& s : of_kind(lines, "scene")) built.push_back(s["name"]);
    EXPECT_EQ(built, c.scenes);
    ASSERT_FALSE(lines.empty());
    // Seven seconds at the default step would be 420 frames. A last frame of 2 or lower shows that
    // the failed load ended the run early and was not just noted on the way.
    EXPECT_LE(lines.back()["frame"].get<int>(), 2) << "the run went on after the failed load";
  }
}

TEST_F(HeadlessBinary, SceneFlagStartsThereAndTraceDashIsStandardOutput) {
  const Exit e = headless({"--scene", "levels", "--frames", "1", "--trace", "-"});
  ASSERT_EQ(e.code, 0) << e.err;
  // Standard output must hold nothing but trace lines here, because parse_trace records a failure
  // for any line that is not JSON.
  const auto scenes = of_kind(parse_trace(e.out), "scene");
  // Exactly one scene means the loader was skipped, not run first. The index is the scene's place
  // in the project's list, so it is 1 although this scene is the first one built.
  ASSERT_EQ(scenes.size(), 1u) << e.out;
  EXPECT_EQ(scenes[0]["name"], "levels");
  EXPECT_EQ(scenes[0]["index"], 1);
}

// The message appears as a java line although the run has no --java option. It is traced even
// though no handler takes it, so a misspelt name in a script shows up twice, as the message and as
// a log line.
TEST_F(HeadlessBinary, ScriptMessageIsTracedAsJavaInAndAnUnknownHandlerIsLogged) {
  const auto lines = traced(R"({"steps": [
      {"at": 0, "message": {"object": "GameManager", "handler": "nosuch", "arg": "x"}}]})",
                            {"--frames", "2"});
  const auto java = of_kind(lines, "java");
  ASSERT_EQ(java.size(), 1u);
  EXPECT_EQ(java[0]["dir"], "in");
  EXPECT_EQ(java[0]["object"], "GameManager");
  EXPECT_EQ(java[0]["handler"], "nosuch");
  EXPECT_EQ(java[0]["arg"], "x");
  EXPECT_EQ(java[0]["frame"], 1);  // delivered in the next frame
  EXPECT_TRUE(has_log(lines, "", "nosuch"));
}

TEST_F(HeadlessBinary, ScriptSetWritesAFieldAndStepsThatCannotRunLogWhy) {
  // The first step succeeds and the other five fail in different ways: unknown object, component
  // and field, a value of the wrong type, and a click on nothing. They share one time and the run
  // must still exit with 0, so a failing step neither stops those after it nor fails the run.
  const auto lines = traced(R"({"steps": [
      {"at": 0, "set": {"object": "Load", "component": "Load", "field": "time", "value": 100}},
      {"at": 0, "set": {"object": "Ghost", "component": "Load", "field": "time", "value": 1}},
      {"at": 0, "set": {"object": "Load", "component": "Nope", "field": "time", "value": 1}},
      {"at": 0, "set": {"object": "Load", "component": "Load", "field": "nosuch", "value": 1}},
      {"at": 0, "set": {"object": "Load", "component": "Load", "field": "time", "value": "soon"}},
      {"at": 0, "click": "Ghost"}]})",
                            {"--frames", "2"}, {"--dump", path("d.json").string()});
  // Two steps name Ghost, so the failed click is looked for by its own word.
  for (const char* part : {"Ghost", "Nope", "nosuch", "soon", "click"})
    EXPECT_TRUE(has_log(lines, "script", part)) << part;

  const json dump = json::parse(read_file(path("d.json")));
  for (auto& o : dump["objects"])
    if (o["name"] == "Load") {
      const json* c = find_component(o, "Load");
      ASSERT_TRUE(c);
      // The value is set before the first update, and two frames then add 1/60 s each: 100 + 2/60
      // is about 100.0333. The tolerance of 0.001 is far below one frame's 0.0167, so a step
      // applied a frame early or late would fail.
      EXPECT_NEAR((*c)["fields"]["time"].get<double>(), 100.0 + 2.0 / 60.0, 1e-3);
    }
}

TEST_F(HeadlessBinary, ScriptSetReachesTheFirstComponentOfItsType) {
  // Must come before the writes below, which do not create missing directories.
  fs::create_directories(path("content/scenes"));
  write("content/project.json", R"({"scenes": ["main", "levels"]})");
  write("content/scenes/main.json", R"({"objects": [{"name": "Two", "components": [{"type": "Load"}, {"type": "Load"}]}]})");
  write("content/scenes/levels.json", R"({"objects": []})");
  traced(R"({"steps": [{"at": 0, "set": {"object": "Two", "component": "Load", "field": "time", "value": 100}}]})",
         {"--frames", "1"}, {"--content", path("content").string(), "--dump", path("d.json").string()});

  const json dump = json::parse(read_file(path("d.json")));
  ASSERT_EQ(dump["objects"].size(), 1u);
  const json& comps = dump["objects"][0]["components"];
  ASSERT_EQ(comps.size(), 2u);
  // After the single frame the first component holds the set value plus that frame's time, so it
  // is above 100. The second has just its own 1/60 s, far below 1, which shows the step did not
  // reach it.
  EXPECT_GT(comps[0]["fields"]["time"].get<double>(), 100.0);
  EXPECT_LT(comps[1]["fields"]["time"].get<double>(), 1.0);
}

TEST_F(HeadlessBinary, StepsPastTheEndOfTheRunAreReported) {
  // Three frames at 1/60 s end at 0.05 s, so the step at 0 runs and those at 10 and 12 do not. The
  // report gives the count left over and the time of the earliest.
  const auto lines = traced(R"({"steps": [{"at": 0, "key": "Space"}, {"at": 10, "key": "U"}, {"at": 12, "key": "N"}]})",
                            {"--frames", "3"});
  EXPECT_TRUE(has_log(lines, "script", "2 step(s) from 10.0")) << read_file(path("trace.jsonl"));
}

TEST_F(HeadlessBinary, SecondsShorterThanAFrameStillRunOne) {
  // 0.001 s is about 0.06 of a frame, so rounding down would give a run of none. The message
  // proves otherwise: it reaches the trace only if a frame runs.
  const auto lines = traced(R"({"steps": [{"at": 0, "message": {"object": "GameManager", "handler": "onstartfirsttime"}}]})",
                            {"--seconds", "0.001"});
  EXPECT_EQ(of_kind(lines, "java").size(), 1u);
}

TEST_F(HeadlessBinary, TimingPrintsTheStepsCostOverTheFramesRun) {
  const Exit timed = headless({"--frames", "3", "--trace", path("timed.jsonl").string(), "--timing"});
  ASSERT_EQ(timed.code, 0) << timed.err;
  // The figures go to standard error, apart from the trace. The times themselves vary from run to
  // run, so the fixed words around them and the frame count are what is compared.
  EXPECT_NE(timed.err.find("headless: the step took "), std::string::npos) << timed.err;
  EXPECT_NE(timed.err.find(" ms per frame on average, "), std::string::npos) << timed.err;
  EXPECT_NE(timed.err.find(" ms at most, over 3 frames"), std::string::npos) << timed.err;
  const Exit plain = headless({"--frames", "3", "--trace", path("plain.jsonl").string()});
  EXPECT_EQ(plain.err.find("the step took"), std::string::npos) << "only when asked";
}

TEST_F(HeadlessBinary, SameSeedDtAndScriptGiveByteIdenticalTraceAndDump) {
  // Reloads the loader, so its hand-over (a background scene read) falls inside the run.
  write("script.json", R"({"steps": [
      {"at": 0.2, "key": "U"},
      {"at": 0.5, "press": [540, 960]}, {"at": 0.6, "move": [600, 900]}, {"at": 0.7, "release": true},
      {"at": 1.0, "message": {"object": "GameManager", "handler": "nosuch", "arg": "7"}}]})");
  std::string trace[2], dump[2];
  for (int i = 0; i < 2; ++i) {
    const std::string t = path("t" + std::to_string(i)).string(), d = path("d" + std::to_string(i)).string();
    // The 5.6 s at 0.02 s make 280 frames and go past the loader's 5 s. headless gives both runs a
    // fresh store, so the second does not start from progress the first has saved, which could
    // make the outputs differ.
    const Exit e = headless({"--seconds", "5.6", "--dt", "0.02", "--seed", "7", "--script", path("script.json").string(),
                             "--trace", t, "--dump", d});
    ASSERT_EQ(e.code, 0) << e.err;
    trace[i] = read_file(t);
    dump[i] = read_file(d);
  }
  EXPECT_EQ(trace[0], trace[1]);
  EXPECT_EQ(dump[0], dump[1]);
  const auto scenes = of_kind(parse_trace(trace[0]), "scene");
  ASSERT_FALSE(scenes.empty());
  // Guards the comparison itself: if the run had ended before the hand-over, two equal traces
  // would say nothing about the background read.
  EXPECT_EQ(scenes.back()["name"], "levels") << trace[0];
}

TEST_F(HeadlessBinary, LoaderHandsOverToLevelsAtFiveSeconds) {
  const Exit e = headless({"--seconds", "6", "--trace", path("t.jsonl").string()});
  ASSERT_EQ(e.code, 0) << e.err;
  const auto scenes = of_kind(parse_trace(read_file(path("t.jsonl"))), "scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "loader");
  EXPECT_EQ(scenes[1]["name"], "levels");
  EXPECT_EQ(scenes[1]["index"], 1);
  const double t = scenes[1]["time"];
  // The window of 0.1 s is six frames, which leaves the background read a little time to finish
  // after the five seconds are up.
  EXPECT_GE(t, 5.0);
  EXPECT_LE(t, 5.1);
}

// ---------------------------------------------------------------- the preference store

class HeadlessStore : public HeadlessBinary {
 protected:
  /// A store of an earlier session (the game's first start written) at level index 42.
  fs::path stored_at_level_42() {
    const fs::path store = path("store.db");
    // SQLite keeps its write-ahead log and shared memory in files beside the database. All three
    // must go, since a log left from the previous case could bring old changes into the new store.
    // The empty suffix stands for the database itself, and removing a file that is not there is no
    // error.
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(store.string() + side);
    // One frame of the real game writes what a first start writes, so the runs under test begin as
    // a later session. The level is set after it, once the child has exited.
    const Exit e = headless({"--frames", "1", "--prefs", store.string()});
    EXPECT_EQ(e.code, 0) << e.err;
    Log log(false);
    Prefs::open(store, log)->set_int("level_general", 42);
    return store;
  }
  static int stored_level(const fs::path& store) {
    Log log(false);
    // The fallback of -1 tells a missing entry apart from the levels expected in these tests.
    return Prefs::open(store, log)->get_int("level_general", -1);
  }
};

// A full disk under the store (the script's "disk" steps): the run plays on the stored progress
// (the developer key N moves on from level 42), keeps every change a later commit can still
// write, tells the player once, and when changes were lost says so in the trace and exits 1.
TEST_F(HeadlessStore, AFullDiskLosesNoProgressThatCanStillBeSavedAndAnyLossFailsTheRun) {
  struct Case {
    const char* name;
    const char* steps;
    int code;
    int level;  // stored after the run
    bool told;  // the player heard that progress cannot be saved
  };
  // Each N adds one to level 42. In the first row two changes are held while the disk is full and
  // stored along with the third, giving 45. In the second the disk has room for the last 0.05 s,
  // three frames, which is enough for 44. With no room at all 42 stays and the exit code is 1. In
  // the last row 43 is stored before the disk fills and the other three still fit, so 46 is stored
  // and the player is told nothing.
  const Case cases[] = {
      {"full at the start, room from 3 s",
       R"([{"at": 0, "disk": "full"}, {"at": 1, "key": "N"}, {"at": 2, "key": "N"}, {"at": 3, "disk": "ok"},
           {"at": 4, "key": "N"}])",
       0, 45, true},
      {"full at the start, room in the last frames", R"([{"at": 0, "disk": "full"}, {"at": 1, "key": "N"},
           {"at": 2, "key": "N"}, {"at": 4.95, "disk": "ok"}])", 0, 44, true},
      {"full at the start, never room",
       R"([{"at": 0, "disk": "full"}, {"at": 1, "key": "N"}, {"at": 2, "key": "N"}, {"at": 4, "key": "N"}])", 1, 42,
       true},
      // The WAL's own room takes the changes of a disk that filled in mid-session.
      {"full from 1 s",
       R"([{"at": 0.5, "key": "N"}, {"at": 1, "disk": "full"}, {"at": 2, "key": "N"}, {"at": 3, "key": "N"},
           {"at": 4, "key": "N"}])",
       0, 46, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path store = stored_at_level_42();
    const Exit e = headless({"--seconds", "5", "--prefs", store.string(), "--script",
                             write("disk.json", std::string(R"({"steps": )") + c.steps + "}").string(), "--trace",
                             path("t.jsonl").string()});
    EXPECT_EQ(e.code, c.code) << e.err;
    EXPECT_EQ(stored_level(store), c.level);
    const auto lines = parse_trace(read_file(path("t.jsonl")));
    // Checked for equality, so a warning shown without need fails as well as a missing one. The
    // warning and the exit code are separate matters: the first two rows warn and still exit with
    // 0.
    EXPECT_EQ(has_log(lines, "GameManager: progress cannot be saved", "进度无法保存"), c.told);
    // Loss is reported in the trace and on standard error exactly when the exit code is not 0.
    EXPECT_EQ(has_log(lines, "prefs: ", "could not be saved to " + store.string()), c.code != 0);
    EXPECT_EQ(e.err.find("crewgun: progress could not be saved") != std::string::npos, c.code != 0) << e.err;
  }
}

// Progress that a hand edit left as digits in text form reads as its number: N moves on from the
// stored level, the coins stay, and the next commit stores both as integers (nothing set aside).
TEST_F(HeadlessStore, ProgressStoredAsDigitsInTextReadsAsItsNumber) {
  if (!test_support::have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  const fs::path store = stored_at_level_42();
  // The quotes make these values text. The plus sign in '+75' checks that a signed number is
  // understood too.
  test_support::sqlite3_shell(store,
                              "update prefs set value='42' where key='level_general';"
                              "update prefs set value='5000' where key='coin';"
                              "update prefs set value='+75' where key='coin_each_level'");
  // Confirms the preparation: had the column turned '5000' into an integer on its own, the run
  // below would prove nothing.
  ASSERT_EQ(test_support::sqlite3_shell(store, "select typeof(value) from prefs where key='coin'"), "text\n");
  const Exit e = headless({"--seconds", "1", "--prefs", store.string(), "--script",
                           write("n.json", R"({"steps": [{"at": 0.5, "key": "N"}]})").string()});
  ASSERT_EQ(e.code, 0) << e.err;
  // The result is compared whole, so a row whose key contains ".unreadable" would make it differ;
  // that is how the test sees that no value was set aside. Level 42 became 43 through the one N,
  // and "+75" is stored as plain 75.
  EXPECT_EQ(test_support::sqlite3_shell(store,
                                        "select key, typeof(value), value from prefs where key in "
                                        "('level_general', 'coin', 'coin_each_level') or key like '%.unreadable%' "
                                        "order by key"),
            "coin|integer|5000\ncoin_each_level|integer|75\nlevel_general|integer|43\n");
}

}  // namespace
}  // namespace eng
