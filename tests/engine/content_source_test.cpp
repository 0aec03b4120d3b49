// The content sources: one contract run over the folder and the pack made from it, then the
// pack's own refusals of damaged files, the runtime's choice of source, and the build's
// content.pack against content/.
#include "engine/content/content_source.h"
#include "engine/content/folder_source.h"
#include "engine/content/pack_source.h"
#include "engine/host/runtime.h"

#include "support/content_fixture.h"
#include "support/crafted_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Takes the length from the view, so NUL bytes inside it are copied like others.
ContentBytes bytes_of(std::string_view s) { return ContentBytes(s.begin(), s.end()); }

// Not text: NULs, bytes above 127, a CR LF that a text read would turn into LF.
const std::string binary("\x89PNG\r\n\x1a\n\0\xff\x80 end", 16);

// resources/ holds a folder "a" and a file "a.json": their names sort one way ("a" < "a.json"),
// their paths the other ("resources/a.json" < "resources/a/x.json").
const test_support::Files files = {
    {"project.json", R"({"scenes": ["main"]})"},
    {"resources/b.json", R"({"name": "B"})"},
    {"resources/a.json", R"({"name": "A"})"},
    {"resources/a/x.json", R"({"name": "X"})"},
    {"resources/empty.txt", ""},
    {"sprites/pic.png", binary},
    {"../outside.json", R"({"name": "Outside"})"},
};

// Each implementation over the same files: the folder itself, and the pack the packer makes of it.
struct Made {
  // Held by pointer, so a Made can be moved while the directory object stays in place. It is
  // declared before the source and so outlives it, which a folder source needs because it reads
  // from that directory.
  std::unique_ptr<test_support::ContentDir> dir = std::make_unique<test_support::ContentDir>();
  std::unique_ptr<ContentSource> source;
};
using Maker = std::function<Made()>;

Made folder() {
  Made m;
  m.dir->write(files);
  // Link targets are relative to the link's own folder: from content/resources, two steps up is
  // the folder that holds content/, where outside.json was written.
  fs::create_symlink("../../outside.json", m.dir->content() / "resources/out.json");
  fs::create_symlink("a", m.dir->content() / "resources/alias");  // stays inside
  m.source = std::make_unique<FolderSource>(m.dir->content());
  return m;
}

// Packs the same tree that folder() builds, links included, so both sources face the same
// questions. The folder stays on disk, but the pack takes its place as the source under test.
Made pack() {
  Made m = folder();
  // Beside content/, so the pack does not become part of its own input.
  const fs::path file = m.dir->content() / "../content.pack";
  const auto written = write_pack(*m.source, file);
  EXPECT_TRUE(written) << written.error();
  auto opened = PackSource::open(file);
  EXPECT_TRUE(opened) << opened.error();
  // If opening failed, the folder source stays in place; the failure is already recorded by the
  // check above.
  if (opened) m.source = std::move(*opened);
  return m;
}

class Contract : public testing::TestWithParam<std::pair<const char*, Maker>> {
 protected:
  // Builds the files and the source anew for each test, so no test sees what another left behind.
  void SetUp() override {
    made_ = GetParam().second();
    ASSERT_TRUE(made_.source);
  }
  const ContentSource& src() const { return *made_.source; }
  // Needed where the two sources may rightly differ, which is the fault given for a link that
  // leads outside.
  bool is_pack() const { return std::string(GetParam().first) == "pack"; }

  Made made_;
};

TEST_P(Contract, ReadsWholeFilesByteForByte) {
  ContentError e;
  EXPECT_EQ(src().read("sprites/pic.png", e), bytes_of(binary));
  EXPECT_EQ(src().read("resources/a/x.json", e), bytes_of(R"({"name": "X"})"));
  // A missing file gives no value, while an empty one gives a value of zero bytes; code that
  // tested only the size would confuse the two.
  auto empty = src().read("resources/empty.txt", e);
  ASSERT_TRUE(empty) << e.message() << ": an empty file is a file";
  EXPECT_TRUE(empty->empty());
  // One file, however its path is spelled.
  EXPECT_EQ(src().read("resources/./a.json", e), bytes_of(R"({"name": "A"})"));
  EXPECT_EQ(src().kind("sprites/", e), ContentKind::folder);
}

