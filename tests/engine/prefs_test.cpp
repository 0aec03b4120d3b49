#include "engine/prefs/prefs.h"
#include "engine/prefs/sqlite_memory.h"

#include "engine/core/log.h"
#include "support/sqlite_shell.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

using test_support::have_sqlite3;
using test_support::sqlite3_shell;

bool read_int(int fd, int& out) {
  char* p = reinterpret_cast<char*>(&out);
  size_t got = 0;
  while (got < sizeof out) {
    ssize_t n = read(fd, p + got, sizeof out - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

class PrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    log_.add_sink([this](LogLevel level, std::string_view text) {
      lines_.push_back({level, std::string(text)});
    });
  }

  std::unique_ptr<Prefs> open() { return Prefs::open(file_, log_); }
  /// The store with its files behind `disk`.
  std::unique_ptr<Prefs> open_on(std::shared_ptr<DiskSwitch> disk) {
    PrefsOptions o;
    o.disk = std::move(disk);
    return Prefs::open(file_, log_, o);
  }

  // The first line at `level` containing every one of `parts`.
  std::optional<std::string> logged(LogLevel level,
                                    std::initializer_list<std::string> parts) const {
    for (const auto& [l, text] : lines_) {
      if (l != level) continue;
      if (std::all_of(parts.begin(), parts.end(),
                      [&](const std::string& p) { return text.find(p) != std::string::npos; }))
        return text;
    }
    return std::nullopt;
  }
  size_t count(LogLevel level) const {
    return std::count_if(lines_.begin(), lines_.end(),
                         [&](const auto& l) { return l.first == level; });
  }

  // The files the store moved aside (without their -wal/-shm companions).
  std::vector<fs::path> aside_files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(file_.parent_path())) {
      std::string name = e.path().filename().string();
      if (name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm"))
        out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  test_support::TempDir tmp_{"crewgun-prefs"};
  const fs::path& dir_ = tmp_.path();
  fs::path file_ = dir_ / "data" / "prefs.db";  // "data" does not exist yet: open creates it
  Log log_{false};
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

TEST_F(PrefsTest, AbsentKeysAndWrongKindReadAsFallback) {
  auto p = open();
  EXPECT_EQ(p->get_int("missing"), 0);
  EXPECT_EQ(p->get_int("missing", 42), 42);
  EXPECT_EQ(p->get_string("missing"), "");
  EXPECT_EQ(p->get_string("missing", "dflt"), "dflt");
  EXPECT_FALSE(p->has_key("missing"));

  p->set_int("n", 7);
  p->set_string("s", "12");
  EXPECT_EQ(p->get_string("n", "x"), "x");
  EXPECT_EQ(p->get_int("s", -3), -3);  // a text that looks like a number is still a text
  EXPECT_TRUE(p->has_key("n"));
  EXPECT_TRUE(p->has_key("s"));
  EXPECT_EQ(p->path(), file_);
}

TEST_F(PrefsTest, WritesAreReadableAtOnceAndPersistAcrossReopen) {
  {
    auto p = open();
    p->set_int("coins", 5);
    p->set_string("name", "ann");
    p->set_int("doomed", 1);
    p->set_string("swap", "text");
    EXPECT_EQ(p->get_int("coins"), 5);  // before any commit
    EXPECT_EQ(p->get_string("name"), "ann");
    p->commit();

    p->set_int("coins", 6);
    p->delete_key("doomed");
    p->set_int("swap", 9);  // the same key changes kind
    p->set_int("fleeting", 1);
    p->delete_key("fleeting");  // never reaches the file
    p->delete_key("never-set");
    EXPECT_FALSE(p->has_key("doomed"));
    EXPECT_EQ(p->get_string("swap"), "");
    p->commit();

    p->set_int("late", 3);  // not committed: closing the store commits it
  }
  auto p = open();
  EXPECT_EQ(p->get_int("coins"), 6);
  EXPECT_EQ(p->get_string("name"), "ann");
  EXPECT_FALSE(p->has_key("doomed"));
  EXPECT_EQ(p->get_int("swap"), 9);
  EXPECT_EQ(p->get_string("swap", "none"), "none");
  EXPECT_FALSE(p->has_key("fleeting"));
  EXPECT_EQ(p->get_int("late"), 3);
  EXPECT_EQ(count(LogLevel::warn) + count(LogLevel::error), 0u);
}

// A frame that changes a stored value commits at its end; in a steady run that must not reach
// the system allocator (about five small blocks per commit without the recycler).
TEST_F(PrefsTest, CommitsOnAWarmStoreTakeNoMemoryFromTheSystem) {
  auto p = open();
  for (int i = 0; i < 20; ++i) {
    p->set_int("coins", i);
    p->commit();
  }
  ASSERT_TRUE(use_recycling_sqlite_memory());
  const std::size_t before = sqlite_blocks_from_system();
  ASSERT_GT(before, 0u) << "SQLite's memory comes through the recycler";
  for (int i = 0; i < 50; ++i) {
    p->set_int("coins", 100 + i);
    p->set_string("skin", (i % 2) ? "gold" : "steel");
    p->commit();
  }
  EXPECT_EQ(sqlite_blocks_from_system(), before);
  EXPECT_EQ(p->get_int("coins"), 149);
}

TEST_F(PrefsTest, EdgeValuesRoundTrip) {
  const std::vector<int> ints = {INT_MIN, -1, 0, INT_MAX};
  const std::vector<std::string> texts = {"", "it's \"quoted\"; DROP TABLE prefs; --", "ünïcødé ✓",
                                          std::string(100000, 'z')};
  {
    auto p = open();
    for (size_t i = 0; i < ints.size(); ++i) p->set_int("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < texts.size(); ++i) p->set_string("s" + std::to_string(i), texts[i]);
    p->set_string("key with spaces/and:punctuation", "ok");
    p->commit();
  }
  auto p = open();
  for (size_t i = 0; i < ints.size(); ++i)
    EXPECT_EQ(p->get_int("i" + std::to_string(i), 1), ints[i]);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(p->has_key("s" + std::to_string(i)));
    EXPECT_EQ(p->get_string("s" + std::to_string(i), "fallback"), texts[i]);
  }
  EXPECT_EQ(p->get_string("key with spaces/and:punctuation"), "ok");
}

// The after-commit hook (the browser's copy to IndexedDB) runs once for each commit that wrote,
// and never for a commit with nothing to write or on a store that only reads its file.
TEST_F(PrefsTest, TheCommittedHookRunsAfterEachCommitThatWrote) {
  int committed = 0;
  PrefsOptions options;
  options.committed = [&] { ++committed; };
  {
    auto p = Prefs::open(file_, log_, options);
    p->commit();
    EXPECT_EQ(committed, 0) << "nothing to write";
    p->set_int("coin", 1);
    p->set_string("name", "ann");
    p->commit();
    EXPECT_EQ(committed, 1);
    p->commit();
    EXPECT_EQ(committed, 1) << "nothing changed since";
    p->delete_key("name");
    p->commit();
    EXPECT_EQ(committed, 2);
  }
  EXPECT_EQ(committed, 2) << "closing has nothing left to write";
  options.read_only = true;
  auto p = Prefs::open(file_, log_, options);
  p->set_int("coin", 2);
  p->commit();
  EXPECT_EQ(committed, 2) << "a read-only store keeps its changes in memory";
  EXPECT_EQ(p->get_int("coin"), 2);
}

// The size of frame n's "pad" text; it varies so that some frames change many pages.
size_t pad_size(int n) { return static_cast<size_t>(n) * 7919 % 60000; }

// A writer killed at arbitrary points keeps every frame it committed, each one whole.
TEST_F(PrefsTest, KilledWriterLosesNoCommittedFrame) {
  for (int round = 0; round < 20; ++round) {  // each round is killed at another point
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      try {
        Log log(false);
        auto p = Prefs::open(file_, log);
        for (int n = p->get_int("frame") + 1;; ++n) {
          p->set_int("frame", n);
          p->set_int("a", n);
          p->set_string("b", std::to_string(n));
          p->set_string("pad", std::string(pad_size(n), 'x'));
          p->commit();
          if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
        }
      } catch (...) {
      }
      _exit(2);
    }
    close(fds[1]);
    int last = 0, n = 0, seen = 0;
    while (seen < 200 && read_int(fds[0], n)) {
      last = n;
      ++seen;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_EQ(seen, 200);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto p = open();
    EXPECT_TRUE(aside_files().empty());
    EXPECT_EQ(count(LogLevel::warn) + count(LogLevel::error), 0u);
    int frame = p->get_int("frame");
    EXPECT_GE(frame, last);
    EXPECT_EQ(p->get_int("a", -1), frame);
    EXPECT_EQ(p->get_string("b"), std::to_string(frame));
    EXPECT_EQ(p->get_string("pad").size(), pad_size(frame));
  }
}

struct BadFile {
  const char* name;
  bool needs_shell;
  std::function<void(const fs::path&)> make;
};

void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

std::string random_bytes(size_t n) {
  std::mt19937 rng(1234);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Enough keys to spread the store over a few dozen pages.
void fill_pages(Prefs& p) {
  for (int i = 0; i < 300; ++i)
    p.set_string("k" + std::to_string(i), std::string(200, 'a' + i % 26));
}

// A real store of several pages, cut in half.
void make_truncated_store(const fs::path& file) {
  {
    Log log(false);
    auto p = Prefs::open(file, log);
    fill_pages(*p);
  }  // closing folds the log into the file
  const std::string whole = read_bytes(file);
  write_bytes(file, whole.substr(0, whole.size() / 2));
}

const BadFile kBadFiles[] = {
    {"TruncatedStore", false, make_truncated_store},
    {"RandomBytes", false, [](const fs::path& f) { write_bytes(f, random_bytes(10000)); }},
    {"SqliteHeaderThenGarbage", false,
     [](const fs::path& f) {
       write_bytes(f, std::string("SQLite format 3", 16) + random_bytes(8000));
     }},
    {"ForeignTableOnly", true,
     [](const fs::path& f) {
       sqlite3_shell(
           f, "CREATE TABLE scores(player TEXT, points INT); INSERT INTO scores VALUES('x', 3);");
     }},
    {"PrefsTableOfAnotherShape", true,
     [](const fs::path& f) {
       sqlite3_shell(
           f, "CREATE TABLE prefs(name TEXT, number INT); INSERT INTO prefs VALUES('coin', 5);");
     }},
};

class PrefsBadFileTest : public PrefsTest, public testing::WithParamInterface<BadFile> {};

TEST_P(PrefsBadFileTest, IsMovedAsideKeptAndReplacedByAWorkingStore) {
  const BadFile& bad = GetParam();
  if (bad.needs_shell && !have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  fs::create_directories(file_.parent_path());
  bad.make(file_);
  const std::string original = read_bytes(file_);
  ASSERT_FALSE(original.empty());

  {
    auto p = open();
    auto aside = aside_files();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(read_bytes(aside[0]) == original) << "the file moved aside differs";
    EXPECT_TRUE(logged(LogLevel::warn, {file_.string(), aside[0].string()}))
        << "no warning naming both files";
    EXPECT_FALSE(p->has_key("coin"));
    EXPECT_FALSE(p->has_key("k0"));
    p->set_int("coin", 8);
    p->commit();
  }
  lines_.clear();
  auto p = open();
  EXPECT_EQ(p->get_int("coin"), 8);
  EXPECT_EQ(aside_files().size(), 1u);
  EXPECT_EQ(count(LogLevel::warn) + count(LogLevel::error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsBadFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) {
                           return info.param.name;
                         });

// The write-ahead log of a damaged store belongs to it: it goes aside with the file (so the pair
// can still be examined) and is not replayed into the fresh store.
TEST_F(PrefsTest, DamagedStoreGoesAsideWithItsLog) {
  const std::string wal = file_.string() + "-wal";
  std::string wal_bytes;
  {
    auto p = open();
    fill_pages(*p);
    p->commit();
    p.reset();  // folds the log into the file
    p = open();
    for (int i = 0; i < 5; ++i) p->set_int("k" + std::to_string(i), i);
    p->commit();
    wal_bytes = read_bytes(wal);  // the log as a killed process would leave it
  }
  ASSERT_FALSE(wal_bytes.empty());
  const std::string whole = read_bytes(file_);
  const std::string half = whole.substr(0, whole.size() / 2);
  write_bytes(file_, half);
  write_bytes(wal, wal_bytes);

  {
    auto p = open();
    auto aside = aside_files();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(read_bytes(aside[0]) == half) << "the file moved aside differs";
    EXPECT_TRUE(read_bytes(aside[0].string() + "-wal") == wal_bytes)
        << "the log moved aside differs";
    EXPECT_FALSE(p->has_key("k0"));
    p->set_int("coin", 1);
  }
  EXPECT_EQ(open()->get_int("coin"), 1);
  EXPECT_EQ(count(LogLevel::error), 0u);
}

// Bad files found in the same second: each gets its own name, skipping names already taken.
TEST_F(PrefsTest, EachBadFileGetsItsOwnAsideName) {
  const PrefsOptions same_second{.clock = [] { return std::time_t(1767225600); }, .disk = {}, .committed = {}};
  fs::create_directories(file_.parent_path());
  const std::string garbage[] = {
      "first garbage, long enough to not be a database header.........",
      "second garbage, also long enough to not be a database header...",
      "third garbage, still long enough to not be a database header...",
  };
  write_bytes(file_, garbage[0]);
  Prefs::open(file_, log_, same_second);
  auto aside = aside_files();
  ASSERT_EQ(aside.size(), 1u);
  const std::string first = aside[0].string();

  write_bytes(file_, garbage[1]);
  Prefs::open(file_, log_, same_second);
  write_bytes(first + "-3", "someone else's file");
  write_bytes(file_, garbage[2]);
  Prefs::open(file_, log_, same_second);

  EXPECT_EQ(aside_files(), (std::vector<fs::path>{first, first + "-2", first + "-3", first + "-4"}));
  EXPECT_EQ(read_bytes(first), garbage[0]);
  EXPECT_EQ(read_bytes(first + "-2"), garbage[1]);
  EXPECT_EQ(read_bytes(first + "-3"), "someone else's file");
  EXPECT_EQ(read_bytes(first + "-4"), garbage[2]);
  EXPECT_TRUE(logged(LogLevel::warn, {first + "-4"}));
}

// Places where no store can be created: the store runs in memory and nothing on disk is touched.
TEST_F(PrefsTest, UnusablePathFallsBackToMemory) {
  struct Case {
    const char* name;
    fs::path file;
  };
  write_bytes(dir_ / "plain-file", "not a folder");
  fs::create_directories(dir_ / "a-folder" / "inside");
  const Case cases[] = {
      {"parent is a file", dir_ / "plain-file" / "prefs.db"},
      {"path is a folder", dir_ / "a-folder"},
      {"empty path", fs::path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    auto p = Prefs::open(c.file, log_);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(logged(LogLevel::error, {"memory"}));
    p->set_int("coin", 3);
    p->set_string("name", "ann");
    p->commit();
    p->delete_key("name");
    p->commit();
    EXPECT_EQ(p->get_int("coin"), 3);
    EXPECT_FALSE(p->has_key("name"));
  }
  EXPECT_EQ(read_bytes(dir_ / "plain-file"), "not a folder");
  EXPECT_TRUE(fs::is_directory(dir_ / "a-folder" / "inside"));
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<fs::path>{"a-folder", "plain-file"}));
}

TEST_F(PrefsTest, UnreadableRowsAreSkippedAndTheRestLoads) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  fs::create_directories(file_.parent_path());
  // The same columns as a store, without the CHECK, so a row can carry an unknown kind.
  sqlite3_shell(
      file_,
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL);"
      "INSERT INTO prefs VALUES('good','int',1),('name','string','ann'),('real','float',1.5),"
      "('badint','int','abc'),('badstr','string',5),('huge','int',1099511627776),"
      "('tiny','int',-2147483649),('blob','string',x'00ff');");
  {
    auto p = open();
    EXPECT_TRUE(aside_files().empty());
    EXPECT_EQ(p->get_int("good"), 1);
    EXPECT_EQ(p->get_string("name"), "ann");
    for (const char* key : {"real", "badint", "badstr", "huge", "tiny", "blob"}) {
      EXPECT_FALSE(p->has_key(key)) << key;
      EXPECT_TRUE(logged(LogLevel::warn, {std::string("'") + key + "'"})) << "no line for " << key;
    }
    p->set_int("badint", 2);  // a skipped row can be written over
    p->set_int("tiny", 3);
    p->commit();
  }
  auto p = open();
  EXPECT_EQ(p->get_int("badint"), 2);
  EXPECT_EQ(p->get_int("tiny"), 3);
  p.reset();
  // The rows written over are set aside as they were, below INT_MIN too.
  EXPECT_EQ(sqlite3_shell(file_, "select key, kind, value from prefs where key like '%.unreadable' order by key"),
            "badint.unreadable|int|abc\ntiny.unreadable|int|-2147483649\n");
}

// An int row whose value is text (a hand edit in the sqlite3 shell): a whole number in range
// reads as that number and goes back to the file as an integer at the next commit; any other
// text is skipped as unreadable and left as it is.
TEST_F(PrefsTest, IntRowsHoldingAWholeNumberAsTextReadAsThatNumber) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  struct Row {
    const char* key;
    const char* text;
    std::optional<int> reads;  // nullopt: unreadable
  };
  const Row rows[] = {
      {"level", "42", 42},         {"coin", "5000", 5000},       {"neg", "-7", -7},
      {"plus", "+8", 8},           {"zeros", "007", 7},          {"min", "-2147483648", INT_MIN},
      {"max", "2147483647", INT_MAX}, {"over", "2147483648", {}},  {"under", "-2147483649", {}},
      {"spaced", " 5", {}},        {"point", "4.0", {}},         {"hex", "0x10", {}},
      {"empty", "", {}},           {"tail", "12abc", {}},        {"signs", "+-1", {}},
  };
  fs::create_directories(file_.parent_path());
  std::string sql =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','string')), "
      "value NOT NULL); INSERT INTO prefs VALUES ('name','string','42')";
  for (const Row& r : rows) sql += std::string(",('") + r.key + "','int','" + r.text + "')";
  sqlite3_shell(file_, sql);
  std::vector<const Row*> sorted;
  for (const Row& r : rows) sorted.push_back(&r);
  std::sort(sorted.begin(), sorted.end(), [](const Row* a, const Row* b) { return std::string(a->key) < b->key; });
  std::string want;  // the int rows afterwards, in key order
  for (const Row* r : sorted)
    want += std::string(r->key) + (r->reads ? "|integer|" + std::to_string(*r->reads) : std::string("|text|") + r->text) + "\n";
  {
    auto p = open();
    for (const Row& r : rows) {
      SCOPED_TRACE(r.key);
      EXPECT_EQ(p->has_key(r.key), r.reads.has_value());
      if (r.reads) {
        EXPECT_EQ(p->get_int(r.key, -1), *r.reads);
      }
    }
    EXPECT_EQ(p->get_string("name"), "42");  // a string row stays a string
    EXPECT_EQ(p->unsaved(), 7u);              // the rewrites wait for the commit
    p->commit();
    EXPECT_EQ(p->unsaved(), 0u);
  }
  EXPECT_EQ(sqlite3_shell(file_, "select key, typeof(value), value from prefs where kind='int' order by key"), want);
  EXPECT_EQ(sqlite3_shell(file_, "select typeof(value), value from prefs where key='name'"), "text|42\n");
  EXPECT_TRUE(aside_files().empty());
}

// Writing over a row the store could not read first keeps that row, exactly, under a free key.
TEST_F(PrefsTest, ReplacingAnUnreadableRowKeepsACopyOfIt) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  {
    auto p = open();
    p->set_int("level", 42);
    p->set_int("marker", 1);
  }
  const char* copies[] = {"marker.unreadable", "marker.unreadable-2"};
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    sqlite3_shell(file_, "update prefs set value='x" + std::to_string(round) + "' where key='marker'");
    lines_.clear();
    auto p = open();
    EXPECT_FALSE(p->has_key("marker"));
    EXPECT_EQ(p->get_int("level"), 42);
    p->set_int("marker", round * 10);
    p->commit();
    EXPECT_TRUE(logged(LogLevel::warn, {"'marker'", file_.string(), copies[round - 1]}));
  }
  EXPECT_EQ(sqlite3_shell(file_, "select key, kind, value from prefs order by key"),
            "level|int|42\nmarker|int|20\nmarker.unreadable|int|x1\nmarker.unreadable-2|int|x2\n");

  // A row replaced by a delete is kept the same way; rows never replaced stay as they are.
  sqlite3_shell(file_, "update prefs set value='gone' where key='level'");
  {
    auto p = open();
    p->set_int("level", 1);
    p->delete_key("level");
  }
  EXPECT_EQ(sqlite3_shell(file_, "select key, value from prefs where key like 'level%' order by key"),
            "level.unreadable|gone\n");
  EXPECT_EQ(count(LogLevel::error), 0u);
}

