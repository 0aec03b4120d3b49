/*
 * Saves the outcome of checking all content so a later run can skip that work, and decides whether
 * a saved outcome still applies. check_content() fingerprints the registry, stamps the folder's
 * files and runs the checks; checks_json() and parse_checks() carry the result to and from JSON.
 * On loading, take_folder_checks() and take_pack_checks() compare the saved fingerprint and stamps
 * with the present registry and files, and hand the checks to Content only when both agree. A
 * refusal returns false and leaves the Content as it was.
 */
#include "engine/content/content_checks.h"

#include "engine/content/content.h"
#include "engine/content/folder_source.h"
#include "engine/content/json_limits.h"
#include "engine/content/pack_source.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace eng {
namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits; each text ends with a 0 so that ("ab", "c") and ("a", "bc") differ.
struct Digest {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void add(std::string_view s) {
    for (char c : s) h = (h ^ std::uint8_t(c)) * 0x100000001b3ull;
    h = (h ^ 0u) * 0x100000001b3ull;
  }
};

// Every file below `path` of the folder, in byte order of the paths (list() gives each folder's
// entries sorted; a '/' sorts below every name character that follows it here).
void walk(const FolderSource& folder, const std::string& path, std::vector<std::string>& out) {
  ContentError e;
  auto entries = folder.list(path, e);
  if (!entries) return;
  for (const ContentEntry& entry : *entries) {
    const std::string p = path.empty() ? entry.name : path + "/" + entry.name;
    if (entry.kind == ContentKind::folder) walk(folder, p, out);
    else out.push_back(p);
  }
}

// Sorts whole paths again because the walk's order differs from byte order: a folder "a" is
// visited before "a.json", giving "a/x" first, yet '.' sorts below '/', so "a.json" must come
// first. folder_matches() sorts what it sees the same way and compares index by index.
std::vector<std::string> folder_files(const FolderSource& folder) {
  std::vector<std::string> out;
  walk(folder, "", out);
  std::sort(out.begin(), out.end());
  return out;
}

// Size and time of a file of the folder; false when it cannot be read.
bool stat_file(const FolderSource& folder, const std::string& path, FileStamp& s) {
  std::error_code ec;
  const fs::path p = folder.root() / path;
  s.path = path;
  s.size = fs::file_size(p, ec);
  if (ec) return false;
  const auto t = fs::last_write_time(p, ec);
  if (ec) return false;
  // Counts from the file clock's own epoch, so the number is only good for comparing with stamps
  // converted the same way, as folder_matches() does.
  s.mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return true;
}

}  // namespace

// Hashes type names, their kind, and field and handler names in the order the registry gives them,
// so adding, renaming or reordering any of these makes saved checks stop matching. The prefixes
// keep an input, a plain field and a handler of one name apart.
std::string registry_fingerprint(const Registry& registry) {
  Digest d;
  for (const std::string& name : registry.names()) {
    const TypeInfo* t = registry.find(name);
    if (!t) continue;
    d.add(name);
    d.add(t->is_component ? "component" : "record");
    for (const FieldInfo& f : t->fields) d.add((f.is_input() ? "in:" : "field:") + f.name);
    for (const HandlerInfo& h : t->handlers) d.add("handler:" + h.name);
  }
  // Sixteen zero-padded hex digits and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(d.h));
  return hex;
}

Result<std::vector<FileStamp>> stamp_folder(const FolderSource& folder) {
  std::vector<FileStamp> out;
  for (const std::string& path : folder_files(folder)) {
    FileStamp s;
    ContentError e;
    auto bytes = folder.read(path, e);
    // When the read fails the source's own message is passed on; when only the size or time is
    // missing, the path is named here. One bad file fails the whole stamping.
    if (!bytes || !stat_file(folder, path, s)) return Error{bytes ? path + ": unreadable" : e.message()};
    s.crc = crc32(*bytes);
    out.push_back(std::move(s));
  }
  return out;
}

// Compares path, size and time but not the CRC, so no file content is read. `files` must be sorted
// by path, as stamp_folder() leaves it.
bool folder_matches(const FolderSource& folder, const std::vector<FileStamp>& files) {
  // One walk of the directory entries, whose stat the iterator keeps: no path is resolved. A
  // link the folder's reads would refuse (leading outside) is a file the stamps lack, so a
  // folder holding one never matches.
  std::error_code ec;
  const fs::path& root = folder.root();
  std::vector<FileStamp> seen;
  seen.reserve(files.size());
  for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    FileStamp s;
    // Forward slashes on every platform, matching the paths walk() builds.
    s.path = it->path().lexically_relative(root).generic_string();
    s.size = it->file_size(ec);
    if (ec) return false;
    s.mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(it->last_write_time(ec).time_since_epoch()).count();
    if (ec) return false;
    seen.push_back(std::move(s));
  }
  // An error while advancing also ends the loop, so it is caught here. Equal counts are what make
  // indexing `files` by `seen`'s positions valid below.
  if (ec || seen.size() != files.size()) return false;
  std::sort(seen.begin(), seen.end(), [](const FileStamp& a, const FileStamp& b) { return a.path < b.path; });
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (seen[i].path != files[i].path || seen[i].size != files[i].size || seen[i].mtime_ns != files[i].mtime_ns)
      return false;
  return true;
}

