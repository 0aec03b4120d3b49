/*
 * Serves files and listings from one folder on disk and keeps requests within it. kind, read and
 * list first hand their path to resolve, which gives back a real file system path or fills in the
 * error; they then check what stands there before using it. The root resolved at construction,
 * real_root_, gives resolve a short way and inside its yardstick. Failures come back as an empty
 * optional with the reason in `error`.
 */
#include "engine/content/folder_source.h"

#include <algorithm>
#include <fstream>

namespace eng {
namespace fs = std::filesystem;

namespace {

ContentError fault(ContentFault f, std::string_view path, std::string detail = {}) {
  return ContentError{f, std::string(path), std::move(detail)};
}

}  // namespace

FolderSource::FolderSource(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  // A root that is missing or no folder leaves real_root_ empty; resolve then skips its short way
  // and inside resolves the root at each call, so a folder created later still works.
  if (fs::is_directory(root_, ec)) real_root_ = fs::canonical(root_, ec);
  if (ec) real_root_.clear();
}

std::string FolderSource::where() const { return "content folder " + root_.string(); }

// Compares part by part, not as text: with the root /srv/content, /srv/content2/a fails at the
// third part, where a prefix test would pass it. The root itself counts as inside. Links in `real`
// must already be resolved.
bool FolderSource::inside(const fs::path& real) const {
  std::error_code ec;
  const fs::path root = real_root_.empty() ? fs::weakly_canonical(root_, ec) : real_root_;
  if (ec) return false;
  auto f = real.begin();
  for (auto r = root.begin(); r != root.end(); ++r) {
    if (r->empty()) continue;  // the trailing "" of "dir/"
    if (f == real.end() || *f != *r) return false;
    ++f;
  }
  return true;
}

std::optional<fs::path> FolderSource::resolve(std::string_view path, ContentError& error) const {
  const auto rel = normal_content_path(path);
  if (!rel) {
    error = fault(ContentFault::bad_path, path);
    return std::nullopt;
  }
  // The text checks cannot see a link inside the folder that points outside it. Where no part
  // below the (resolved) root is a link, the path is real as it stands: each part is looked at
  // once, and the root's own parts not again.
  std::error_code ec;
  if (!real_root_.empty()) {
    fs::path p = real_root_;
    bool plain = true;
    for (const fs::path& part : fs::path(*rel)) {
      p /= part;
      const fs::file_status st = fs::symlink_status(p, ec);
      if (ec || fs::is_symlink(st)) {
        // Missing: nothing below it can be a link. Otherwise the full resolution decides.
        plain = ec == std::errc::no_such_file_or_directory;
        ec.clear();
        break;
      }
    }
    // For "a/b/c" with b missing, the loop stops at b with plain true, and the caller's own status
    // call finds nothing there. The root is returned as it is, since joining an empty path would
    // add a trailing separator.
    if (plain) return rel->empty() ? real_root_ : real_root_ / *rel;
  }
  // weakly_canonical accepts a path whose tail does not exist, so a missing file gets through here
  // too.
  const fs::path real = fs::weakly_canonical(rel->empty() ? root_ : root_ / *rel, ec);
  if (ec) {
    error = fault(ContentFault::unreadable, path, ec.message());
    return std::nullopt;
  }
  if (!inside(real)) {
    error = fault(ContentFault::bad_path, path);
    return std::nullopt;
  }
  return real;
}

std::optional<ContentKind> FolderSource::kind(std::string_view path, ContentError& error) const {
  const auto real = resolve(path, error);
  if (!real) return std::nullopt;
  std::error_code ec;
  const fs::file_status s = fs::status(*real, ec);
  if (fs::is_regular_file(s)) return ContentKind::file;
  if (fs::is_directory(s)) return ContentKind::folder;
  if (ec && ec != std::errc::no_such_file_or_directory) {
    error = fault(ContentFault::unreadable, path, ec.message());
  } else {
    error = fault(ContentFault::not_found, path);  // missing, or a socket, a device...
  }
  return std::nullopt;
}

std::optional<ContentBytes> FolderSource::read(std::string_view path, ContentError& error) const {
  const auto real = resolve(path, error);
  if (!real) return std::nullopt;
  std::error_code ec;
  const fs::file_status s = fs::status(*real, ec);
  if (fs::is_directory(s)) {
    error = fault(ContentFault::not_a_file, path);
    return std::nullopt;
  }
  if (!fs::is_regular_file(s)) {
    error = fault(ContentFault::not_found, path);
    return std::nullopt;
  }
  const std::uintmax_t size = fs::file_size(*real, ec);
  if (ec) {
    error = fault(ContentFault::unreadable, path, ec.message());
    return std::nullopt;
  }
  if (size > max_file_bytes) {
    error = fault(ContentFault::too_large, path);
    return std::nullopt;
  }
  std::ifstream in(*real, std::ios::binary);
  ContentBytes bytes(static_cast<std::size_t>(size));
  // An empty file passes: reading 0 bytes succeeds and peek meets the end at once. Had 10 bytes
  // been measured, 8 would fail in read and 12 would leave one for peek.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())) ||
      in.peek() != std::ifstream::traits_type::eof()) {
    // Could not open, came up short, or grew while read: no half file reaches a parser.
    error = fault(ContentFault::unreadable, path, "the file changed or could not be opened");
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::vector<ContentEntry>> FolderSource::list(std::string_view path, ContentError& error) const {
  const auto real = resolve(path, error);
  if (!real) return std::nullopt;
  std::error_code ec;
  const fs::file_status s = fs::status(*real, ec);
  if (fs::is_regular_file(s)) {
    error = fault(ContentFault::not_a_folder, path);
    return std::nullopt;
  }
  if (!fs::is_directory(s)) {
    error = fault(ContentFault::not_found, path);
    return std::nullopt;
  }
  std::vector<ContentEntry> out;
  fs::directory_iterator it(*real, ec);
  if (ec) {
    error = fault(ContentFault::unreadable, path, ec.message());
    return std::nullopt;
  }
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    // Kept apart from ec: an entry that fails is left out, while an iterator error fails the whole
    // listing. status follows links, so a dangling link is skipped as neither file nor folder.
    std::error_code e2;
    const fs::file_status st = it->status(e2);
    const bool file = fs::is_regular_file(st), folder = fs::is_directory(st);
    const std::string name = it->path().filename().string();
    if ((!file && !folder) || name.find('\\') != std::string::npos) continue;  // not a content name
    const fs::path target = fs::weakly_canonical(it->path(), e2);
    if (e2 || !inside(target)) continue;  // a link may not lead outside
    out.push_back({name, file ? ContentKind::file : ContentKind::folder});
  }
  // A failed increment turns `it` into the end iterator, so the loop can end as if complete; ec
  // tells a partial listing from a full one.
  if (ec) {
    error = fault(ContentFault::unreadable, path, ec.message());
    return std::nullopt;
  }
  // Directory order is unspecified; names compare bytewise, so "Z" comes before "a".
  std::sort(out.begin(), out.end(), [](const ContentEntry& a, const ContentEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace eng