// A store written by a later version, with more in it than this one knows, is read and written
// through its own columns; the rest is left as found.
TEST_F(PrefsTest, LaterVersionStoreIsReadAndWrittenAsIs) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  struct Case {
    const char* name;
    const char* make;
    const char* kept_query;
    const char* kept;
  };
  const std::string table =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, "
      "kind TEXT NOT NULL CHECK (kind IN ('int','string')), value NOT NULL";
  const std::string extra_table =
      table + "); CREATE TABLE scores(player TEXT, points INT); INSERT INTO scores VALUES('x', 3);";
  const std::string extra_column = table + ", note TEXT); UPDATE prefs SET note='hi';";
  const std::string column_first =
      "CREATE TABLE prefs(added INT NOT NULL DEFAULT 7, key TEXT PRIMARY KEY, kind TEXT NOT NULL, "
      "value NOT NULL);";
  const Case cases[] = {
      {"another table", extra_table.c_str(), "select * from scores", "x|3\n"},
      {"another column", extra_column.c_str(), "select key, note from prefs order by key",
       "coin|hi\nlevel|\n"},
      {"a column first, with a default", column_first.c_str(),
       "select key, added, value from prefs order by key", "coin|7|6\nlevel|7|3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    // The stored row goes in right after the prefs table is made, before the rest of `make`.
    const std::string make = c.make;
    const size_t cut = make.find(';') + 1;
    sqlite3_shell(file_, make.substr(0, cut) +
                             " INSERT INTO prefs(key,kind,value) VALUES ('coin','int',5);" +
                             make.substr(cut));
    lines_.clear();
    {
      auto p = open();
      EXPECT_EQ(p->get_int("coin"), 5);
      p->set_int("coin", 6);
      p->set_int("level", 3);  // a new row: the other columns take their defaults
      p->commit();
    }
    auto p = open();
    EXPECT_EQ(p->get_int("coin"), 6);
    EXPECT_EQ(p->get_int("level"), 3);
    EXPECT_TRUE(aside_files().empty());
    EXPECT_EQ(count(LogLevel::warn) + count(LogLevel::error), 0u);
    p.reset();
    EXPECT_EQ(sqlite3_shell(file_, c.kept_query), c.kept);
  }
}

