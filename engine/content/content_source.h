// ContentSource: where the game's shipped files come from, read-only. Every reader of content
// (the project file, scenes, templates, records, pictures, sounds, fonts) goes through one, so
// the same game runs from a folder (FolderSource), a packed file (PackSource) or, on a phone,
// the APK's assets.
//   read(path)   the whole file as bytes
//   list(folder) the folder's entries in name order (byte order of the names)
//   kind(path)   whether a path is a file, a folder, or neither
// Paths are relative to the content root ("project.json", "resources/_levels/level_1.json"),
// '/'-separated. A path that could leave the root is refused by every source with
// ContentFault::bad_path: "..", an absolute path, a backslash, a NUL, an empty part ("a//b"),
// and, for a folder, a symbolic link that leads outside it. "." parts and a trailing '/' are
// dropped; "" names the root (a folder; never a file).
// Threads: every call is const and safe from any thread at once (the scene loader reads on
// its worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using ContentBytes = std::vector<std::uint8_t>;

enum class ContentFault {
  bad_path,      ///< not a path inside the content root
  not_found,     ///< nothing there
  not_a_file,    ///< a folder where a file was asked for
  not_a_folder,  ///< a file where a folder was asked for
  too_large,     ///< over ContentSource::max_file_bytes
  unreadable,    ///< there, but the system could not read it
};

struct ContentError {
  ContentFault fault = ContentFault::not_found;
  std::string path;    ///< as asked
  std::string detail;  ///< what the system said, when it said anything
  /// "resources/x.json: not found", "../x: not a path inside content/", ...
  std::string message() const;
};

enum class ContentKind { file, folder };

struct ContentEntry {
  std::string name;  ///< file or folder name, no '/'
  ContentKind kind = ContentKind::file;
  friend bool operator==(const ContentEntry&, const ContentEntry&) = default;
};

class ContentSource {
 public:
  /// Largest file any source hands out: more than any sprite, sound or font the game ships.
  static constexpr std::size_t max_file_bytes = std::size_t(64) << 20;

  virtual ~ContentSource() = default;

  /// The whole file at `path`; nullopt with `error` set.
  [[nodiscard]] virtual std::optional<ContentBytes> read(std::string_view path, ContentError& error) const = 0;
  /// The entries of the folder at `path`, sorted by name; nullopt with `error` set. Entries a
  /// reader could not open (a link leading outside) are left out.
  [[nodiscard]] virtual std::optional<std::vector<ContentEntry>> list(std::string_view path, ContentError& error) const = 0;
  /// What `path` names; nullopt with `error` set (bad_path, not_found, unreadable).
  [[nodiscard]] virtual std::optional<ContentKind> kind(std::string_view path, ContentError& error) const = 0;
  /// For messages: "content folder /opt/crewgun/content", "content pack build/content.pack".
  virtual std::string where() const = 0;

  [[nodiscard]] bool is_file(std::string_view path) const;
  [[nodiscard]] bool is_folder(std::string_view path) const;
};

/// A source with nothing in it (a content that could not be opened): every path is not_found.
class EmptySource final : public ContentSource {
 public:
  explicit EmptySource(std::string why) : why_(std::move(why)) {}
  [[nodiscard]] std::optional<ContentBytes> read(std::string_view path, ContentError& error) const override;
  [[nodiscard]] std::optional<std::vector<ContentEntry>> list(std::string_view path, ContentError& error) const override;
  [[nodiscard]] std::optional<ContentKind> kind(std::string_view path, ContentError& error) const override;
  std::string where() const override { return "no content (" + why_ + ")"; }

 private:
  std::string why_;
};

/// `path` in its one spelling inside the root ("a/./b/" -> "a/b", "" or "." -> ""), or nullopt
/// when it could leave it (see the banner). Both sources compare paths in this form.
[[nodiscard]] std::optional<std::string> normal_content_path(std::string_view path);

/// The bytes as text (JSON files), without a copy.
inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace eng
