// `check`: every level of a folder through the content loader into a scratch world, a table of
// what each holds, and the faults.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tools/crewgun_level/commands.h"
#include "tools/crewgun_level/level_files.h"
#include "tools/crewgun_level/level_scan.h"
#include "tools/crewgun_level/session.h"

#include <cstdio>
#include <map>
#include <ostream>

namespace crewgun::level_tool {

namespace {

// Loads the level files of a folder one after another, scans what was built and reports it as CSV
// or as an aligned table. The loop fills two collections that the printing then reads: a Row per
// level and one flat list of faults. A level's faults start with its name and a colon, which is
// how the CSV branch finds them again. Any fault, from the folder or from a level, makes the exit
// status 1.
struct Row {
  int number = 0;
  std::string name;
  LevelScan scan;
  // False when the loader gave no root; the scan then keeps its defaults and the table says "(not
  // built)".
  bool built = false;
};

std::string fixed(double v, int digits) {
  char buf[32];
  // Never writes past the buffer: text beyond 31 characters is cut. With one digit, 12.34 gives
  // "12.3".
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Joins the gate labels with single spaces in scan order; a level without gates gives an empty
// string.
std::string gate_sums(const LevelScan& s) {
  std::string out;
  for (const Item& i : s.items)
    if (i.kind == Kind::gate) out += (out.empty() ? "" : " ") + i.label;
  return out;
}

// Adds up the blocks of all finish rows, so rows of 5 and 7 give 12, where count() would give 2.
int finish_blocks(const LevelScan& s) {
  int n = 0;
  for (const Item& i : s.items)
    if (i.kind == Kind::finish_row) n += i.blocks;
  return n;
}

std::string csv_field(const std::string& s) {
  // Only a comma, a quote or a line break forces quoting; other text passes through as it is.
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  // A quote inside a quoted field is doubled, so a"b becomes "a""b".
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

int check_levels(const CheckOptions& o, std::ostream& out, std::ostream& err) {
  ToolSession session(o.content);
  if (!session.ok()) {
    err << "crewgun-level check: " << session.error() << "\n";
    return 1;
  }
  const std::filesystem::path dir = o.dir.empty() ? o.content / "resources/_levels" : o.dir;
  auto found = find_level_files(dir);
  if (!found) {
    err << "crewgun-level check: " << found.error() << "\n";
    return 1;
  }
  const LevelFiles& files = *found;
  const PlayerSetup player = read_player_setup(o.content);
  // Starts with the faults of the folder search itself, so they count towards the exit status too.
  std::vector<std::string> faults = files.faults;
  std::vector<Row> rows;
  int done = 0;
  for (const auto& [number, file] : files.by_number) {
    ++done;
    if (o.progress) err << "[" << done << "/" << files.by_number.size() << "] " << file.filename().string() << "\n";
    Row row;
    row.number = number;
    row.name = file.stem().string();
    eng::Log quiet(false);
    // A world per level keeps objects of one level from showing up in the scan of the next. It
    // ends with the loop body, so later printing works from the Row alone.
    eng::World scratch(quiet);
    scratch.layers() = session.content().layers();
    BuiltFile built = build_file(session.content(), scratch, file, file.filename().string(), false);
    // Errors do not rule out a root: a level that loaded with faults is still scanned and gets its
    // figures.
    for (auto& e : built.errors) faults.push_back(row.name + ": " + e);
    if (built.root) {
      row.scan = scan_level(*built.root, player);
      row.built = true;
      for (auto& f : row.scan.faults) faults.push_back(row.name + ": " + f);
    } else if (built.errors.empty()) {
      // Without this, a level that gave neither a root nor an error would pass as sound.
      faults.push_back(row.name + ": nothing was built");
    }
    rows.push_back(std::move(row));
  }
  // An empty folder is a fault, so a wrong path does not end in "no faults".
  if (files.by_number.empty()) faults.push_back("no level_N.json in " + dir.string());

  // Shows "-" when the player's speed is not positive, which avoids a division by zero. A level of
  // 120 m at 8 m/s gives "15.0".
  auto time_of = [&](const LevelScan& s) { return player.speed > 0 ? fixed(s.length(player) / player.speed, 1) : "-"; };
  if (o.csv) {
    out << "level,length_m,time_s,blocks,blocks_money,blocks_stickman,barrels,giants,gates,gate_ops,hazards,coins,"
           "stickmen,finish_rows,finish_blocks,safes,faults\n";
    for (const Row& r : rows) {
      const LevelScan& s = r.scan;
      int n = 0;
      // Adds 1 for a fault that begins with the level's name. The colon keeps level_1 from also
      // counting the faults of level_10.
      for (auto& f : faults) n += f.rfind(r.name + ":", 0) == 0;
      out << r.number << "," << fixed(s.length(player), 1) << "," << time_of(s) << "," << s.count(Kind::block) << ","
          << s.count(Kind::block_money) << "," << s.count(Kind::block_stickman) << "," << s.count(Kind::barrel) << ","
          << s.count(Kind::giant) << "," << s.count(Kind::gate) << "," << csv_field(gate_sums(s)) << ","
          << s.count(Kind::hazard) << "," << s.count(Kind::coin) << "," << s.count(Kind::stickman) << ","
          << s.count(Kind::finish_row) << "," << finish_blocks(s) << "," << s.count(Kind::safe) << "," << n << "\n";
    }
    // Sent to `err` so that `out` holds nothing but CSV.
    for (auto& f : faults) err << "fault: " << f << "\n";
  } else {
    char line[512];
    // Shared by the heading and the rows, which keeps the columns aligned. All its fields are
    // strings, so numbers are turned into text before they are passed.
    const char* head = "%-9s %8s %6s %14s %7s %6s %5s %7s %13s %11s %4s  %s\n";
    std::snprintf(line, sizeof line, head, "level", "length", "time", "blocks p/$/s", "barrels", "giants", "gates",
                  "hazards", "pick-ups $/s", "finish rows", "safe", "gate sums");
    out << line;
    for (const Row& r : rows) {
      const LevelScan& s = r.scan;
      const std::string blocks = std::to_string(s.count(Kind::block)) + "/" + std::to_string(s.count(Kind::block_money)) +
                                 "/" + std::to_string(s.count(Kind::block_stickman));
      const std::string picks = std::to_string(s.count(Kind::coin)) + "/" + std::to_string(s.count(Kind::stickman));
      const std::string finish =
          std::to_string(s.count(Kind::finish_row)) + " (" + std::to_string(finish_blocks(s)) + ")";
      std::snprintf(line, sizeof line, head, r.name.c_str(), (fixed(s.length(player), 1) + " m").c_str(),
                    (time_of(s) + " s").c_str(), blocks.c_str(), std::to_string(s.count(Kind::barrel)).c_str(),
                    std::to_string(s.count(Kind::giant)).c_str(), std::to_string(s.count(Kind::gate)).c_str(),
                    std::to_string(s.count(Kind::hazard)).c_str(), picks.c_str(), finish.c_str(),
                    std::to_string(s.count(Kind::safe)).c_str(), gate_sums(s).c_str());
      // The figures of a level that was not built would be defaults, so the formatted line is
      // dropped for a plain note.
      out << (r.built ? line : r.name + "   (not built)\n");
    }
    out << "\n" << rows.size() << " level(s); player speed " << fixed(player.speed, 1) << " m/s, steering x "
        << fixed(player.min_x, 1) << " to " << fixed(player.max_x, 1) << "\n";
    if (faults.empty()) {
      out << "no faults\n";
    } else {
      out << faults.size() << " fault(s):\n";
      for (auto& f : faults) out << "  " << f << "\n";
    }
  }
  return faults.empty() ? 0 : 1;
}

}  // namespace crewgun::level_tool
