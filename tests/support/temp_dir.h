// TempDir: a fresh temporary folder per test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace test_support {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "crewgun") {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Test names of a parameterised suite hold slashes (Table/CheckFindings), which would
    // otherwise split the one folder name into nested folders.
    for (char& c : name)
      if (c == '/') c = '_';
    // Counts the folders made in this process, so two in one test differ; the process id below
    // separates tests run in parallel.
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // A killed run whose process id came round again can have left this very folder, so it is
    // emptied first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // With an error code a failed removal is ignored; an exception leaving the destructor would
    // end the whole test process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Reads the file's bytes unchanged. A file that cannot be opened gives an empty string, just as an
// empty file does.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The names in the folder `dir`, to see that nothing was left behind there.
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

}  // namespace test_support
