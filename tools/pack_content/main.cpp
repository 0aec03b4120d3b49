// crewgun-pack: packs a content folder into one content file the game runs from
// (crewgun --content-pack FILE). The build runs it on content/ to make content.pack.
//   crewgun-pack CONTENT_DIR OUT_FILE
// The folder is read through the same source the game reads it with, so links that lead
// outside it are left out of the pack as the game would refuse them. The pack is checked by
// opening it again before the tool reports success.
#include "engine/content/folder_source.h"
#include "engine/content/pack_source.h"

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: crewgun-pack CONTENT_DIR OUT_FILE\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1], out = argv[2];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(dir / "project.json", ec)) {
    std::cerr << "crewgun-pack: no project.json in " << dir.string() << '\n';
    return 2;
  }
  eng::FolderSource folder(dir);
  std::string error;
  std::size_t files = 0;
  if (!eng::write_pack(folder, out, error, &files)) {
    std::cerr << "crewgun-pack: " << error << '\n';
    return 1;
  }
  if (!eng::PackSource::open(out, error)) {
    std::cerr << "crewgun-pack: the written pack does not read back: " << error << '\n';
    return 1;
  }
  std::cout << "crewgun-pack: " << files << " files from " << dir.string() << " in " << out.string() << '\n';
  return 0;
}
