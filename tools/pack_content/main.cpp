// crewgun-pack: packs a content folder into one content file the game runs from
// (crewgun --content-pack FILE). The build runs it on content/ to make content.pack.
//   crewgun-pack [--checks FILE] CONTENT_DIR OUT_FILE
// With --checks the pack carries the content checks in FILE (crewgun-level checks), which a run
// from the pack takes while its files are those the checks stamped.
// The folder is read through the same source the game reads it with, so links that lead
// outside it are left out of the pack as the game would refuse them. OUT_FILE is a regular file
// or a new path, replaced whole or left as it was; the pack is checked by opening it again before
// the tool reports success. Exit status: 0 written, 1 a fault in the content or the writing,
// 2 bad usage.
#include "engine/content/content_checks.h"
#include "engine/content/file_write.h"
#include "engine/content/folder_source.h"
#include "engine/content/pack_source.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr char usage_text[] =
    "usage: crewgun-pack [--checks FILE] CONTENT_DIR OUT_FILE\n"
    "  Packs the content folder CONTENT_DIR (holding project.json) into OUT_FILE, a regular file or\n"
    "  a new path, for crewgun --content-pack OUT_FILE.\n"
    "  --checks FILE  carry the content checks FILE (crewgun-level checks) in the pack\n"
    "Exit status: 0 written, 1 a fault in the content or the writing, 2 bad usage.\n";

int usage(const std::string& why) {
  std::cerr << "crewgun-pack: " << why << "\n" << usage_text;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << usage_text;
    return 0;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string checks;
  if (!args.empty() && args[0] == "--checks") {
    if (args.size() < 2) return usage("--checks needs a value");
    const std::filesystem::path file = args[1];
    args.erase(args.begin(), args.begin() + 2);
    std::ifstream in(file, std::ios::binary);
    if (!in) return usage("--checks: cannot read " + file.string());
    checks.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (auto parsed = eng::parse_checks(checks); !parsed) return usage("--checks: " + file.string() + ": " + parsed.error());
  }
  if (args.size() != 2) return usage("two arguments: the content folder and the pack to write");
  const std::filesystem::path dir = args[0], out = args[1];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(dir / "project.json", ec)) return usage("no project.json in " + dir.string());
  if (auto writable = eng::writable_target(out); !writable) return usage(writable.error());
  eng::FolderSource folder(dir);
  const auto files = eng::write_pack(folder, out, checks);
  if (!files) {
    std::cerr << "crewgun-pack: " << files.error() << '\n';
    return 1;
  }
  if (auto back = eng::PackSource::open(out); !back) {
    std::cerr << "crewgun-pack: the written pack does not read back: " << back.error() << '\n';
    return 1;
  }
  std::cout << "crewgun-pack: " << *files << " files from " << dir.string() << " in " << out.string() << '\n';
  return 0;
}
