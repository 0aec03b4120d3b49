// ContentChecks: what a full check of a content folder found sound, kept in a file the build
// makes (content.checks, by crewgun-level checks), so that a start takes those results instead
// of building every scene and template in a scratch world again. It holds a stamp of every file
// (path, size, modification time, CRC-32) and the registry's fingerprint (the component and
// record types, their fields and handlers); it applies only to a content whose every file still
// has its stamp, read by a program with the same registry. Anything else (a file edited, added or
// removed, another build of the game) leaves it unused and the content is checked as it loads,
// with the same errors as without it.
// A pack carries them too (crewgun-pack --checks), compared by size and CRC.
// Depends on: Content, FolderSource, PackSource, nlohmann-json.
// Traps: a folder is compared by size and modification time only (no file is read to trust it):
// an edit that keeps both, as a tool that restores the time might make, goes unnoticed.
#pragma once

#include "engine/content/content_source.h"
#include "engine/content/registry.h"
#include "engine/core/result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {

class Content;
class FolderSource;
class PackSource;

struct FileStamp {
  std::string path;            ///< below the content root, normal form
  std::uint64_t size = 0;      ///< bytes
  std::int64_t mtime_ns = 0;   ///< modification time, ns since the file clock's epoch
  std::uint32_t crc = 0;       ///< CRC-32 of the bytes
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct ContentChecks {
  static constexpr int version = 1;
  std::string registry;               ///< registry_fingerprint() of the program that checked
  std::vector<FileStamp> files;       ///< every file of the content, by path
  std::map<std::string, int, std::less<>> templates;  ///< template checked sound -> objects it makes
  std::set<std::string, std::less<>> scenes;          ///< scenes checked sound
};

/// A digest of the registry's types, their fields and handlers, as hex.
std::string registry_fingerprint(const Registry& registry);

/// Every file of the folder, stamped (its bytes read for the CRC).
Result<std::vector<FileStamp>> stamp_folder(const FolderSource& folder);
/// Whether every file of the folder has, by size and time, the stamp in `files`, and no other
/// file is there (no byte is read).
[[nodiscard]] bool folder_matches(const FolderSource& folder, const std::vector<FileStamp>& files);

/// Checks every scene of the build order and every template below resources/ (files that do not
/// build as templates, records among them, are left out) and stamps the folder.
Result<ContentChecks> check_content(Content& content, const FolderSource& folder);

/// Reads the checks in `file` and, when they are of this folder and this registry, has `content`
/// take them (Content::take_checks). false, touching nothing, when they do not apply or the file
/// is missing or not a checks file.
bool take_folder_checks(Content& content, const FolderSource& folder, const std::filesystem::path& file);

/// The same for the checks a pack carries (crewgun-pack --checks), which apply when every file
/// of the pack has the size and CRC of its stamp (the pack checked each file's CRC at open).
bool take_pack_checks(Content& content, const PackSource& pack);

Json checks_json(const ContentChecks& checks);
/// The file's checks; an error when it is not one.
Result<ContentChecks> parse_checks(std::string_view text);

}  // namespace eng
