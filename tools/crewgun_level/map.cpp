// `map`: a top-down picture of one level, the run going up the page — the track and the
// player's steering bounds, every object by kind in its colour with its number, gates with their
// operations, the finish line and rows, a ruler in metres and a legend.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tools/crewgun_level/commands.h"
#include "tools/crewgun_level/level_files.h"
#include "tools/crewgun_level/level_scan.h"
#include "tools/crewgun_level/raster.h"
#include "tools/crewgun_level/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace crewgun::level_tool {

namespace {

// Pixels kept free around the track: the ruler on the left, the legend and the finish distance on
// the right, the title above and the scale bar below. Frame and map_size both build on them, so
// picture and drawing stay in step.
constexpr int left_margin = 64, right_margin = 150, top_margin = 56, bottom_margin = 40;
constexpr float margin_m = 4.0f;  // track shown before the start and past the end

constexpr Rgba background{38, 41, 51}, track_colour{168, 176, 196}, finish_colour{214, 206, 170},
    bound_colour{250, 250, 250, 150}, ink{255, 255, 255}, dark{20, 22, 28}, ruler_ink{200, 204, 214};

struct Look {
  Rgba fill;
  const char* legend;
};
// The switch has no default, so a compiler that warns about unhandled values can point out a new
// kind. The magenta "?" is what such a kind would show as.
Look look(Kind k) {
  switch (k) {
    case Kind::block: return {{232, 142, 40}, "block"};
    case Kind::block_money: return {{244, 200, 36}, "block, coins"};
    case Kind::block_stickman: return {{64, 190, 96}, "block, stickmen"};
    case Kind::barrel: return {{214, 48, 48}, "barrel"};
    case Kind::giant: return {{150, 80, 200}, "giant"};
    case Kind::gate: return {{60, 150, 255}, "gate"};
    case Kind::hazard: return {{60, 60, 66}, "hazard"};
    case Kind::coin: return {{255, 226, 80}, "coin"};
    case Kind::stickman: return {{40, 220, 200}, "stickman"};
    case Kind::finish_line: return {{250, 250, 250}, "finish line"};
    case Kind::finish_row: return {{246, 120, 160}, "finish row"};
    case Kind::finish_end: return {{90, 90, 100}, "end wall"};
    case Kind::safe: return {{200, 170, 60}, "safe"};
  }
  return {{255, 0, 255}, "?"};
}

// Hazards are dark, so they take a warning edge.
Rgba outline(Kind k) { return k == Kind::hazard ? Rgba{250, 200, 40} : dark; }

// Maps world metres to pixels. Pixel rows grow downwards while the run goes up the page, so z is
// measured back from z1. With half_width 4, scale 16 and z1 104, x 0 falls on column 128 and z 100
// on row 120.
struct Frame {
  float z0 = 0, z1 = 0, half_width = 4;
  int scale = 16;
  int px(float x) const { return left_margin + int(std::lround((x + half_width) * float(scale))); }
  int py(float z) const { return top_margin + int(std::lround((z1 - z) * float(scale))); }
};

Frame frame_of(const LevelScan& s, const PlayerSetup& p, int scale) {
  Frame f;
  // The view is symmetric about x 0 and leaves at least 1 m outside the steering bounds: bounds of
  // -3 and 5 on a track of half width 4 give 6.
  f.half_width = std::max({s.track_half_width, std::abs(p.min_x) + 1.0f, std::abs(p.max_x) + 1.0f});
  f.z0 = std::min(p.start_z, 0.0f) - margin_m;
  f.z1 = std::max(s.end_z, s.finish_z) + margin_m;
  f.scale = scale;
  return f;
}

std::string metres(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f m", v);
  return buf;
}

// Later shapes cover earlier ones, so the order of the steps is the layering. The frame must be
// the one the raster was sized from, or the shapes will not fit the picture.
void draw(Raster& r, const LevelScan& s, const PlayerSetup& p, const Frame& f, const std::string& title) {
  const int tx0 = f.px(-f.half_width), tx1 = f.px(f.half_width);
  // Track and the finish section.
  r.fill(tx0, f.py(f.z1), tx1, f.py(f.z0), track_colour);
  if (s.has_finish) r.fill(tx0, f.py(f.z1), tx1, f.py(s.finish_z), finish_colour);
  for (int x : {tx0, tx1 - 1}) r.vline(x, f.py(f.z1), f.py(f.z0), dark);
  // Steering bounds, dashed.
  for (float bx : {p.min_x, p.max_x})
    for (int y = f.py(f.z1); y < f.py(f.z0); y += 10) r.vline(f.px(bx), y, y + 5, bound_colour);
  // Ruler: a tick every 10 m, labelled every 20 m.
  for (int z = int(std::ceil(f.z0 / 10.0f)) * 10; float(z) <= f.z1; z += 10) {
    // Ticks start at the first multiple of 10 at or above z0: from -4 that is 0, from -14 it is
    // -10.
    const int y = f.py(float(z));
    r.hline(left_margin - (z % 20 == 0 ? 10 : 5), left_margin, y, ruler_ink);
    if (z % 20 == 0) r.text(left_margin - 14 - Raster::text_width(metres(float(z))), y - 3, metres(float(z)), ruler_ink);
  }
  // Objects: areas first (rows, gates), then the solid ones, then the small pick-ups.
  auto box = [&](const Item& i, float min_half) {
    // The minimum keeps an item with a tiny or zero footprint visible. The array is left, top,
    // right, bottom, and the top comes from the larger z.
    const float hx = std::max(i.half.x, min_half), hz = std::max(i.half.y, min_half);
    return std::array<int, 4>{f.px(i.at.x - hx), f.py(i.at.y + hz), f.px(i.at.x + hx), f.py(i.at.y - hz)};
  };
  for (const Item& i : s.items) {
    if (i.kind != Kind::finish_row && i.kind != Kind::finish_line && i.kind != Kind::finish_end) continue;
    const Rgba c = look(i.kind).fill;
    if (i.kind == Kind::finish_line) {
      const int y = f.py(i.at.y);
      // Two rows of 6 px squares with opposite colours make the chequered line. The last square is
      // cut at the track's edge.
      for (int x = tx0, k = 0; x < tx1; x += 6, ++k) {
        r.fill(x, y - 3, std::min(x + 6, tx1), y, k % 2 ? dark : ink);
        r.fill(x, y, std::min(x + 6, tx1), y + 3, k % 2 ? ink : dark);
      }
      // This is the distance from the player's start, so it differs from the ruler, which shows
      // world z, when the start is not at 0.
      r.text(tx1 + 6, y - 3, "finish " + metres(i.at.y - p.start_z), ink);
      continue;
    }
    auto b = box(i, 0.5f);
    // A row is drawn over the full track width and 4 m deep whatever its footprint, which leaves
    // room for its label.
    if (i.kind == Kind::finish_row) b = {tx0 + 1, f.py(i.at.y + 2.0f), tx1 - 1, f.py(i.at.y - 2.0f)};
    r.fill(b[0], b[1], b[2], b[3], Rgba{c.r, c.g, c.b, 150});
    r.frame(b[0], b[1], b[2], b[3], c);
    if (i.kind == Kind::finish_row) {
      // For example "x4 (5)": the multiplier, then the number of block places.
      const std::string label = i.label + " (" + std::to_string(i.blocks) + ")";
      r.text_centred((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, label, dark, 2);
    }
  }
  for (const Item& i : s.items) {
    if (i.kind == Kind::finish_row || i.kind == Kind::finish_line || i.kind == Kind::finish_end) continue;
    const Rgba c = look(i.kind).fill;
    const bool small = i.kind == Kind::coin || i.kind == Kind::stickman;
    const auto b = box(i, small ? 0.3f : 0.4f);
    if (i.kind == Kind::gate) {
      // Two panels either side of the post, each with its operation.
      const int mid = f.px(i.at.x);
      std::string left = i.label, right;
      // "+3/-2" becomes "+3" on the left and "-2" on the right. Without a slash the whole label
      // goes to the left panel and the right one has no text.
      if (auto cut = i.label.find('/'); cut != std::string::npos) {
        left = i.label.substr(0, cut);
        right = i.label.substr(cut + 1);
      }
      const int y0 = b[1] - 4, y1 = b[3] + 4;
      for (int side = 0; side < 2; ++side) {
        const std::string& op = side == 0 ? left : right;
        // The sign that gate_label put first decides the colour: blue for adding, red otherwise.
        const bool adds = !op.empty() && op[0] == '+';
        const Rgba pc = adds ? Rgba{60, 150, 255} : Rgba{240, 70, 80};
        // The panels stop one pixel short of the middle on either side, which leaves a thin line
        // for the post.
        const int x0 = side == 0 ? b[0] : mid + 1, x1 = side == 0 ? mid - 1 : b[2];
        r.fill(x0, y0, x1, y1, Rgba{pc.r, pc.g, pc.b, 210});
        r.frame(x0, y0, x1, y1, dark);
        if (!op.empty()) r.text_centred((x0 + x1) / 2, (y0 + y1) / 2, op, ink, 2);
      }
      continue;
    }
    r.fill(b[0], b[1], b[2], b[3], c);
    r.frame(b[0], b[1], b[2], b[3], outline(i.kind));
    if (!i.label.empty() && !small) {
      // A half-transparent dark backing keeps the white number readable on bright fills such as
      // the coin block's yellow.
      const Rgba back{dark.r, dark.g, dark.b, 170};
      r.text_centred((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, i.label, ink, 1, &back);
    }
  }
  // Title, scale bar and legend.
  r.text(8, 10, title, ink, 2);
  char sub[160];
  // A run of 120 m at 8 m/s shows 15 s. A speed of 0 means unknown and prints "- s", which also
  // avoids dividing by zero. The temporary string behind c_str() lives until the call ends, so it
  // must stay inside this expression.
  std::snprintf(sub, sizeof sub, "length %.0f m, %s; steering x %.1f to %.1f", s.length(p),
                p.speed > 0 ? (std::to_string(int(std::lround(s.length(p) / p.speed))) + " s").c_str() : "- s",
                p.min_x, p.max_x);
  r.text(8, 32, sub, ruler_ink);
  const int bar_y = r.height() - bottom_margin / 2;
  // The bar is ten times the scale in pixels, so it matches 10 m on the track at whatever scale is
  // chosen.
  r.fill(left_margin, bar_y, left_margin + 10 * f.scale, bar_y + 3, ink);
  r.text(left_margin + 10 * f.scale + 6, bar_y - 2, "10 m", ink);
  int ly = top_margin + 4;
  const int lx = tx1 + 12;
  // Goes through the kinds by value, which relies on Kind being numbered without gaps from 0.
  // Kinds the level does not have take no line.
  for (int k = 0; k < kind_count; ++k) {
    const Kind kind = Kind(k);
    if (s.count(kind) == 0) continue;
    const Look l = look(kind);
    r.fill(lx, ly, lx + 10, ly + 10, l.fill);
    r.frame(lx, ly, lx + 10, ly + 10, outline(kind));
    r.text(lx + 16, ly + 2, std::string(l.legend) + " " + std::to_string(s.count(kind)), ink);
    ly += 16;
  }
}

}  // namespace

// Must agree with Frame::px and Frame::py, which place the same margins and scale. An extent of
// 108 m, half width 4 and scale 16 give 64 + 128 + 150 = 342 px by 56 + 1728 + 40 = 1824 px.
void map_size(float extent, float half_width, int scale, int& width, int& height) {
  width = left_margin + int(std::lround(2.0f * half_width * float(scale))) + right_margin;
  height = top_margin + int(std::lround(extent * float(scale))) + bottom_margin;
}

// Returns 0 once the picture is written, 1 when the content, the level or the output file fails,
// and 2 when the chosen scale makes the picture too large.
int map_level(const MapOptions& o, std::ostream& out, std::ostream& err) {
  ToolSession session(o.content);
  if (!session.ok()) {
    err << "crewgun-level map: " << session.error() << "\n";
    return 1;
  }
  const std::filesystem::path dir = o.dir.empty() ? o.content / "resources/_levels" : o.dir;
  const std::filesystem::path file = dir / ("level_" + std::to_string(o.level) + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    err << "crewgun-level map: no level " << o.level << " (" << file.string() << ")\n";
    return 1;
  }
  eng::Log quiet(false);
  eng::World scratch(quiet);
  // The scratch world takes over the project's layers before the level is built into it.
  scratch.layers() = session.content().layers();
  BuiltFile built = build_file(session.content(), scratch, file, file.filename().string(), false);
  // One error is enough to stop, even when a root was built, because a picture of a partly loaded
  // level would mislead.
  if (!built.root || !built.errors.empty()) {
    err << "crewgun-level map: level " << o.level << " does not load:\n";
    for (auto& e : built.errors) err << "  " << e << "\n";
    return 1;
  }
  const PlayerSetup player = read_player_setup(o.content);
  const LevelScan scan = scan_level(*built.root, player);
  // One frame gives both the picture's size and the drawing positions; computing them from
  // different values would shift or cut the map.
  const Frame f = frame_of(scan, player, o.scale);
  int w = 0, h = 0;
  map_size(f.z1 - f.z0, f.half_width, o.scale, w, h);
  // Checked before the raster is created. The product is taken in double because a long level at a
  // large scale could overflow int. The limit is 67,108,864 pixels.
  if (double(w) * double(h) > 64.0 * 1024 * 1024) {
    err << "crewgun-level map: the picture would be " << w << " x " << h << " px; use a smaller --scale\n";
    return 2;
  }
  Raster r(w, h, background);
  draw(r, scan, player, f, "level " + std::to_string(o.level) + "  (" + built.root->name + ")");
  if (auto written = r.write_png(o.output.string()); !written) {
    err << "crewgun-level map: " << written.error() << "\n";
    return 1;
  }
  out << "wrote " << o.output.string() << " (" << w << " x " << h << " px, " << o.scale << " px/m)\n";
  return 0;
}

}  // namespace crewgun::level_tool
