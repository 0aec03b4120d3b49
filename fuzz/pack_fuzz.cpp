// Fuzzes the content pack reader: the input is a whole pack file. It must open or be refused
// with a message, never throw or crash; a pack that opens is then walked as the game reads it
// (every folder listed, every file read), and every file it lists must read.
// Seed: the build's content.pack, or any pack crewgun-pack writes.
#include "engine/content/pack_source.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened = eng::PackSource::from_bytes(eng::ContentBytes(data, data + size), "fuzz");
  if (!opened) {
    if (opened.error().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const eng::PackSource& pack = **opened;
  std::size_t files = 0;
  std::function<void(const std::string&)> walk = [&](const std::string& dir) {
    eng::ContentError e;
    auto entries = pack.list(dir, e);
    if (!entries) std::abort();
    for (const eng::ContentEntry& entry : *entries) {
      const std::string path = dir.empty() ? entry.name : dir + "/" + entry.name;
      if (entry.kind == eng::ContentKind::folder) {
        walk(path);
      } else if (!pack.read(path, e)) {
        std::abort();
      } else {
        ++files;
      }
    }
  };
  walk("");
  if (files != pack.file_count()) std::abort();
  return 0;
}
