// PackSource: content read from one packed file (content.pack, made by crewgun-pack from a
// content folder). The file is read and checked whole when it opens, so a damaged pack is
// refused there with one clear line and never fails half-way through a run; reads are then
// copies out of memory.
// Format (integers little-endian):
//   header, 32 bytes: "CREWPACK", u32 version (1), u32 file count, u64 index size in bytes,
//                     u32 CRC-32 of the index, u32 zero
//   index, right after the header, one record per file in byte order of the paths, each path
//   once: u16 path length, the path (normal form, see normal_content_path), u64 offset of the
//   file's bytes from the start of the pack, u64 size, u32 CRC-32 of the bytes
//   the files' bytes, after the index
//   optionally, after the last file's bytes, the build's content checks (content_checks.h):
//     their bytes, then a trailer of 16 bytes: "CREWCHKS", u32 size of the checks, u32 CRC-32 of
//     them. A reader that predates them reads the pack as before: no file covers those bytes.
// Folders are not stored: a folder is every path prefix of a file ("resources" of
// "resources/a.json"), so there are no empty folders, and a name is never both a file and a
// folder. They are found in the sorted paths when asked for, so what the open keeps beside the
// pack's bytes grows with the index, never with the paths' depth. A path is at most
// max_path_bytes long and max_path_depth folders deep; a pack with a longer one is refused.
// Depends on: the standard library, and FileWrite for the writing. The CRC is zlib's (IEEE 802.3).
// Traps: the whole pack stays in memory while the source lives (content is a few MiB; a phone
// reads its APK's assets through its own source instead). Listing a folder walks the files
// below it (skipping each subfolder's in one search).
#pragma once

#include "engine/content/content_source.h"
#include "engine/core/result.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class PackSource final : public ContentSource {
 public:
  /// Largest pack that opens.
  static constexpr std::uint64_t max_pack_bytes = std::uint64_t(1) << 30;
  static constexpr std::size_t header_bytes = 32;
  static constexpr std::uint32_t version = 1;
  /// Longest path in a pack, in bytes, and the most folders a file may lie in ("a/b/c.json": 2).
  static constexpr std::size_t max_path_bytes = 1024;
  static constexpr std::size_t max_path_depth = 32;

  /// Reads and checks the pack at `file`; an error says what is wrong with it.
  static Result<std::unique_ptr<PackSource>> open(const std::filesystem::path& file);
  /// The same for a pack already in memory; `name` is what messages call it.
  static Result<std::unique_ptr<PackSource>> from_bytes(ContentBytes bytes, std::string name);

  [[nodiscard]] std::optional<ContentBytes> read(std::string_view path, ContentError& error) const override;
  [[nodiscard]] std::optional<std::vector<ContentEntry>> list(std::string_view path, ContentError& error) const override;
  [[nodiscard]] std::optional<ContentKind> kind(std::string_view path, ContentError& error) const override;
  std::string where() const override { return "content pack " + name_; }

  std::size_t file_count() const { return files_.size(); }

  struct File {
    std::string path;
    std::uint64_t offset = 0, size = 0;
    std::uint32_t crc = 0;  ///< CRC-32 of the bytes, checked at open
  };
  /// Every file, by path.
  const std::vector<File>& files() const { return files_; }
  /// The content checks the pack carries (checked at open); empty when it carries none.
  std::string_view checks() const {
    return {reinterpret_cast<const char*>(bytes_.data()) + checks_at_, checks_size_};
  }

 private:
  PackSource() = default;
  const File* find(const std::string& path) const;
  /// Whether some file lies below `path` (not the root, ""), which makes it a folder.
  [[nodiscard]] bool has_files_below(const std::string& path) const;

  std::string name_;
  ContentBytes bytes_;
  std::vector<File> files_;  // by path
  std::size_t checks_at_ = 0, checks_size_ = 0;  // in bytes_
};

/// CRC-32 as zlib computes it.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

/// Every file of `from` in one pack at `out` (by FileWrite, so a failed write leaves the old
/// file and no half pack; `out` must be a regular file or a new path), with `checks` (when not
/// empty) after the files. The count of files packed, or the error.
Result<std::size_t> write_pack(const ContentSource& from, const std::filesystem::path& out,
                               std::string_view checks = {});

}  // namespace eng
