// Content fixtures: a fresh temporary folder per test holding a content/ folder written from a
// table of {path relative to content/, text}, removed with everything in it afterwards.
#pragma once

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

struct FileText {
  std::string path;  ///< relative to content/ ("resources/enemy.json"); "../x" lands beside it
  std::string text;
};
using Files = std::vector<FileText>;

class ContentDir {
 public:
  ContentDir() : dir_("crewgun-content") { std::filesystem::create_directories(content()); }

  /// The content folder (the Content root).
  std::filesystem::path content() const { return dir_.path() / "content"; }

  void write(const Files& files) const {
    for (const auto& f : files) {
      const auto file = (content() / f.path).lexically_normal();
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << f.text;
    }
  }

 private:
  TempDir dir_;
};

}  // namespace test_support
