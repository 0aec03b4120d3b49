/*
 * Turns content faults into readable messages, reduces content paths to one spelling, and supplies
 * the source that holds nothing. The file and folder tests rest on the virtual kind(), so each
 * source answers them its own way. EmptySource sends every query through one helper, which uses
 * the path normaliser to tell a malformed path from an absent one.
 */
#include "engine/content/content_source.h"

namespace eng {

std::string ContentError::message() const {
  std::string why;
  switch (fault) {
    case ContentFault::bad_path: why = "not a path inside content/"; break;
    case ContentFault::not_found: why = "not found"; break;
    case ContentFault::not_a_file: why = "a folder, not a file"; break;
    case ContentFault::not_a_folder: why = "a file, not a folder"; break;
    // Shifting right by 20 turns bytes into MiB: 64 << 20 prints as 64.
    case ContentFault::too_large: why = "larger than " + std::to_string(ContentSource::max_file_bytes >> 20) + " MiB"; break;
    case ContentFault::unreadable: why = "cannot be read"; break;
  }
  if (!detail.empty()) why += " (" + detail + ")";
  return (path.empty() ? std::string("content root") : path) + ": " + why;
}

bool ContentSource::is_file(std::string_view path) const {
  ContentError e;
  // An empty optional equals no kind, so a bad or unreadable path gives false and its error is
  // dropped.
  return kind(path, e) == ContentKind::file;
}

bool ContentSource::is_folder(std::string_view path) const {
  ContentError e;
  return kind(path, e) == ContentKind::folder;
}

namespace {

ContentError nothing_at(std::string_view path) {
  // The error keeps the path as asked, not its normal form; even the root "" is not_found here.
  return {normal_content_path(path) ? ContentFault::not_found : ContentFault::bad_path, std::string(path), {}};
}

}  // namespace

std::optional<ContentBytes> EmptySource::read(std::string_view path, ContentError& error) const {
  error = nothing_at(path);
  return std::nullopt;
}

std::optional<std::vector<ContentEntry>> EmptySource::list(std::string_view path, ContentError& error) const {
  error = nothing_at(path);
  return std::nullopt;
}

std::optional<ContentKind> EmptySource::kind(std::string_view path, ContentError& error) const {
  error = nothing_at(path);
  return std::nullopt;
}

std::optional<std::string> normal_content_path(std::string_view path) {
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return std::nullopt;
  if (!path.empty() && path.front() == '/') return std::nullopt;
  std::string out;
  std::size_t start = 0;
  // With <=, "" and the end after a trailing '/' still get one pass, as an empty last part.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    const bool last = end == path.size();
    // Refused even where it would stay inside, as in "a/../b".
    if (part == "..") return std::nullopt;
    if (part.empty()) {
      // Only the end of the path may be empty: "a/" is "a", "a//b" is refused.
      if (!last) return std::nullopt;
    } else if (part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace eng