Result<ContentChecks> check_content(Content& content, const FolderSource& folder) {
  ContentChecks checks;
  checks.registry = registry_fingerprint(content.registry());
  // Stamps are taken before the checks run: a file edited meanwhile then differs from its stamp,
  // and the saved result is not applied to it.
  auto files = stamp_folder(folder);
  if (!files) return Error{files.error()};
  checks.files = std::move(*files);
  content.check_all(checks);
  return checks;
}

bool take_folder_checks(Content& content, const FolderSource& folder, const fs::path& file) {
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return false;
  const auto size = fs::file_size(file, ec);
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size > ContentSource::max_file_bytes) return false;
  std::string text(std::size_t(size), '\0');
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (got != text.size()) return false;
  } else {
    return false;
  }
  auto checks = parse_checks(text);
  // Ordered from cheap to costly: the folder is walked only once the text parses and the registry
  // agrees.
  if (!checks || checks->registry != registry_fingerprint(content.registry()) || !folder_matches(folder, checks->files))
    return false;
  content.take_checks(*checks);
  return true;
}

// A pack is compared by path, size and CRC; the modification time is ignored. Both lists must be
// in the same order, since entries are paired by index.
bool take_pack_checks(Content& content, const PackSource& pack) {
  if (pack.checks().empty()) return false;
  auto checks = parse_checks(pack.checks());
  if (!checks || checks->registry != registry_fingerprint(content.registry())) return false;
  const auto& files = pack.files();
  if (files.size() != checks->files.size()) return false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileStamp& s = checks->files[i];
    if (files[i].path != s.path || files[i].size != s.size || files[i].crc != s.crc) return false;
  }
  content.take_checks(*checks);
  return true;
}

Json checks_json(const ContentChecks& c) {
  Json files = Json::array();
  // Each stamp is a four-element array whose positions parse_checks() relies on: path, size, time,
  // CRC. Changing the order means changing both functions.
  for (const FileStamp& f : c.files) files.push_back(Json::array({f.path, f.size, f.mtime_ns, f.crc}));
  Json templates = Json::object();
  for (const auto& [path, made] : c.templates) templates[path] = made;
  Json scenes = Json::array();
  for (const std::string& s : c.scenes) scenes.push_back(s);
  return Json{{"version", ContentChecks::version}, {"registry", c.registry}, {"files", std::move(files)},
              {"templates", std::move(templates)}, {"scenes", std::move(scenes)}};
}

// The first fault refuses the whole text, so a caller never receives a partly filled result.
Result<ContentChecks> parse_checks(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) return Error{"content checks: " + parsed.error()};
  const Json& j = *parsed;
  auto bad = [](const std::string& why) { return Error{"content checks: " + why}; };
  if (!j.is_object() || j.value("version", 0) != ContentChecks::version) return bad("not a version 1 checks file");
  ContentChecks c;
  if (!j.contains("registry") || !j["registry"].is_string()) return bad("no registry");
  c.registry = j["registry"].get<std::string>();
  if (!j.contains("files") || !j["files"].is_array()) return bad("no files");
  for (const Json& f : j["files"]) {
    // Size and CRC must be unsigned, so -1 is refused there, while the time may be negative
    // because a file clock's epoch can lie after the file's date.
    if (!f.is_array() || f.size() != 4 || !f[0].is_string() || !f[1].is_number_unsigned() || !f[2].is_number_integer() ||
        !f[3].is_number_unsigned())
      return bad("bad file stamp " + describe(f));
    c.files.push_back({f[0].get<std::string>(), f[1].get<std::uint64_t>(), f[2].get<std::int64_t>(), f[3].get<std::uint32_t>()});
  }
  if (!j.contains("templates") || !j["templates"].is_object()) return bad("no templates");
  for (const auto& [path, made] : j["templates"].items()) {
    // The upper bound, 2^30 = 1073741824, ensures the count fits the int it is read into below.
    if (!made.is_number_integer() || made.get<std::int64_t>() < 0 || made.get<std::int64_t>() > std::int64_t(1) << 30)
      return bad("bad object count of " + path);
    c.templates.emplace(path, made.get<int>());
  }
  if (!j.contains("scenes") || !j["scenes"].is_array()) return bad("no scenes");
  for (const Json& s : j["scenes"]) {
    if (!s.is_string()) return bad("bad scene " + describe(s));
    c.scenes.insert(s.get<std::string>());
  }
  return c;
}

}  // namespace eng