// Stores this version cannot write: the session runs on their stored values, changes live in
// memory, the log says so once and the file is left exactly as it was.
TEST_F(PrefsTest, UnwritableStoreRunsTheSessionOnItsValues) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  struct Case {
    const char* name;
    const char* make;  // empty: a store of this version
    PrefsOptions options;
    const char* said;
  };
  const Case cases[] = {
      {"opened read-only", "", {.read_only = true, .clock = {}, .disk = {}, .committed = {}}, "read-only"},
      {"a required column it cannot fill",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL, "
       "owner TEXT NOT NULL); INSERT INTO prefs VALUES('coin','int',5,'a'),('name','string','ann','a');",
       {},
       "'owner'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    if (*c.make) {
      sqlite3_shell(file_, c.make);
    } else {
      auto p = open();
      p->set_int("coin", 5);
      p->set_string("name", "ann");
    }
    const std::string bytes = read_bytes(file_);
    lines_.clear();
    {
      auto p = Prefs::open(file_, log_, c.options);
      EXPECT_EQ(p->get_int("coin"), 5);
      EXPECT_EQ(p->get_string("name"), "ann");
      p->set_int("coin", 9);
      p->delete_key("name");
      p->commit();
      p->set_int("level", 2);
      p->commit();
      EXPECT_EQ(p->get_int("coin"), 9);
      EXPECT_FALSE(p->has_key("name"));
      EXPECT_EQ(p->get_int("level"), 2);
    }
    EXPECT_EQ(count(LogLevel::warn), 1u);
    EXPECT_TRUE(logged(LogLevel::warn, {file_.string(), c.said, "memory"}));
    EXPECT_EQ(count(LogLevel::error), 0u);
    EXPECT_TRUE(read_bytes(file_) == bytes) << "the file changed";
    EXPECT_TRUE(aside_files().empty());
  }
}