TEST_P(Contract, ListsAFolderInNameOrder) {
  ContentError e;
  using K = ContentKind;
  std::vector<ContentEntry> resources = {{"a", K::folder}, {"a.json", K::file}, {"alias", K::folder},
                                         {"b.json", K::file}, {"empty.txt", K::file}};
  auto got = src().list("resources", e);
  ASSERT_TRUE(got) << e.message();
  EXPECT_EQ(*got, resources) << "the link leading outside is left out";
  EXPECT_EQ(src().list("resources/", e), resources);
  auto root = src().list("", e);
  ASSERT_TRUE(root) << e.message();
  // outside.json was written along with the other files but lies above the root, so it must not
  // appear here.
  EXPECT_EQ(*root, (std::vector<ContentEntry>{{"project.json", K::file}, {"resources", K::folder}, {"sprites", K::folder}}));
  // Entries carry bare names, not paths, and a link to a folder inside content/ can be listed
  // under the link's own name.
  EXPECT_EQ(src().list("resources/alias", e), (std::vector<ContentEntry>{{"x.json", K::file}}));
}

TEST_P(Contract, MissingFilesAndWrongKindsAreFaultsNamingThePath) {
  struct Case {
    const char* what;
    std::function<bool(ContentError&)> call;  // true when it answered
    ContentFault fault;
    const char* path;
  };
  // Covers missing paths as well as real ones of the wrong kind, because a caller has to be able
  // to tell the two apart by the fault.
  const Case cases[] = {
      {"read of a missing file", [&](ContentError& e) { return bool(src().read("resources/ghost.json", e)); },
       ContentFault::not_found, "resources/ghost.json"},
      {"read of a folder", [&](ContentError& e) { return bool(src().read("resources/a", e)); }, ContentFault::not_a_file,
       "resources/a"},
      {"read of the root", [&](ContentError& e) { return bool(src().read("", e)); }, ContentFault::not_a_file, ""},
      {"list of a missing folder", [&](ContentError& e) { return bool(src().list("levels", e)); },
       ContentFault::not_found, "levels"},
      {"list of a file", [&](ContentError& e) { return bool(src().list("project.json", e)); },
       ContentFault::not_a_folder, "project.json"},
      {"kind of nothing", [&](ContentError& e) { return bool(src().kind("resources/a/ghost", e)); },
       ContentFault::not_found, "resources/a/ghost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentError e;
    EXPECT_FALSE(c.call(e));
    EXPECT_EQ(e.fault, c.fault) << e.message();
    EXPECT_EQ(e.path, c.path);
    // The root's path is empty, and searching for an empty string would succeed in any message, so
    // for the root the words "content root" are looked for instead.
    EXPECT_NE(e.message().find(*c.path ? c.path : "content root"), std::string::npos) << e.message();
  }
}

TEST_P(Contract, PathsThatCouldLeaveTheRootAreRefused) {
  // Each would name a real file if it were followed: outside.json lies beside content/.
  const std::string absolute = (made_.dir->content() / "project.json").string();
  // Some of these would stay inside the root, such as "resources/.." or the absolute path of a
  // real content file; the form alone is enough to refuse them. The length of 17 keeps the NUL in
  // the last one, which would otherwise end as plain "project.json".
  const std::string bad[] = {"../outside.json", "resources/../../outside.json", "..", "resources/..",
                             "/etc/passwd", absolute, "resources\\a.json", "resources//a.json",
                             std::string("project.json\0.png", 17)};
  for (const std::string& p : bad) {
    SCOPED_TRACE(p);
    ContentError e;
    EXPECT_FALSE(src().read(p, e));
    EXPECT_EQ(e.fault, ContentFault::bad_path);
    EXPECT_NE(e.message().find("not a path inside content/"), std::string::npos) << e.message();
    EXPECT_FALSE(src().list(p, e));
    EXPECT_EQ(e.fault, ContentFault::bad_path);
    EXPECT_FALSE(src().kind(p, e));
    EXPECT_EQ(e.fault, ContentFault::bad_path);
  }
  // A link inside content/ that leads outside: refused by the folder, never packed.
  ContentError e;
  EXPECT_FALSE(src().read("resources/out.json", e));
  EXPECT_EQ(e.fault, is_pack() ? ContentFault::not_found : ContentFault::bad_path) << e.message();
  // The short query has no error to hand back, so for a refused path it simply answers no.
  EXPECT_FALSE(src().is_file("resources/out.json"));
}

INSTANTIATE_TEST_SUITE_P(Sources, Contract,
                         testing::Values(std::pair<const char*, Maker>{"folder", folder},
                                         std::pair<const char*, Maker>{"pack", pack}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(ContentPath, OneSpellingPerPath) {
  const std::pair<const char*, const char*> good[] = {
      {"a/b.json", "a/b.json"}, {"a/./b.json", "a/b.json"}, {"./a", "a"}, {"a/", "a"}, {"", ""}, {".", ""}, {"a..b", "a..b"}};
  // "." parts and a trailing slash disappear, and the root becomes the empty string. Two dots
  // inside a longer name, as in "a..b", are ordinary characters.
  for (const auto& [in, out] : good) EXPECT_EQ(normal_content_path(in), std::optional<std::string>(out)) << in;
  for (const char* bad : {"..", "a/..", "../a", "a/../b", "/a", "a//b", "a\\b", "//a"})
    EXPECT_EQ(normal_content_path(bad), std::nullopt) << bad;
}

// ---------------------------------------------------------------- damaged packs

// A small pack, and its bytes patched as a damaged file would be.
class DamagedPack : public testing::Test {
 protected:
  // Keeps the good pack's bytes in memory and first proves that they open, so a refusal in a test
  // comes from the damage that test did.
  void SetUp() override {
    dir_.write({{"project.json", R"({"scenes": []})"}, {"resources/a.json", "{}"}, {"resources/b.json", "[1, 2]"}});
    const fs::path file = dir_.content() / "../small.pack";
    const auto written = write_pack(FolderSource(dir_.content()), file);
    ASSERT_TRUE(written) << written.error();
    good_ = bytes_of(test_support::read_file(file));
    const auto pack = PackSource::from_bytes(good_, "small.pack");
    ASSERT_TRUE(pack) << pack.error();
  }

  // Read from the undamaged bytes, so it stays right even when a test has overwritten the size in
  // its own copy.
  std::uint64_t index_size() const { return number<std::uint64_t>(good_, 16); }
  /// Offset of the first index record's u64 offset field ("project.json" is first).
  static constexpr std::size_t first_offset = PackSource::header_bytes + 2 + 12;

  template <class T>
  static T number(const ContentBytes& b, std::size_t at) {
    // Puts the number together byte by byte, lowest first, so the result does not depend on the
    // byte order of the machine running the test.
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= T(b[at + i]) << (8 * i);
    return v;
  }
  template <class T>
  static void set(ContentBytes& b, std::size_t at, T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i) b[at + i] = std::uint8_t(v >> (8 * i));
  }
  /// The index checksum made right again, so a fault inside the index reaches its own check.
  void reseal(ContentBytes& b) const {
    // The checksum covers just the index, not the header before it or the files' bytes after it.
    // Without this call, an edit inside the index would stop at the checksum and never reach the
    // check under test.
    set<std::uint32_t>(b, 24, crc32({b.data() + PackSource::header_bytes, std::size_t(index_size())}));
  }

  test_support::ContentDir dir_;
  ContentBytes good_;
};

TEST_F(DamagedPack, EachDamageIsRefusedAtOpenNamingIt) {
  struct Case {
    const char* what;
    std::function<void(ContentBytes&)> damage;
    const char* named;
  };
  // The first byte after the index belongs to project.json, the first record, so flipping it must
  // blame that file.
  const std::size_t data = PackSource::header_bytes + std::size_t(index_size());
  // Cases that edit the header or cut the file need no reseal(), as their faults are expected to
  // be named without it. Those that edit the index call it, except the one that is about the
  // checksum itself.
  const Case cases[] = {
      {"empty file", [](ContentBytes& b) { b.clear(); }, "not a content pack"},
      {"bad magic", [](ContentBytes& b) { b[0] = 'X'; }, "not a content pack"},
      {"a zip file", [](ContentBytes& b) { b = bytes_of("PK\x03\x04 and so on"); }, "not a content pack"},
      {"truncated header", [](ContentBytes& b) { b.resize(20); }, "truncated header"},
      {"later version", [](ContentBytes& b) { set<std::uint32_t>(b, 8, 2); }, "format version 2"},
      {"truncated index", [&](ContentBytes& b) { b.resize(PackSource::header_bytes + 10); }, "truncated index"},
      {"index size beyond the file", [](ContentBytes& b) { set<std::uint64_t>(b, 16, std::uint64_t(1) << 62); },
       "truncated index"},
      {"more files than the index holds", [](ContentBytes& b) { set<std::uint32_t>(b, 12, 1000); }, "more files than"},
      {"wrong index checksum", [](ContentBytes& b) { b[PackSource::header_bytes + 3] ^= 1; }, "checksum mismatch"},
      {"wrong file checksum", [&](ContentBytes& b) { b[data] ^= 0x20; }, "\"project.json\" is damaged"},
      {"truncated data", [](ContentBytes& b) { b.pop_back(); }, "past the end of the pack"},
      {"offset past the end",
       [&](ContentBytes& b) {
         set<std::uint64_t>(b, first_offset, b.size() + 1);
         reseal(b);
       },
       "\"project.json\" lies past the end"},
      {"offset and size that wrap around",
       [&](ContentBytes& b) {
         // The size field follows the eight-byte offset. With a size of 2^64 - 1, an offset of 200
         // would add up to 199 in 64 bits, which looks as if it lay inside the pack; the check
         // must not rely on that plain sum.
         set<std::uint64_t>(b, first_offset + 8, ~std::uint64_t(0));
         reseal(b);
       },
       "past the end"},
      {"offset inside the index",
       [&](ContentBytes& b) {
         // Offset 0 is within the file but points at the header, so a check against the end alone
         // would let it through.
         set<std::uint64_t>(b, first_offset, 0);
         reseal(b);
       },
       "outside the files' bytes"},
      {"a path leaving the root",
       [&](ContentBytes& b) {
         // The new path has the same 12 bytes as "project.json", so it can be written over it
         // without moving any later field.
         std::memcpy(&b[PackSource::header_bytes + 2], "../ject.json", 12);
         reseal(b);
       },
       "a bad path"},
      {"paths out of order",
       [&](ContentBytes& b) {
         b[PackSource::header_bytes + 2] = 'z';  // "zroject.json" before "resources/..."
         reseal(b);
       },
       "out of order"},
      {"bytes after the last record",
       [&](ContentBytes& b) {
         // The count now ends one record early, and the leftover record must be noticed rather
         // than ignored.
         set<std::uint32_t>(b, 12, 2);  // three records, two counted
         reseal(b);
       },
       "bytes after its last record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a copy, so the faults do not add up from one case to the next.
    ContentBytes b = good_;
    c.damage(b);
    const auto pack = PackSource::from_bytes(std::move(b), "small.pack");
    const std::string& error = pack.error();
    EXPECT_FALSE(pack);
    EXPECT_NE(error.find("content pack small.pack: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST_F(DamagedPack, EveryCutOfThePackIsRefused) {
  // Runs from no bytes to one short of the whole, so it passes through the header, the index and
  // each file's data; the complete pack is left out because it opens.
  for (std::size_t n = 0; n < good_.size(); ++n) {
    const auto pack = PackSource::from_bytes(ContentBytes(good_.begin(), good_.begin() + std::ptrdiff_t(n)), "cut");
    EXPECT_FALSE(pack) << n << " bytes";
    EXPECT_FALSE(pack.error().empty());
  }
}

// With "a!" in between, the file "a" and the folder "a" are not neighbours in the sorted index, so
// comparing each path only with the one before it would miss the clash.
TEST_F(DamagedPack, AFileAndAFolderOfOneNameAreRefused) {
  // Written by hand: the packer cannot make it from a folder. "a!" sorts between the two.
  const auto pack = PackSource::from_bytes(test_support::crafted_pack({{"a", "1"}, {"a!", "2"}, {"a/b", "3"}}), "mixed");
  const std::string& error = pack.error();
  EXPECT_FALSE(pack);
  EXPECT_NE(error.find("\"a\" is both a file and a folder"), std::string::npos) << error;
}

// A path may be max_path_bytes long and max_path_depth folders deep, no more: past either the
// pack is refused at its first such record, before anything grows with the path, and the
// packer refuses to write one.
TEST(PackLimits, PathsPastTheLimitsAreRefusedAtOpenAndNeverPacked) {
  using test_support::crafted_pack;
  using test_support::deep_path;
  const std::string deepest = deep_path(PackSource::max_path_depth, "x.json");
  // The two folders take four bytes, "a/a/", and the name fills the rest, so the path is exactly
  // at the limit and one more letter goes past it.
  const std::string longest = deep_path(2, std::string(PackSource::max_path_bytes - 4, 'n'));
  const auto at_limits = PackSource::from_bytes(crafted_pack({{deepest, "1"}, {longest, "2"}}), "limits");
  ASSERT_TRUE(at_limits) << at_limits.error();
  ContentError e;
  // One folder fewer plus the name "a" spells the folder that holds x.json, so the deepest folder
  // allowed can be listed as well as stored.
  EXPECT_EQ((*at_limits)->list(deep_path(PackSource::max_path_depth - 1, "a"), e),
            (std::vector<ContentEntry>{{"x.json", ContentKind::file}}));
  // Both files lie below a/a, so the shared folder has to appear once and not once per file.
  EXPECT_EQ((*at_limits)->list("a", e), (std::vector<ContentEntry>{{"a", ContentKind::folder}}));

  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* named;
  } cases[] = {
      {"one folder deeper", {{deep_path(PackSource::max_path_depth + 1, "x.json"), "1"}}, "33 folders deep"},
      {"one byte longer", {{longest + "n", "1"}}, "1025 bytes long"},
      // Many entries thousands of folders deep: each folder of each path was once kept as a
      // string of its own, the memory growing with the square of the depth.
      {"eight entries 2,000 folders deep",
       [] {
         std::vector<std::pair<std::string, std::string>> eight;
         // 2000 folders at two bytes each and a one-letter name make 4001 bytes. The names run
         // upward from '1' to keep the paths in the order a pack requires.
         for (char c = '1'; c <= '8'; ++c) eight.push_back({deep_path(2000, std::string(1, c)), "x"});
         return eight;
       }(),
       "4001 bytes long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto pack = PackSource::from_bytes(crafted_pack(c.files), "deep.pack");
    const std::string& error = pack.error();
    EXPECT_FALSE(pack);
    // The message has to carry the pack's name and the start of the offending path, whichever
    // limit was passed.
    EXPECT_NE(error.find("content pack deep.pack: \"a/a/"), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_NE(error.find("than a pack's paths may be"), std::string::npos) << error;
  }

  test_support::ContentDir dir;
  dir.write({{"project.json", "{}"}, {deep_path(PackSource::max_path_depth + 1, "x.json"), "{}"}});
  const auto written = write_pack(FolderSource(dir.content()), dir.content() / "../deep.pack");
  EXPECT_FALSE(written);
  EXPECT_NE(written.error().find("33 folders deep"), std::string::npos) << written.error();
  // The refusal must leave nothing at the target path, or a later run could pick up an unfinished
  // pack.
  EXPECT_FALSE(fs::exists(dir.content() / "../deep.pack"));
}

TEST(PackFile, AMissingOrUnreadablePackIsAFaultNotACrash) {
  test_support::TempDir dir;
  const auto none = PackSource::open(dir.path() / "none.pack");
  EXPECT_FALSE(none);
  EXPECT_NE(none.error().find("no such file"), std::string::npos) << none.error();
  EXPECT_FALSE(PackSource::open(dir.path())) << "a folder is not a pack";
  // A failed write leaves no half pack behind.
  EXPECT_FALSE(write_pack(FolderSource(dir.path() / "no-content"), dir.path() / "out.pack"));
  // Looks at the whole directory and not just for out.pack, so a leftover temporary file would
  // fail the test too.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// ---------------------------------------------------------------- the runtime's choice

TEST(RuntimeContent, ThePackNamedIsTheSourceAndOneThatCannotOpenRunsNothing) {
  test_support::ContentDir dir;
  dir.write({{"project.json", R"({"scenes": ["main"]})"}, {"scenes/main.json", R"({"objects": [{"name": "Here"}]})"}});
  // Outside content/, since that folder is deleted before the runtime starts.
  const fs::path file = dir.content().parent_path() / "content.pack";
  const auto written = write_pack(FolderSource(dir.content()), file);
  ASSERT_TRUE(written) << written.error();
  fs::remove_all(dir.content());  // the pack alone
  // The good run has to come first, because the second one damages the same file in place.
  for (const bool good : {true, false}) {
    SCOPED_TRACE(good ? "a good pack" : "a damaged pack");
    if (!good) {
      std::string bytes = test_support::read_file(file);
      // The last byte is enough: a single changed bit there must keep the runtime from starting.
      bytes.back() ^= 1;
      std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    RuntimeOptions o;
    o.content_pack = file;
    o.prefs_file = file.parent_path() / "prefs.db";
    o.console_log = false;
    Runtime rt(o, GameHooks{});
    EXPECT_EQ(rt.ok(), good);
    // The source's description doubles as the report of what went wrong: for a pack that did not
    // open, it holds the reason.
    EXPECT_NE(rt.content().source().where().find(good ? "content pack" : "checksum mismatch"), std::string::npos)
        << rt.content().source().where();
    if (good) {
      ASSERT_TRUE(rt.start());
      EXPECT_NE(rt.world().find("Here"), nullptr);
    } else {
      // With content/ gone and the pack refused there is nothing to fall back on, and start() must
      // say so by failing.
      EXPECT_FALSE(rt.start());
    }
  }
}

// ---------------------------------------------------------------- the build's pack

// Every file of content/ is in the build's content.pack with the same bytes, and nothing else.
TEST(BuiltPack, HoldsEveryContentFileAsItIs) {
  auto opened = PackSource::open(CREWGUN_CONTENT_PACK);
  ASSERT_TRUE(opened) << opened.error();
  const auto& pack = *opened;
  const FolderSource folder(CREWGUN_CONTENT_DIR);
  std::size_t files = 0;
  // Held in a std::function so that the lambda can call itself by name. The ASSERT inside leaves
  // only the current folder's call; the outer walk goes on.
  std::function<void(const std::string&)> walk = [&](const std::string& dir) {
    ContentError e;
    auto in_folder = folder.list(dir, e);
    ASSERT_TRUE(in_folder) << e.message();
    EXPECT_EQ(pack->list(dir, e), in_folder) << dir;
    for (const ContentEntry& entry : *in_folder) {
      // A path at the root gets no slash in front, since "/project.json" would be refused as
      // absolute.
      const std::string path = dir.empty() ? entry.name : dir + "/" + entry.name;
      if (entry.kind == ContentKind::folder) {
        walk(path);
        continue;
      }
      ++files;
      // Compared inside EXPECT_TRUE, so a mismatch reports the path instead of printing both
      // files' bytes.
      EXPECT_TRUE(pack->read(path, e) == folder.read(path, e)) << path << " differs (a stale pack?)";
    }
  };
  walk("");
  // Folders are not counted. Equal totals show that the pack holds no file beyond those found in
  // the walk.
  EXPECT_EQ(pack->file_count(), files);
  EXPECT_TRUE(pack->is_file("project.json"));
}

}  // namespace
}  // namespace eng
