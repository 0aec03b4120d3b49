/*
 * Serves content files out of one in-memory pack and writes such packs. Opening checks the header,
 * the index, each file's range and checksum and then the optional trailer, in that order, because
 * later steps rely on sizes the earlier ones have bounded. What remains is a vector sorted by path
 * bytes and the raw bytes; lookups normalise the asked path, binary-search the vector and use its
 * offsets without checking them again. Writing sorts its paths in the same byte order and fixes
 * all offsets before the first byte goes out, so both halves must change together.
 */
#include "engine/content/pack_source.h"

#include "engine/content/file_write.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace eng {
namespace fs = std::filesystem;

namespace {

// An array of characters rather than a string literal, so sizeof is exactly the 8 bytes written
// and compared, with no terminator.
constexpr char magic[8] = {'C', 'R', 'E', 'W', 'P', 'A', 'C', 'K'};
constexpr char checks_magic[8] = {'C', 'R', 'E', 'W', 'C', 'H', 'K', 'S'};
// 8 bytes of magic, a u32 size and a u32 CRC.
constexpr std::size_t checks_trailer_bytes = 16;
// u16 length, at least one byte of path, u64 offset, u64 size, u32 CRC.
constexpr std::uint64_t min_record_bytes = 2 + 1 + 8 + 8 + 4;

// One entry per byte value, worked out bit by bit from the low end. For i = 128, seven shifts
// bring c down to 1, and the eighth step yields 0xEDB88320 ^ 0, so t[128] is the polynomial
// itself.
std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// Reads little-endian integers from a span, never past its end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool take(std::size_t n, std::span<const std::uint8_t>& out) {
    // Compares with what is left instead of adding n to pos_, which could wrap for a huge n. pos_
    // stays at or below the size, so the subtraction cannot wrap.
    if (b_.size() - pos_ < n) return false;
    out = b_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  template <class T>
  bool number(T& v) {
    std::span<const std::uint8_t> s;
    if (!take(sizeof(T), s)) return false;
    v = 0;
    // Bytes 34 12 (hex) give 0x34 | 0x12 << 8 = 0x1234. The cast to T comes before the shift
    // because the upper bytes of a u64 would be shifted out of an int.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= T(s[i]) << (8 * i);
    return true;
  }
  bool done() const { return pos_ == b_.size(); }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

template <class T>
void put(ContentBytes& out, T v) {
  // The type of v decides how many bytes go out, so callers cast sizes to the format's width; a
  // bare size_t would make the layout depend on the platform.
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(std::uint8_t((v >> (8 * i)) & 0xff));
}

ContentError fault(ContentFault f, std::string_view path) { return ContentError{f, std::string(path), {}}; }

// Orders the index's files against a path, for the searches.
constexpr auto by_path = [](const auto& file, const std::string& path) { return file.path < path; };

// Whether `path` may be in a pack; the error says how it is longer or deeper than the limits.
Result<> pack_path_within_limits(std::string_view path) {
  // Quotes at most 80 bytes of the path, so that an overlong one does not flood the message.
  const auto shown = [&] { return "\"" + std::string(path.substr(0, 80)) + (path.size() > 80 ? "...\"" : "\""); };
  if (path.size() > PackSource::max_path_bytes)
    return Error{shown() + " is " + std::to_string(path.size()) + " bytes long, longer than a pack's paths may be (" +
                 std::to_string(PackSource::max_path_bytes) + ")"};
  // Each slash is one folder, so 32 slashes still pass and 33 are refused. Reader and writer share
  // this test, which keeps the writer from producing paths the reader rejects.
  const auto depth = std::size_t(std::count(path.begin(), path.end(), '/'));
  if (depth > PackSource::max_path_depth)
    return Error{shown() + " lies " + std::to_string(depth) + " folders deep, deeper than a pack's paths may be (" +
                 std::to_string(PackSource::max_path_depth) + ")"};
  return {};
}

}  // namespace

// Inverting on entry and exit lets a checksum be continued: passing the result for a first part as
// `crc` with the second part gives the checksum of both joined. The table is built on the first
// call.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = crc_table();
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
  return ~crc;
}

Result<std::unique_ptr<PackSource>> PackSource::open(const fs::path& file) {
  const std::string name = file.string();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return Error{"content pack " + name + ": no such file"};
  const std::uintmax_t size = fs::file_size(file, ec);
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size > max_pack_bytes)
    return Error{"content pack " + name + (ec ? ": cannot be read" : ": larger than 1 GiB")};
  std::ifstream in(file, std::ios::binary);
  ContentBytes bytes(static_cast<std::size_t>(size));
  // read fails unless it fills the whole buffer, which also catches a file that shrank after its
  // size was taken. An empty file gets through here and is refused by from_bytes for its missing
  // header.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
    return Error{"content pack " + name + ": cannot be read"};
  return from_bytes(std::move(bytes), name);
}

