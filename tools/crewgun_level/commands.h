// The level tool's commands, each over a ToolSession on a content folder:
//   build SKETCH.json -o FILE   the authoring operations on a sketched level, written as a level file
//   check [DIR]                 every level_N.json of DIR loaded, summed up and checked
//   map N -o FILE.png           a top-down picture of level N
//   schema                      the JSON Schema of scene, template, level and record files
//   validate FILE...            files against that schema and through the game's build checks
//   campaign                    the autoplayer through the levels from a fresh store: table, pictures
//   upgrades                    the upgrade table as JSON (tools/upgrades.json; upgrade_table.h)
// run_level_tool is the whole command line: it returns the exit status (0 done, 1 a fault in
// the content or the files, 2 bad usage) and writes results to `out`, messages to `err`.
#pragma once

#include "tools/autoplay/skill.h"

#include <filesystem>
#include <optional>
#include <iosfwd>
#include <string>
#include <vector>

namespace crewgun::level_tool {

int run_level_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct CheckOptions {
  std::filesystem::path content;
  std::filesystem::path dir;  ///< empty: content/resources/_levels
  bool csv = false;
  bool progress = false;  ///< a line per level on `err`
};
int check_levels(const CheckOptions& o, std::ostream& out, std::ostream& err);

struct MapOptions {
  std::filesystem::path content;
  std::filesystem::path dir;  ///< empty: content/resources/_levels
  int level = 0;
  std::filesystem::path output;
  int scale = 16;  ///< pixels per metre
};
int map_level(const MapOptions& o, std::ostream& out, std::ostream& err);
/// The picture's size for a level of `length` m on a track `half_width` m wide each side.
void map_size(float length, float half_width, int scale, int& width, int& height);

struct BuildOptions {
  std::filesystem::path content;
  std::filesystem::path sketch;
  std::filesystem::path output;
  unsigned seed = 1;
};
int build_level(const BuildOptions& o, std::ostream& out, std::ostream& err);

struct CampaignCommandOptions {
  std::filesystem::path content;
  int from = 1, to = 100;
  autoplay::Skill skill = autoplay::Skill::good();
  bool watch_ads = false;
  int max_tries = 20;
  std::optional<unsigned> seed;  ///< the game's and the player's; none: the game's default, the player's 1
  std::string channel;
  std::filesystem::path output = "campaign";  ///< folder of campaign.csv and the pictures
  bool window = false;                        ///< played in the desktop window, in real time
  std::string screenshot;                     ///< with `window`: the frame at `at` s as a PNG, then stop
  double at = 0;
};
/// Exit status 0 when every level was won and its pictures (where the build draws them) written.
int run_campaign(const CampaignCommandOptions& o, std::ostream& out, std::ostream& err);

/// Each file against the content schema, then the build checks of the game for a scene, a
/// template or a level; a line per fault on `err`. Exit status 1 when a file is not valid.
int validate_files(const std::filesystem::path& content, const std::vector<std::string>& files, std::ostream& out,
                   std::ostream& err);

/// crewgun-level checks: every scene and template checked, what is sound written with the files'
/// stamps (engine/content/content_checks.h).
int print_checks(const std::filesystem::path& content, const std::filesystem::path& output, std::ostream& out,
                 std::ostream& err);
int print_schema(const std::filesystem::path& content, const std::filesystem::path& output, std::ostream& out,
                 std::ostream& err);

}  // namespace crewgun::level_tool