// A store file (and folder) the process may not write, as a real read-only file: root ignores
// file modes, so as root the session runs in a child that became an ordinary user.
TEST_F(PrefsTest, ReadOnlyFileRunsTheSessionOnItsValues) {
  {
    auto p = open();
    p->set_int("coin", 5);
    p->set_string("name", "ann");
  }
  const std::string bytes = read_bytes(file_);
  const fs::path folder = file_.parent_path();
  // 0: as wanted; each bit a failed expectation, listed at the end.
  auto session = [&]() -> int {
    Log log(false);
    int warned = 0, errors = 0;
    log.add_sink([&](LogLevel level, std::string_view text) {
      errors += level == LogLevel::error;
      warned += level == LogLevel::warn && text.find("read-only") != std::string_view::npos &&
                text.find("memory") != std::string_view::npos;
    });
    int code = 0;
    {
      auto p = Prefs::open(file_, log);
      if (p->get_int("coin") != 5 || p->get_string("name") != "ann") code |= 1;
      p->set_int("coin", 9);
      p->commit();
      if (p->get_int("coin") != 9) code |= 2;
    }
    if (warned != 1 || errors != 0) code |= 4;
    return code;
  };
  int code = 0;
  if (geteuid() == 0) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int c = 8;
      if (setgid(65534) == 0 && setuid(65534) == 0) {
        try {
          c = session();
        } catch (...) {
          c = 16;
        }
      }
      _exit(c);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    code = WEXITSTATUS(status);
  } else {
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    code = session();
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_EQ(code, 0) << "1: stored values not read, 2: change not kept in memory, "
                        "4: not one read-only line or an error, 8: could not drop root, 16: threw";
  EXPECT_TRUE(read_bytes(file_) == bytes) << "the file changed";
  auto p = open();
  EXPECT_EQ(p->get_int("coin"), 5);
  EXPECT_EQ(p->get_string("name"), "ann");
}

