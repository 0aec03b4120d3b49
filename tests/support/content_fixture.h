// Content fixtures: a fresh temporary folder per test holding a content/ folder written from a
// table of {path relative to content/, text}, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace eng::test {

struct FileText {
  std::string path;  ///< relative to content/ ("resources/enemy.json"); "../x" lands beside it
  std::string text;
};
using Files = std::vector<FileText>;

class ContentDir {
 public:
  ContentDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "content";
    for (char& c : name)
      if (c == '/') c = '_';
    static int serial = 0;
    base_ = std::filesystem::temp_directory_path() /
            ("crewgun-content-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(content());
  }
  ~ContentDir() {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  ContentDir(const ContentDir&) = delete;
  ContentDir& operator=(const ContentDir&) = delete;

  /// The content folder (the Content root).
  std::filesystem::path content() const { return base_ / "content"; }

  void write(const Files& files) const {
    for (const auto& f : files) {
      const auto file = (content() / f.path).lexically_normal();
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << f.text;
    }
  }

 private:
  std::filesystem::path base_;
};

}  // namespace eng::test
