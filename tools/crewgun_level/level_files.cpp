/*
 * Collects the numbered level files directly inside one folder and reports where their numbering
 * breaks. level_number_of turns a file name into a number, and its 0 drops the file. The map keeps
 * the numbers in order, so one pass from 1 upwards finds the first gap. A gap is a fault within
 * the result, while a folder that cannot be read is an error.
 */
#include "tools/crewgun_level/level_files.h"

namespace crewgun::level_tool {

namespace fs = std::filesystem;

int level_number_of(const std::string& name) {
  const std::string prefix = "level_", suffix = ".json";
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Six digits keep n at 999999 or less, well inside int. Refusing a leading zero rules out 0, the
  // "not a level" answer, and a second spelling such as level_07.json.
  if (digits.empty() || digits.size() > 6 || digits[0] == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

eng::Result<LevelFiles> find_level_files(const fs::path& dir) {
  LevelFiles out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return eng::Error{"no folder " + dir.string()};
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (const int n = level_number_of(name)) out.by_number[n] = it->path();
  }
  // The loop also stops when a step fails, so ec tells the end of the folder from a failed read.
  if (ec) return eng::Error{dir.string() + ": " + ec.message()};
  int expected = 1;
  for (const auto& [n, file] : out.by_number) {
    // With levels 1, 2 and 5, n is 5 while 3 is expected, which reports level_3 to level_4. Later
    // gaps are not listed, and an empty folder gives no fault.
    if (n != expected) {
      const std::string missing = n == expected + 1 ? "level_" + std::to_string(expected)
                                                    : "level_" + std::to_string(expected) + " to level_" + std::to_string(n - 1);
      out.faults.push_back(missing + " missing: the game plays levels up to the first gap, so level_" +
                           std::to_string(n) + " and after are never played");
      break;
    }
    ++expected;
  }
  return out;
}

}  // namespace crewgun::level_tool
