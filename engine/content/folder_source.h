// FolderSource: content read from a folder on the file system (the checkout's content/, an
// installed copy). Symbolic links are followed while they stay inside the folder (the folder
// itself may be a link); one that leads outside reads as bad_path, and list() leaves it out.
// Depends on: std::filesystem only.
// Traps: the folder's files are read as they are at each call (nothing is cached), so an edit
// shows at the next read; where the folder itself lies (its links resolved) is found once, when
// it exists at construction.
#pragma once

#include "engine/content/content_source.h"

#include <filesystem>

namespace eng {

class FolderSource final : public ContentSource {
 public:
  explicit FolderSource(std::filesystem::path root);

  [[nodiscard]] std::optional<ContentBytes> read(std::string_view path, ContentError& error) const override;
  [[nodiscard]] std::optional<std::vector<ContentEntry>> list(std::string_view path, ContentError& error) const override;
  [[nodiscard]] std::optional<ContentKind> kind(std::string_view path, ContentError& error) const override;
  std::string where() const override;

  const std::filesystem::path& root() const { return root_; }

 private:
  /// The file system path of `path`, links resolved, if it stays inside the root.
  [[nodiscard]] std::optional<std::filesystem::path> resolve(std::string_view path, ContentError& error) const;
  [[nodiscard]] bool inside(const std::filesystem::path& real) const;

  std::filesystem::path root_;
  std::filesystem::path real_root_;  // links resolved, when the folder existed at construction
};

}  // namespace eng