Result<std::unique_ptr<PackSource>> PackSource::from_bytes(ContentBytes bytes, std::string name) {
  // Holds `name` by reference, so `name` may be moved from only after the last check that can
  // fail.
  auto bad = [&](const std::string& why) -> Result<std::unique_ptr<PackSource>> {
    return Error{"content pack " + name + ": " + why};
  };
  const std::span<const std::uint8_t> all(bytes);
  Reader head(all);
  std::span<const std::uint8_t> m;
  std::uint32_t ver = 0, count = 0, index_crc = 0, zero = 0;
  std::uint64_t index_size = 0;
  if (!head.take(sizeof magic, m) || std::memcmp(m.data(), magic, sizeof magic) != 0)
    return bad("not a content pack (no CREWPACK header)");
  if (!head.number(ver) || !head.number(count) || !head.number(index_size) || !head.number(index_crc) ||
      !head.number(zero))
    return bad("truncated header");
  if (ver != version) return bad("format version " + std::to_string(ver) + ", this build reads " + std::to_string(version));
  if (zero != 0) return bad("damaged header");
  // Cannot wrap: the reads above took 8 + 4 + 4 + 8 + 4 + 4 = 32 bytes, so at least header_bytes
  // are present.
  const std::uint64_t after_header = all.size() - header_bytes;
  if (index_size > after_header) return bad("truncated index (" + std::to_string(index_size) + " bytes declared, " +
                                            std::to_string(after_header) + " present)");
  // Bounds the count before it sizes the reserve below. An index of 230 bytes can hold at most 10
  // records of 23 bytes, so a count of 11 is refused.
  if (count > index_size / min_record_bytes) return bad("damaged index (more files than it holds)");
  const auto index = all.subspan(header_bytes, std::size_t(index_size));
  // A match shows that the index is as it was written, not that its records make sense, so every
  // record is still checked below.
  if (crc32(index) != index_crc) return bad("damaged index (checksum mismatch)");

  auto pack = std::unique_ptr<PackSource>(new PackSource);
  pack->files_.reserve(count);
  const std::uint64_t data_start = header_bytes + index_size;
  Reader r(index);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t len = 0;
    std::span<const std::uint8_t> p;
    File f;
    std::uint32_t& crc = f.crc;
    if (!r.number(len) || !r.take(len, p) || !r.number(f.offset) || !r.number(f.size) || !r.number(crc))
      return bad("damaged index (record " + std::to_string(i + 1) + " runs past its end)");
    if (auto within = pack_path_within_limits(as_text(p)); !within) return bad(within.error());
    f.path.assign(as_text(p));
    // Lookups normalise the path they are given and compare bytes, so a path stored in another
    // spelling could not be found. The empty path is the root folder and cannot be a file.
    const auto normal = normal_content_path(f.path);
    if (f.path.empty() || !normal || *normal != f.path) return bad("damaged index (a bad path: \"" + f.path.substr(0, 80) + "\")");
    // Strictly ascending order is what the binary searches need, and it rules out duplicates as
    // well.
    if (!pack->files_.empty() && !(pack->files_.back().path < f.path))
      return bad("damaged index (\"" + f.path + "\" out of order or twice)");
    if (f.offset < data_start) return bad("\"" + f.path + "\" lies outside the files' bytes (in the header or index)");
    // Two comparisons instead of offset + size, which could wrap. In a pack of 100 bytes, offset
    // 90 leaves 10, so a size of 11 is refused; an empty file may sit at offset 100.
    if (f.offset > all.size() || f.size > all.size() - f.offset)
      return bad("\"" + f.path + "\" lies past the end of the pack (truncated?)");
    if (f.size > max_file_bytes) return bad("\"" + f.path + "\" is larger than " + std::to_string(max_file_bytes >> 20) + " MiB");
    if (crc32(all.subspan(std::size_t(f.offset), std::size_t(f.size))) != crc)
      return bad("\"" + f.path + "\" is damaged (checksum mismatch)");
    pack->files_.push_back(std::move(f));
  }
  if (!r.done()) return bad("damaged index (bytes after its last record)");
  // Needs the complete sorted list, so it runs after the loop. Comparing neighbours would not do:
  // "a.json" sorts between "a" and "a/x", since '.' comes before '/'.
  for (const File& f : pack->files_)
    if (pack->has_files_below(f.path)) return bad("damaged index (\"" + f.path + "\" is both a file and a folder)");
  // The checks lie wholly after the last file's bytes; a trailer that a file overlaps is that
  // file's bytes, not checks.
  std::uint64_t files_end = data_start;
  // Starts from data_start so that a pack without files works too. The sum cannot wrap, as each
  // range was found to lie inside the pack.
  for (const File& f : pack->files_) files_end = std::max(files_end, f.offset + f.size);
  std::size_t checks_at = 0, checks_size = 0;
  if (all.size() >= files_end + checks_trailer_bytes) {
    Reader t(all.subspan(all.size() - checks_trailer_bytes));
    std::span<const std::uint8_t> m2;
    std::uint32_t size = 0, crc = 0;
    // Without the magic the last bytes are no trailer, and the pack opens with no checks.
    if (t.take(sizeof checks_magic, m2) && std::memcmp(m2.data(), checks_magic, sizeof checks_magic) == 0 &&
        t.number(size) && t.number(crc)) {
      // With 200 bytes in all and files ending at 150, the checks may take 200 - 16 - 150 = 34
      // bytes. The enclosing condition keeps the subtraction from wrapping.
      if (size > all.size() - checks_trailer_bytes - files_end) return bad("damaged checks (they overlap the files)");
      checks_at = all.size() - checks_trailer_bytes - size;
      checks_size = size;
      if (crc32(all.subspan(checks_at, checks_size)) != crc) return bad("damaged checks (checksum mismatch)");
    }
  }
  pack->name_ = std::move(name);
  // Moved after the last use of `all`, which views this buffer. The pack keeps offsets rather than
  // pointers into it.
  pack->bytes_ = std::move(bytes);
  pack->checks_at_ = checks_at;
  pack->checks_size_ = checks_size;
  return pack;
}

