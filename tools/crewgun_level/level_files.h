// The level files of a folder: level_N.json by number, and the faults of the numbering (a number
// missing from 1..N leaves every level after it unplayed: the game counts levels up to the first gap).
#pragma once

#include "engine/core/result.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace crewgun::level_tool {

struct LevelFiles {
  std::map<int, std::filesystem::path> by_number;
  std::vector<std::string> faults;
};

/// An error when the folder cannot be read.
eng::Result<LevelFiles> find_level_files(const std::filesystem::path& dir);
/// N of a file name "level_N.json" (N decimal, from 1, no leading zero), else 0.
int level_number_of(const std::string& file_name);

}  // namespace crewgun::level_tool
