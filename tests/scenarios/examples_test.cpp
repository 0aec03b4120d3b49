// Every examples/*.json script runs through the binary for 7 s of the game without a script
// fault, and is listed in examples/README.md. An example that needs more options of the host
// ("--channel FENDRA --java") keeps them beside it in <name>.args, separated by white space.
#include "support/jvm.h"
#include "support/spawn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace eng {
namespace {

namespace fs = std::filesystem;

fs::path examples_dir() { return fs::path(CREWGUN_CONTENT_DIR).parent_path() / "examples"; }

std::vector<fs::path> example_scripts() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(examples_dir(), ec))
    if (e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

using test_support::read_file;

/// The extra host options of an example, from <name>.args beside it (none without that file).
std::vector<std::string> example_args(const fs::path& script) {
  fs::path args = script;
  args.replace_extension(".args");
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_regular_file(args, ec)) return out;
  std::istringstream in(read_file(args));
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

TEST(Examples, FolderHoldsScripts) { EXPECT_FALSE(example_scripts().empty()) << examples_dir(); }

class ExampleScript : public testing::TestWithParam<fs::path> {};

TEST_P(ExampleScript, RunsSevenSecondsWithoutAScriptFault) {
  test_support::TempDir dir;
  const fs::path script = GetParam(), trace = dir.path() / "trace.jsonl";
  std::vector<std::string> args = {"--headless", "--content", CREWGUN_CONTENT_DIR, "--prefs",
                                   (dir.path() / "prefs.db").string(), "--seconds", "7", "--script",
                                   script.string(), "--trace", trace.string()};
  const std::vector<std::string> extra = example_args(script);
  if (std::find(extra.begin(), extra.end(), "--java") != extra.end()) {
    SKIP_WITHOUT_JVM();
  }
  args.insert(args.end(), extra.begin(), extra.end());
  const auto e = test_support::spawn_game(args, dir.path());
  ASSERT_EQ(e.code, 0) << e.err;

  std::istringstream in(read_file(trace));
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    if (j.value("kind", "") == "log") {
      EXPECT_FALSE(j.value("text", "").starts_with("script")) << line;
    }
  }
  EXPECT_NE(read_file(examples_dir() / "README.md").find(script.filename().string()), std::string::npos)
      << script.filename() << " is not listed in examples/README.md";
}

std::string test_name(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScript, testing::ValuesIn(example_scripts()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExampleScript);

}  // namespace
}  // namespace eng
