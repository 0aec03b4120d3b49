// The sqlite3 command line on a store file, as a developer edits one by hand: tests that need
// rows this system would never write use it (and skip themselves when it is not installed).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

inline bool have_sqlite3() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }

/// Runs the sqlite3 shell on `file` with `sql` and returns what it printed (errors included).
inline std::string sqlite3_shell(const std::filesystem::path& file, const std::string& sql) {
  std::string out;
  if (FILE* f = popen(("sqlite3 '" + file.string() + "' \"" + sql + "\" 2>&1").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    pclose(f);
  }
  return out;
}

}  // namespace test_support
