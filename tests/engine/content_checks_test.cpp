// The build's content checks: taken only while every file keeps its stamp and the registry is
// the same; otherwise the content is checked as it loads, with the errors a start without them logs.
#include "engine/content/content_checks.h"

#include "engine/content/content.h"
#include "engine/content/folder_source.h"
#include "engine/content/pack_source.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "support/content_fixture.h"
#include "support/content_runtime.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test_support::Files;

// Has a plain number, which content can give a wrong type, and a template reference, through which
// one template can name another or itself.
struct Part : Component {
  int hp = 0;
  TemplateRef spawn;
};
// Registered as a record and not as a component, so a resource file of this type is valid content
// but no template.
struct Tally {
  int count = 0;
};

// Shared by the registries here, because checks are taken only under the same registry as the one
// they were made with.
void register_types(Registry& reg) {
  reg.component<Part>("Part").field("hp", &Part::hp).field("spawn", &Part::spawn);
  reg.record<Tally>("Tally").field("count", &Tally::count);
}

// Sound and faulty content side by side. "crate" is two objects, itself and its child, and
// "bits/shard" is one, which are the numbers the checks keep for them; "loop" spawns itself,
// "tally" is a record, and "broken" gives text for a whole number.
const Files content_files = {
    {"project.json", R"({"scenes": ["main", "broken"]})"},
    {"scenes/main.json", R"({"objects": [{"template": "crate"}]})"},
    {"scenes/broken.json", R"({"objects": [{"name": "B", "components": [{"type": "Part", "fields": {"hp": "x"}}]}]})"},
    {"resources/crate.json", R"({"name": "Crate", "components": [{"type": "Part", "fields": {"spawn": {"template": "bits/shard"}}}],
        "children": [{"name": "Lid"}]})"},
    {"resources/bits/shard.json", R"({"name": "Shard"})"},
    {"resources/loop.json", R"({"name": "Loop", "components": [{"type": "Part", "fields": {"spawn": {"template": "loop"}}}]})"},
    {"resources/tally.json", R"({"type": "Tally", "fields": {"count": 3}})"},
};

// One complete loading side: log, registry and content, with the errors it logged. Content is
// declared last and so destroyed first, while the registry and log it was built on still exist.
// The log sink holds this object's address, so a Checked must stay where it was built.
struct Checked {
  Log log{false};
  Registry reg{log};
  std::vector<std::string> errors;
  std::unique_ptr<Content> content;
  explicit Checked(const fs::path& dir, bool extra_type = false) {
    register_types(reg);
    // The same record under a second name is enough to make this registry differ from the one the
    // checks were made with.
    if (extra_type) reg.record<Tally>("Tally2").field("count", &Tally::count);
    // Attached before the content is made, so errors from loading the project are collected as
    // well.
    log.add_sink([this](LogLevel level, std::string_view t) {
      if (level == LogLevel::error) errors.emplace_back(t);
    });
    content = std::make_unique<Content>(dir, reg, log);
    EXPECT_TRUE(content->load_project());
  }
};

// Makes the checks as a build would, with a content object of its own, so nothing it has loaded
// carries over to the side that later takes them. The file is closed when the write statement
// ends, so callers may read it at once.
fs::path write_checks(const fs::path& dir, const fs::path& out) {
  Checked c(dir);
  auto checks = check_content(*c.content, FolderSource(dir));
  EXPECT_TRUE(checks.ok()) << checks.error();
  std::ofstream(out) << checks_json(*checks).dump();
  return out;
}

