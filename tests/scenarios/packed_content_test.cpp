// The game run from the build's content.pack instead of content/: the headless binary launches
// from a fresh store (loader, then level 1 loaded on the loader's worker), is steered through
// level 1 by one script, and must write the same trace and the same object tree at exit from
// both. Each run is 38 s of game time (a few seconds under the sanitizers): it is the one
// test that shows every reader of a whole run goes through the content source.
// And the hosts' faults of --content-pack.
#include "engine/content/folder_source.h"
#include "engine/content/pack_source.h"
#include "support/crafted_pack.h"
#include "support/level_one_line.h"
#include "support/spawn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace crewgun {
namespace {

namespace fs = std::filesystem;
using test_support::Exit;
using test_support::spawn_game;

// The loader hands over to level 1 at 5 s; a tap at 6 s starts the run, then a held drag steers
// open-loop: the runner goes 8 units a second, and a pixel of drag moves it 1.3 / 60 units.
std::string level_one_script() {
  std::ostringstream s;
  s << R"({"steps": [{"at": 6.0, "press": [540, 1200]}, {"at": 6.05, "release": true}, {"at": 6.1, "press": [540, 1200]})";
  for (int i = 0; i < 300; ++i) {
    const double t = 6.2 + 0.1 * i;
    const float x = test_support::level_one_x(float(8.0 * (t - 6.0)));
    s << R"(, {"at": )" << t << R"(, "move": [)" << std::lround(540 + x / (1.3 / 60)) << ", 1200]}";
  }
  s << "]}";
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::size_t count_with(const std::vector<std::string>& lines, const std::string& part) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

TEST(PackedContent, LevelOnePlaysWithTheSameTraceAsFromTheFolder) {
  test_support::TempDir dir;
  // No default content folder to fall back on: what the pack run reads, it reads from the pack.
  struct NoDefaultContent {
    NoDefaultContent() { setenv("CREWGUN_CONTENT", "/nonexistent/content", 1); }
    ~NoDefaultContent() { unsetenv("CREWGUN_CONTENT"); }
  } no_default;
  std::ofstream(dir.path() / "level_1.json") << level_one_script();
  struct Run {
    const char* name;
    std::vector<std::string> content;
    std::vector<std::string> trace;
    std::string dump;
  };
  Run runs[] = {{"folder", {"--content", CREWGUN_CONTENT_DIR}, {}, {}},
                {"pack", {"--content-pack", CREWGUN_CONTENT_PACK}, {}, {}}};
  for (Run& r : runs) {
    SCOPED_TRACE(r.name);
    const fs::path out = dir.path() / r.name;
    fs::create_directories(out);
    std::vector<std::string> args = {"--headless", "--seconds", "38", "--prefs", (out / "prefs.db").string(),
                                     "--script", (dir.path() / "level_1.json").string(),
                                     "--trace", (out / "trace.jsonl").string(), "--dump", (out / "dump.json").string()};
    args.insert(args.end(), r.content.begin(), r.content.end());
    const Exit e = spawn_game(args, out);
    ASSERT_EQ(e.code, 0) << e.err;
    r.trace = lines_of(test_support::read_file(out / "trace.jsonl"));
    r.dump = test_support::read_file(out / "dump.json");
  }
  const Run& folder = runs[0];
  const Run& pack = runs[1];
  // A real run: the loader, level 1, shots, sounds and an ending.
  EXPECT_EQ(count_with(folder.trace, R"("kind":"scene","name":"levels")"), 1u);
  EXPECT_GE(count_with(folder.trace, R"("kind":"sound")"), 10u);
  EXPECT_GE(count_with(folder.trace, "damage = "), 10u);
  EXPECT_EQ(count_with(folder.trace, R"("text":"show_win")") + count_with(folder.trace, R"("text":"show_lose")"), 1u);
  EXPECT_EQ(count_with(folder.trace, "not instantiated"), 0u);

  ASSERT_EQ(pack.trace.size(), folder.trace.size());
  for (std::size_t i = 0; i < folder.trace.size(); ++i)
    ASSERT_EQ(pack.trace[i], folder.trace[i]) << "trace line " << i + 1 << " differs";
  EXPECT_FALSE(folder.dump.empty());
  const auto folder_tree = lines_of(folder.dump), pack_tree = lines_of(pack.dump);
  ASSERT_EQ(pack_tree.size(), folder_tree.size()) << "the object trees at exit differ";
  for (std::size_t i = 0; i < folder_tree.size(); ++i)
    ASSERT_EQ(pack_tree[i], folder_tree[i]) << "the object trees at exit differ at line " << i + 1;
}

// Each host refuses a pack it cannot run from before anything starts: a usage fault (exit 2)
// that names the option and the fault.
TEST(PackedContent, APackThatCannotRunIsAUsageFaultOfEitherHost) {
  test_support::TempDir dir;
  const fs::path good = CREWGUN_CONTENT_PACK;
  std::string bytes = test_support::read_file(good);
  ASSERT_GT(bytes.size(), 100u);
  bytes[bytes.size() - 1] ^= 0x5a;  // the last file's last byte
  std::ofstream(dir.path() / "damaged.pack", std::ios::binary) << bytes;
  std::ofstream(dir.path() / "cut.pack", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(dir.path() / "text.pack") << "just some words";
  fs::create_directories(dir.path() / "no-project/resources");
  std::ofstream(dir.path() / "no-project/resources/a.json") << "{}";
  const auto written = eng::write_pack(eng::FolderSource(dir.path() / "no-project"), dir.path() / "no-project.pack");
  ASSERT_TRUE(written) << written.error();
  // Checksums right, and a path deeper than a pack may hold.
  const eng::ContentBytes deep = test_support::crafted_pack(
      {{test_support::deep_path(eng::PackSource::max_path_depth + 8, "x.json"), "{}"}, {"project.json", R"({"scenes": []})"}});
  std::ofstream(dir.path() / "deep.pack", std::ios::binary)
      .write(reinterpret_cast<const char*>(deep.data()), std::streamsize(deep.size()));

  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> named;
  };
  const auto file = [&](const char* name) { return (dir.path() / name).string(); };
  const Row rows[] = {
      {{"--content-pack", file("missing.pack")}, {"--content-pack", "missing.pack", "no such file"}},
      {{"--content-pack", file("damaged.pack")}, {"--content-pack", "damaged.pack", "checksum mismatch"}},
      {{"--content-pack", file("cut.pack")}, {"--content-pack", "cut.pack", "past the end"}},
      {{"--content-pack", file("text.pack")}, {"--content-pack", "not a content pack"}},
      {{"--content-pack", file("no-project.pack")}, {"--content-pack", "no project.json"}},
      {{"--content-pack", file("deep.pack")}, {"--content-pack", "deep.pack", "40 folders deep"}},
      {{"--content-pack", good.string(), "--content", CREWGUN_CONTENT_DIR}, {"--content and --content-pack exclude each other"}},
  };
  // Without a display the window host still reads and checks its inputs first.
  test_support::EnvironmentWithoutDisplay env;
  const std::pair<const char*, std::vector<std::string>> hosts[] = {{"headless", {"--headless", "--frames", "1"}},
                                                                    {"desktop", {}}};
  for (const auto& [host, words] : hosts) {
    for (const Row& r : rows) {
      std::vector<std::string> argv = {CREWGUN_BINARY};
      argv.insert(argv.end(), words.begin(), words.end());
      argv.insert(argv.end(), {"--prefs", file("prefs.db")});
      argv.insert(argv.end(), r.args.begin(), r.args.end());
      SCOPED_TRACE(std::string(host) + ": " + test_support::joined(argv));
      const auto child = test_support::start_process(argv, file("out.txt"), file("err.txt"), env.get());
      ASSERT_GT(child.pid, 0) << child.error;
      int status = 0;
      waitpid(child.pid, &status, 0);
      const std::string err = test_support::read_file(file("err.txt"));
      EXPECT_EQ(test_support::exit_code(status), 2) << err;
      for (const auto& n : r.named) EXPECT_NE(err.find(n), std::string::npos) << err;
      EXPECT_NE(err.find("usage: crewgun"), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace crewgun