// A commit that cannot take the write lock keeps its changes, logs once, and goes through later.
TEST_F(PrefsTest, FailedCommitIsRetriedAndLoggedOnce) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  auto p = open();
  p->set_int("coin", 1);
  p->commit();

  int to_shell[2], from_shell[2];
  ASSERT_EQ(pipe(to_shell), 0);
  ASSERT_EQ(pipe(from_shell), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(to_shell[0], 0);
    dup2(from_shell[1], 1);
    close(to_shell[1]);
    close(from_shell[0]);
    execlp("sqlite3", "sqlite3", file_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_shell[0]);
  close(from_shell[1]);
  auto say = [&](const std::string& s) {
    return write(to_shell[1], s.data(), s.size()) == ssize_t(s.size());
  };
  ASSERT_TRUE(say("BEGIN IMMEDIATE;\nSELECT 'locked';\n"));
  std::string heard;
  char c;
  while (heard.find("locked\n") == std::string::npos && read(from_shell[0], &c, 1) == 1) heard += c;
  ASSERT_NE(heard.find("locked\n"), std::string::npos) << heard;

  p->set_int("coin", 2);
  p->set_string("name", "ann");
  p->commit();
  p->commit();
  p->set_int("coin", 3);
  p->commit();
  EXPECT_EQ(count(LogLevel::error), 1u);
  EXPECT_TRUE(logged(LogLevel::error, {"commit", file_.string()}));
  EXPECT_EQ(p->get_int("coin"), 3);

  say("ROLLBACK;\n.quit\n");
  close(to_shell[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(from_shell[0]);

  p->commit();
  EXPECT_EQ(count(LogLevel::error), 1u);
  p.reset();
  p = open();
  EXPECT_EQ(p->get_int("coin"), 3);
  EXPECT_EQ(p->get_string("name"), "ann");
}

// A full disk (here a file size limit) fails the commit inside its transaction; the changes stay
// pending and land once there is room. Runs in a child so the limit cannot touch the test runner.
TEST_F(PrefsTest, CommitOnAFullDiskIsRolledBackAndRetried) {
  const std::string big(1 << 20, 'x');
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    try {
      Log log(false);
      int errors = 0;
      log.add_sink([&](LogLevel level, std::string_view) { errors += level == LogLevel::error; });
      auto p = Prefs::open(file_, log);
      p->set_int("coin", 1);
      p->commit();
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      rlimit tight = limit;
      tight.rlim_cur = 256 * 1024;
      setrlimit(RLIMIT_FSIZE, &tight);
      p->set_int("coin", 2);
      p->set_string("big", big);
      p->commit();
      p->commit();
      if (errors != 1) code |= 1;  // one line for the same failure
      if (p->get_int("coin") != 2) code |= 2;
      setrlimit(RLIMIT_FSIZE, &limit);
      p->commit();
      if (errors != 1) code |= 4;
    } catch (...) {
      code |= 8;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: not one error line, 2: cache lost, 4: retry failed, 8: threw";
  auto p = open();
  EXPECT_EQ(p->get_int("coin"), 2);
  EXPECT_TRUE(p->get_string("big") == big);
}

// A commit whose transaction began and then could not write (a full disk, an I/O error) keeps
// its changes, says so once and reports the store as not saving; once the disk works, the next
// commit writes them all.
TEST_F(PrefsTest, CommitFailingInsideItsTransactionLeavesTheStoreAbleToCommitLater) {
  struct Case {
    const char* name;
    DiskSwitch::State fault;
    std::size_t big;     // a text larger than the WAL: the WAL's own room cannot take it
    bool aside = false;  // the change replaces an unreadable row of megabytes, copied aside first
    const char* said = "";
  };
  const Case cases[] = {
      {"a full disk", DiskSwitch::State::full, 1 << 20, false, "full"},
      {"an I/O error", DiskSwitch::State::io_error, 0, false, "I/O error"},
      // The copy spills pages in mid-statement; SQLite then undoes the statement and leaves the
      // transaction open.
      {"a full disk while an unreadable row is copied aside", DiskSwitch::State::full, 0, true, "full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.aside && !have_sqlite3()) continue;
    fs::remove_all(file_.parent_path());
    lines_.clear();
    auto disk = std::make_shared<DiskSwitch>();
    const std::string big(c.big, 'x');
    {
      auto p = open();
      p->set_int("coin", 1);
    }
    if (c.aside) sqlite3_shell(file_, "insert into prefs values('junk', 'int', zeroblob(4000000))");
    {
      auto p = open_on(disk);
      EXPECT_TRUE(p->saving());
      disk->state = c.fault;
      p->set_int("coin", 2);
      if (c.big) p->set_string("big", big);
      if (c.aside) p->set_int("junk", 7);
      p->commit();
      p->commit();
      EXPECT_FALSE(p->saving());
      EXPECT_EQ(p->unsaved(), c.big || c.aside ? 2u : 1u);
      EXPECT_EQ(count(LogLevel::error), 1u);  // one line for the same failure
      EXPECT_TRUE(logged(LogLevel::error, {"commit", file_.string(), c.said}));
      EXPECT_EQ(p->get_int("coin"), 2);
      disk->state = DiskSwitch::State::ok;
      p->set_int("level", 3);
      p->commit();
      EXPECT_TRUE(p->saving());
      EXPECT_EQ(p->unsaved(), 0u);
      EXPECT_TRUE(logged(LogLevel::info, {"works again"}));
    }
    auto p = open();
    EXPECT_EQ(p->get_int("coin"), 2);
    EXPECT_EQ(p->get_int("level"), 3);
    EXPECT_TRUE(p->get_string("big") == big);
    if (c.aside) {
      EXPECT_EQ(p->get_int("junk"), 7);
      p.reset();
      EXPECT_EQ(sqlite3_shell(file_, "select kind, length(value) from prefs where key = 'junk.unreadable'"),
                "int|4000000\n");
    }
  }
}

// A disk that fills in mid-session: the WAL cannot grow, but once it is folded back into the
// file (whose pages a store of an earlier session has) its room takes the next commits, so
// small changes go on being saved.
TEST_F(PrefsTest, FullDiskInMidSessionKeepsCommittingIntoTheWalsOwnRoom) {
  {
    auto p = open();
    p->set_int("coin", 1);
    p->set_int("level", 1);
  }
  auto disk = std::make_shared<DiskSwitch>();
  {
    auto p = open_on(disk);
    for (int i = 0; i < 5; ++i) {
      p->set_int("coin", i);
      p->commit();
    }
    disk->state = DiskSwitch::State::full;
    for (int i = 0; i < 300; ++i) {
      p->set_int("coin", 100 + i);
      p->set_int("level", i);
      p->commit();
      ASSERT_TRUE(p->saving()) << "commit " << i << " failed";
    }
    EXPECT_EQ(p->unsaved(), 0u);
  }
  EXPECT_EQ(count(LogLevel::error), 0u);
  auto p = open();
  EXPECT_EQ(p->get_int("coin"), 399);
  EXPECT_EQ(p->get_int("level"), 299);
}

// A disk already full when the store opens: the file is read as it is and the session runs on
// its values; commits keep trying to open it and save the whole session once there is room, at
// the latest when the store closes. Until then the file is left as it was.
TEST_F(PrefsTest, FullDiskAtOpenRunsOnTheStoredValuesAndSavesOnceThereIsRoom) {
  struct Case {
    const char* name;
    bool stored;    // a store was there before
    bool room_mid;  // room comes back in mid-session (else just before closing)
  };
  const Case cases[] = {
      {"a store, room in mid-session", true, true},
      {"a store, room at closing", true, false},
      {"no store yet", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    if (c.stored) {
      auto p = open();
      p->set_int("level", 42);
      p->set_int("coin", 5);
      p->set_string("name", "ann");
    }
    const std::string bytes = read_bytes(file_);
    lines_.clear();
    auto disk = std::make_shared<DiskSwitch>(DiskSwitch{DiskSwitch::State::full});
    {
      auto p = open_on(disk);
      EXPECT_EQ(p->get_int("level", -1), c.stored ? 42 : -1);
      EXPECT_EQ(p->get_string("name"), c.stored ? "ann" : "");
      EXPECT_FALSE(p->saving());
      EXPECT_TRUE(logged(LogLevel::error, {"cannot write", file_.string(), "keeps trying"}));
      EXPECT_FALSE(logged(LogLevel::error, {"memory"}));
      p->set_int("level", 43);
      p->delete_key("name");
      for (int i = 0; i < 100; ++i) {
        p->set_int("frame", i);
        p->commit();
      }
      EXPECT_FALSE(p->saving());
      EXPECT_EQ(p->unsaved(), c.stored ? 3u : 2u);
      EXPECT_EQ(p->get_int("level"), 43);
      EXPECT_TRUE(read_bytes(file_) == bytes) << "the file changed while the disk was full";
      disk->state = DiskSwitch::State::ok;
      if (c.room_mid) {
        for (int i = 100; i < 200 && !p->saving(); ++i) {
          p->set_int("frame", i);
          p->commit();
        }
        EXPECT_TRUE(p->saving());
        EXPECT_EQ(p->unsaved(), 0u);
      }
    }
    EXPECT_EQ(count(LogLevel::error), 1u);
    auto p = open();
    EXPECT_EQ(p->get_int("level"), 43);
    EXPECT_EQ(p->get_int("coin", -1), c.stored ? 5 : -1);
    EXPECT_FALSE(p->has_key("name"));
    EXPECT_GE(p->get_int("frame"), 99);
  }
}

TEST_F(PrefsTest, FileReadsNaturallyInTheSqliteShell) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not on PATH";
  auto p = open();
  p->set_int("coin", 5);
  p->set_string("name_server", "none");
  p->commit();
  // Read while the store is still open, as a developer would on a running game.
  EXPECT_EQ(sqlite3_shell(file_, "select key, kind, value from prefs order by key"),
            "coin|int|5\nname_server|string|none\n");
  EXPECT_EQ(sqlite3_shell(file_, "select typeof(value) from prefs order by key"),
            "integer\ntext\n");
}

TEST(PrefsDefaultPath, FollowsTheEnvironment) {
  struct Case {
    const char* prefs;
    const char* xdg;
    const char* home;
    fs::path want;
  };
  const Case cases[] = {
      {"/x/my.db", "/xdg", "/home/u", "/x/my.db"},
      {"", "/xdg", "/home/u", "/xdg/crewgun/prefs.db"},
      {nullptr, "", "/home/u", "/home/u/.local/share/crewgun/prefs.db"},
      {nullptr, nullptr, "", "./crewgun-prefs.db"},
      {nullptr, nullptr, nullptr, "./crewgun-prefs.db"},
  };
  const char* names[] = {"CREWGUN_PREFS", "XDG_DATA_HOME", "HOME"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
  for (const Case& c : cases) {
    put(names[0], c.prefs);
    put(names[1], c.xdg);
    put(names[2], c.home);
    EXPECT_EQ(Prefs::default_path(), c.want)
        << (c.prefs ? c.prefs : "-") << " " << (c.xdg ? c.xdg : "-") << " "
        << (c.home ? c.home : "-");
  }
  for (int i = 0; i < 3; ++i) put(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

}  // namespace
}  // namespace eng