TEST(ContentChecks, KeepOnlyWhatIsSoundWithEveryFilesStamp) {
  test_support::ContentDir dir;
  dir.write(content_files);
  Checked c(dir.content());
  auto checks = check_content(*c.content, FolderSource(dir.content()));
  ASSERT_TRUE(checks.ok()) << checks.error();
  // "broken" is left out because its hp is text; one unsound scene does not make the whole check
  // fail.
  EXPECT_EQ(checks->scenes, (std::set<std::string, std::less<>>{"main"}));
  // The record and the template that spawns itself are not sound templates.
  EXPECT_EQ(checks->templates, (std::map<std::string, int, std::less<>>{{"bits/shard", 1}, {"crate", 2}}));
  // All seven files are stamped, the unsound ones included, since an edit to any of them may
  // change the outcome. They come in path order.
  ASSERT_EQ(checks->files.size(), content_files.size());
  EXPECT_EQ(checks->files.front().path, "project.json");
  EXPECT_EQ(checks->files.back().path, "scenes/main.json");

  auto back = parse_checks(checks_json(*checks).dump());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->files, checks->files);
  EXPECT_EQ(back->templates, checks->templates);
  EXPECT_EQ(back->scenes, checks->scenes);
  // Refused in turn: empty text, an array, another version, and a right version whose file entry
  // holds a negative number.
  for (const char* bad : {"", "[]", R"({"version": 2})", R"({"version": 1, "registry": "x", "files": [["a", -1, 0, 0]],
                           "templates": {}, "scenes": []})"})
    EXPECT_FALSE(parse_checks(bad).ok()) << bad;
}

// Each change to the content or the program after the checks were made: whether a start still
// takes them, and then the faults an instantiation logs, which must be those of a start without.
TEST(ContentChecks, AreTakenOnlyWhileEveryFileKeepsItsStampAndErrorsStayTheSame) {
  const std::string broken_crate = R"({"name": "Crate", "components": [{"type": "Part", "fields": {"hp": true}}]})";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    bool taken;
    bool extra_type = false;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](const fs::path&) {}, true},
      {"a template edited", [&](const fs::path& d) { std::ofstream(d / "resources/crate.json") << broken_crate; }, false},
      {"a file of the same size touched",
       [](const fs::path& d) {
         // Moves the time by hand because a rewrite could land on the same timestamp on a coarse
         // file clock. Size and bytes stay as they were, so only the time can give the change
         // away.
         const auto f = d / "resources/bits/shard.json";
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5));
       },
       false},
      {"a file added", [](const fs::path& d) { std::ofstream(d / "resources/new.json") << R"({"name": "N"})"; }, false},
      {"a file removed", [](const fs::path& d) { fs::remove(d / "resources/tally.json"); }, false},
      {"another registry", [](const fs::path&) {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ContentDir dir;
    dir.write(content_files);
    // Written beside content/, not in it, where it would itself count as an added file.
    const fs::path file = write_checks(dir.content(), dir.content() / "../content.checks");
    c.change(dir.content());

    // Both sides load the content after the change; only the first is offered the checks, so any
    // difference below comes from them.
    Checked with(dir.content(), c.extra_type), without(dir.content(), c.extra_type);
    EXPECT_EQ(take_folder_checks(*with.content, FolderSource(dir.content()), file), c.taken);
    World w1(with.log), w2(without.log);
    w1.set_dispatcher(&with.reg);
    w2.set_dispatcher(&without.reg);
    for (const char* t : {"crate", "loop", "tally"})
      EXPECT_EQ(with.content->instantiate(t, w1) != nullptr, without.content->instantiate(t, w2) != nullptr) << t;
    EXPECT_EQ(with.content->prepare("broken").error(), without.content->prepare("broken").error());
    EXPECT_EQ(with.errors, without.errors);
    // Without this, two empty lists would also compare equal and the test would prove nothing.
    EXPECT_FALSE(with.errors.empty()) << "the looping template and the record are refused either way";
  }
}

TEST(ContentChecks, AMissingOrForeignChecksFileIsNotTaken) {
  test_support::ContentDir dir;
  dir.write(content_files);
  const fs::path garbage = dir.content() / "../garbage.checks";
  std::ofstream(garbage) << "{not json";
  // No path at all, a path to nothing, and a file that is not JSON: each must be turned down
  // without stopping the start.
  for (const fs::path& file : {fs::path(), dir.content() / "../none.checks", garbage}) {
    Checked c(dir.content());
    EXPECT_FALSE(take_folder_checks(*c.content, FolderSource(dir.content()), file)) << file;
  }
}