const PackSource::File* PackSource::find(const std::string& path) const {
  // The search gives the first path not less than the one asked for, which may be a different one,
  // hence the comparison.
  auto it = std::lower_bound(files_.begin(), files_.end(), path, by_path);
  return it != files_.end() && it->path == path ? &*it : nullptr;
}

bool PackSource::has_files_below(const std::string& path) const {
  // The slash keeps "ab/x" from counting as below "a". If anything lies below the folder, the
  // first path not less than the prefix does. For the root the prefix would be "/", which no
  // normal path matches, so callers test for the root first.
  const std::string prefix = path + '/';
  auto it = std::lower_bound(files_.begin(), files_.end(), prefix, by_path);
  return it != files_.end() && it->path.starts_with(prefix);
}

std::optional<ContentKind> PackSource::kind(std::string_view path, ContentError& error) const {
  const auto p = normal_content_path(path);
  if (!p) {
    error = fault(ContentFault::bad_path, path);
    return std::nullopt;
  }
  // The root is a folder even in a pack without files.
  if (p->empty() || has_files_below(*p)) return ContentKind::folder;
  if (find(*p)) return ContentKind::file;
  error = fault(ContentFault::not_found, path);
  return std::nullopt;
}

std::optional<ContentBytes> PackSource::read(std::string_view path, ContentError& error) const {
  const auto p = normal_content_path(path);
  if (!p) {
    error = fault(ContentFault::bad_path, path);
    return std::nullopt;
  }
  const File* f = find(*p);
  if (!f) {
    error = fault(p->empty() || has_files_below(*p) ? ContentFault::not_a_file : ContentFault::not_found, path);
    return std::nullopt;
  }
  // No range check here: opening has already proved that offset and size lie within the bytes.
  const auto begin = bytes_.begin() + std::ptrdiff_t(f->offset);
  return ContentBytes(begin, begin + std::ptrdiff_t(f->size));
}

std::optional<std::vector<ContentEntry>> PackSource::list(std::string_view path, ContentError& error) const {
  const auto p = normal_content_path(path);
  if (!p) {
    error = fault(ContentFault::bad_path, path);
    return std::nullopt;
  }
  if (!p->empty() && !has_files_below(*p)) {
    error = fault(find(*p) ? ContentFault::not_a_folder : ContentFault::not_found, path);
    return std::nullopt;
  }
  // The files below the folder lie together in byte order, each subfolder's among them.
  const std::string prefix = p->empty() ? std::string() : *p + '/';
  std::vector<ContentEntry> out;
  // For the root the prefix is empty, so the walk starts at the first file and covers them all.
  auto it = std::lower_bound(files_.begin(), files_.end(), prefix, by_path);
  while (it != files_.end() && it->path.starts_with(prefix)) {
    const std::string_view rest = std::string_view(it->path).substr(prefix.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      out.push_back({std::string(rest), ContentKind::file});
      ++it;
      continue;
    }
    // With prefix "a/" and rest "b/c/d.json" the folder is "b", and the search for "a/b0" jumps
    // over everything below "a/b/". Skipping the whole run is what makes each subfolder appear
    // once.
    std::string folder(rest.substr(0, slash));
    // Past everything below it: '0' is the byte after '/'.
    it = std::lower_bound(it, files_.end(), prefix + folder + '0', by_path);
    out.push_back({std::move(folder), ContentKind::folder});
  }
  // "a.json" comes before "a/x.json" in the paths, but after "a" in the names.
  std::sort(out.begin(), out.end(), [](const ContentEntry& a, const ContentEntry& b) { return a.name < b.name; });
  return out;
}

