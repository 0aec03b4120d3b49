// A content pack written straight in its format (engine/content/pack_source.h), checksums right,
// for the packs the packer will not make: a file and a folder of one name, paths past the limits.
#pragma once

#include "engine/content/pack_source.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

/// The pack of `files` (path, bytes), in the order given: give it in byte order of the paths for
/// a pack that opens.
inline eng::ContentBytes crafted_pack(const std::vector<std::pair<std::string, std::string>>& files) {
  auto put = [](eng::ContentBytes& out, auto v) {
    for (std::size_t i = 0; i < sizeof v; ++i) out.push_back(std::uint8_t((std::uint64_t(v) >> (8 * i)) & 0xff));
  };
  std::uint64_t index_size = 0;
  for (const auto& [path, bytes] : files) index_size += 2 + path.size() + 8 + 8 + 4;
  eng::ContentBytes index, data;
  std::uint64_t offset = eng::PackSource::header_bytes + index_size;
  for (const auto& [path, bytes] : files) {
    put(index, std::uint16_t(path.size()));
    index.insert(index.end(), path.begin(), path.end());
    put(index, offset);
    put(index, std::uint64_t(bytes.size()));
    const eng::ContentBytes b(bytes.begin(), bytes.end());
    put(index, eng::crc32(b));
    data.insert(data.end(), b.begin(), b.end());
    offset += b.size();
  }
  eng::ContentBytes pack = {'C', 'R', 'E', 'W', 'P', 'A', 'C', 'K'};
  put(pack, eng::PackSource::version);
  put(pack, std::uint32_t(files.size()));
  put(pack, std::uint64_t(index.size()));
  put(pack, eng::crc32(index));
  put(pack, std::uint32_t(0));
  pack.insert(pack.end(), index.begin(), index.end());
  pack.insert(pack.end(), data.begin(), data.end());
  return pack;
}

/// A path `depth` folders deep: "a/a/.../a/" then `name`.
inline std::string deep_path(std::size_t depth, const std::string& name) {
  std::string p;
  for (std::size_t i = 0; i < depth; ++i) p += "a/";
  return p + name;
}

}  // namespace test_support