// A pack carries the checks after its files; they apply while its files are those stamped.
TEST(ContentChecks, APackCarriesThemAndTakesThemOnlyForTheFilesTheyStamped) {
  test_support::ContentDir dir;
  dir.write(content_files);
  const fs::path file = write_checks(dir.content(), dir.content() / "../content.checks");
  std::ifstream in(file);
  const std::string checks((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path pack = dir.content() / "../content.pack", plain = dir.content() / "../plain.pack";
  ASSERT_TRUE(write_pack(FolderSource(dir.content()), pack, checks).ok());
  ASSERT_TRUE(write_pack(FolderSource(dir.content()), plain).ok());

  // Opens a pack with a fresh registry and content each time, so one answer cannot affect the
  // next. The static_cast holds because the content's source is the PackSource just moved into it.
  auto take = [](const fs::path& p) {
    auto opened = PackSource::open(p);
    EXPECT_TRUE(opened.ok()) << opened.error();
    if (!opened) return false;
    Log log{false};
    Registry reg{log};
    register_types(reg);
    Content content(std::shared_ptr<const ContentSource>(std::move(*opened)), reg, log);
    return take_pack_checks(content, static_cast<const PackSource&>(content.source()));
  };
  EXPECT_TRUE(take(pack));
  EXPECT_FALSE(take(plain)) << "a pack without checks";
  // Edited only after the first two packs were written, so those still hold the old bytes. The
  // next pack gets the new file together with the old checks.
  std::ofstream(dir.content() / "resources/bits/shard.json") << R"({"name": "Shard2"})";
  const fs::path edited = dir.content() / "../edited.pack";
  ASSERT_TRUE(write_pack(FolderSource(dir.content()), edited, checks).ok());
  EXPECT_FALSE(take(edited)) << "a file whose bytes differ from its stamp";

  // The checks' bytes are covered by their own CRC.
  std::string bytes;
  {
    std::ifstream p(pack, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(p), std::istreambuf_iterator<char>());
  }
  // Flips a single bit 19 bytes from the end. The checks follow the files in the pack, so the
  // damage falls on them and leaves the files' bytes alone.
  bytes[bytes.size() - 16 - 3] ^= 1;
  std::ofstream(dir.content() / "../damaged.pack", std::ios::binary) << bytes;
  auto damaged = PackSource::open(dir.content() / "../damaged.pack");
  // Damaged checks make the whole pack fail to open; they are not dropped in favour of checking at
  // load.
  ASSERT_FALSE(damaged.ok());
  EXPECT_NE(damaged.error().find("damaged checks (checksum mismatch)"), std::string::npos) << damaged.error();
}

TEST(ContentChecks, TheBuildsChecksApplyToTheCheckoutsContent) {
  if (!fs::exists(default_content_checks())) GTEST_SKIP() << "this build makes no content.checks (a cross build)";
  test_support::TempDir dir;
  Runtime rt(test_support::runtime_options(dir.path() / "prefs.db"), crewgun::game_hooks());
  ASSERT_TRUE(rt.ok());
  EXPECT_TRUE(rt.content_checks_taken()) << "content.checks, made by the build, matches content/ as checked out";
  // Each runtime gets a preferences file of its own, since the first is still alive while the
  // others run.
  auto packed = test_support::runtime_options(dir.path() / "prefs3.db");
  packed.content_pack = CREWGUN_CONTENT_PACK;
  EXPECT_TRUE(Runtime(packed, crewgun::game_hooks()).content_checks_taken()) << "the build's pack carries them";
  auto off = test_support::runtime_options(dir.path() / "prefs2.db");
  // Names a file that does not exist, which turns the checks off for this run.
  off.content_checks = dir.path() / "none.checks";
  EXPECT_FALSE(Runtime(off, crewgun::game_hooks()).content_checks_taken());
}

}  // namespace
}  // namespace eng