// ---------------------------------------------------------------- writing

namespace {

// Every file below `folder`, depth first.
Result<> collect(const ContentSource& from, const std::string& folder, std::vector<std::string>& out) {
  // Lists one folder and descends into its subfolders, appending full paths to the shared `out`.
  // The first error ends the whole walk.
  ContentError e;
  auto entries = from.list(folder, e);
  if (!entries) return Error{e.message()};
  for (const ContentEntry& entry : *entries) {
    const std::string path = folder.empty() ? entry.name : folder + "/" + entry.name;
    if (entry.kind == ContentKind::folder) {
      if (auto below = collect(from, path, out); !below) return below;
    } else {
      out.push_back(path);
    }
  }
  return {};
}

}  // namespace

Result<std::size_t> write_pack(const ContentSource& from, const fs::path& out, std::string_view checks) {
  std::vector<std::string> paths;
  if (auto collected = collect(from, "", paths); !collected) return Error{collected.error()};
  std::sort(paths.begin(), paths.end());  // "a.json" sorts before "a/x.json"
  if (paths.size() > UINT32_MAX) return Error{"too many files for one pack"};
  std::vector<ContentBytes> data;
  data.reserve(paths.size());
  std::uint64_t index_size = 0;
  for (const std::string& p : paths) {
    if (auto within = pack_path_within_limits(p); !within) return Error{within.error()};
    ContentError e;
    auto bytes = from.read(p, e);
    if (!bytes) return Error{e.message()};
    data.push_back(std::move(*bytes));
    // Must equal the bytes the second loop writes per record, because the offsets are derived from
    // it.
    index_size += 2 + p.size() + 8 + 8 + 4;
  }
  ContentBytes index;
  index.reserve(std::size_t(index_size));
  // Two files "a.txt" (10 bytes) and "b.txt" (20 bytes) need 2 * 27 = 54 bytes of index, so they
  // start at 32 + 54 = 86 and at 96, and the files end at 116.
  std::uint64_t offset = PackSource::header_bytes + index_size;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Fits a u16, since the first loop refused paths above max_path_bytes.
    put(index, std::uint16_t(paths[i].size()));
    index.insert(index.end(), paths[i].begin(), paths[i].end());
    put(index, offset);
    put(index, std::uint64_t(data[i].size()));
    put(index, crc32(data[i]));
    offset += data[i].size();
  }
  if (offset > PackSource::max_pack_bytes) return Error{"the content is larger than a pack may be (1 GiB)"};
  ContentBytes head(magic, magic + sizeof magic);
  put(head, PackSource::version);
  put(head, std::uint32_t(paths.size()));
  put(head, std::uint64_t(index.size()));
  put(head, crc32(index));
  put(head, std::uint32_t(0));

  FileWrite file(out);
  auto write = [&file](const ContentBytes& b) { return file.write(b); };
  // Each && stops at the first failed write, so nothing further is written after it.
  bool written = write(head) && write(index);
  for (std::size_t i = 0; i < data.size() && written; ++i) written = write(data[i]);
  if (!checks.empty() && written) {
    if (checks.size() > UINT32_MAX) return Error{"the content checks are too large for a pack"};
    const ContentBytes text(checks.begin(), checks.end());
    // The trailer goes last because the reader looks for it in the final 16 bytes and finds the
    // start of the checks by counting back from there.
    ContentBytes trailer(checks_magic, checks_magic + sizeof checks_magic);
    put(trailer, std::uint32_t(text.size()));
    put(trailer, crc32(text));
    written = write(text) && write(trailer);
  }
  if (!written) return Error{file.error()};
  // Reached only when every write succeeded; the returns before it leave the old file in place.
  if (auto committed = file.commit(); !committed) return Error{committed.error()};
  return paths.size();
}

}  // namespace eng
