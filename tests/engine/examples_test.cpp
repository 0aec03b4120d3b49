// Every examples/*.json script runs through the binary for 7 s of the game without a script
// fault, and is listed in examples/README.md.
#include "support/game_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace eng {
namespace {

namespace fs = std::filesystem;

// The folder beside the content folder: /a/content gives /a/examples. The content path must not
// end in a slash, or parent_path() would only strip the slash.
fs::path examples_dir() { return fs::path(CREWGUN_CONTENT_DIR).parent_path() / "examples"; }

std::vector<fs::path> example_scripts() {
  std::vector<fs::path> out;
  // With an error code, a folder that can't be opened yields an empty list instead of an exception
  // while the tests are being registered.
  std::error_code ec;
  for (auto& e : fs::directory_iterator(examples_dir(), ec))
    if (e.path().extension() == ".json") out.push_back(e.path());
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(out.begin(), out.end());
  return out;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Exit status of the binary run with `args`, its standard error into `err`.
int run(const std::vector<std::string>& args, const fs::path& err) {
  std::vector<std::string> all = {CREWGUN_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  // The pointers lead into the strings of `all`, so `all` must not change until the spawn is done.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // Results stay apart by range: 0 to 255 is an exit status, a small negative a signal (-11 for
  // SIGSEGV), and -1000 or less a failed spawn (ENOENT, 2, gives -1002).
  if (rc != 0) return -1000 - rc;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(Examples, FolderHoldsScripts) { EXPECT_FALSE(example_scripts().empty()) << examples_dir(); }

class ExampleScript : public testing::TestWithParam<fs::path> {};

TEST_P(ExampleScript, RunsSevenSecondsWithoutAScriptFault) {
  crewgun::test::TempDir dir;
  const fs::path script = GetParam(), trace = dir.path() / "trace.jsonl", err = dir.path() / "stderr.txt";
  const int code = run({"--headless", "--content", CREWGUN_CONTENT_DIR, "--prefs", (dir.path() / "prefs.db").string(),
                        "--seconds", "7", "--script", script.string(), "--trace", trace.string()},
                       err);
  ASSERT_EQ(code, 0) << read_file(err);

  std::istringstream in(read_file(trace));
  for (std::string line; std::getline(in, line);) {
    // With exceptions off, a malformed line parses to a discarded value, which the next check
    // reports along with the line's text.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    if (j.value("kind", "") == "log") {
      EXPECT_FALSE(j.value("text", "").starts_with("script")) << line;
    }
  }
  EXPECT_NE(read_file(examples_dir() / "README.md").find(script.filename().string()), std::string::npos)
      << script.filename() << " is not listed in examples/README.md";
}

// GoogleTest takes only letters, digits and underscores in names, so a-b.json becomes a_b. Names
// must also be unique: a-b.json and a_b.json together would clash.
std::string test_name(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScript, testing::ValuesIn(example_scripts()), test_name);
// With no scripts found, the empty suite is accepted here and FolderHoldsScripts reports the
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExampleScript);

}  // namespace
}  // namespace eng
