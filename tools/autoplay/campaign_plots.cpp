#include "tools/autoplay/campaign_plots.h"

#include "engine/content/file_write.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>

#if CREWGUN_HAVE_PLPLOT
#include <plplot.h>
#endif

namespace crewgun::autoplay {
namespace fs = std::filesystem;

#if CREWGUN_HAVE_PLPLOT
namespace {

constexpr std::array<const char*, 3> kNames = {"difficulty.png", "coins.png", "tries.png"};

// Colour map 0 as the pictures use it.
enum Colour : PLINT {
  kPaper = 0,
  kInk = 1,
  kGrid = 2,
  kBlue = 3,
  kRed = 4,
  kGreen = 5,
  kOrange = 6,
  kBandFill = 7,
  kLostFill = 8,
  kWonFill = 9,
  kMuted = 10,
};

void set_palette() {
  static constexpr PLINT r[] = {255, 25, 222, 31, 178, 34, 230, 250, 244, 120, 90};
  static constexpr PLINT g[] = {255, 25, 222, 100, 34, 139, 120, 214, 170, 160, 90};
  static constexpr PLINT b[] = {255, 25, 222, 190, 34, 34, 20, 200, 170, 215, 90};
  plscmap0(r, g, b, static_cast<PLINT>(std::size(r)));
}

// PLplot's text escapes start with '#'; the cairo driver's fonts may lack anything past ASCII.
// A UTF-8 sequence shows as one '?'.
std::string plot_text(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '#') {
      out += "##";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (c < 0x80 || c >= 0xc0) {
      out += '?';
    }
  }
  return out;
}

// Character heights relative to the picture's body text.
void text_size(double relative) { plschr(0, 0.62 * relative); }

// A step of 1, 2 or 5 times a power of ten, near span / ticks; never below `at_least`.
double nice_step(double span, double ticks, double at_least) {
  const double raw = span / ticks;
  if (!(raw > 0)) return std::max(at_least, 1.0);
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double unit = raw / magnitude;
  const double step = (unit <= 1 ? 1 : unit <= 2 ? 2 : unit <= 5 ? 5 : 10) * magnitude;
  return std::max(step, at_least);
}

struct XAxis {
  double lo = 0, hi = 1, tick = 1;
};

XAxis level_axis(const std::vector<LevelRecord>& rows) {
  auto [first, last] = std::minmax_element(rows.begin(), rows.end(),
                                           [](const LevelRecord& a, const LevelRecord& b) { return a.level < b.level; });
  XAxis x;
  x.lo = first->level - 0.5;
  x.hi = last->level + 0.5;
  x.tick = nice_step(x.hi - x.lo, 12, 1);
  return x;
}

// The plot boxes' left and right edges on the page.
constexpr double kLeft = 0.1, kRight = 0.975;

// The width of one level on the x axis, in pixels.
double slot_pixels(const XAxis& x) { return (kRight - kLeft) * kPlotWidth / (x.hi - x.lo); }

// A y axis in plotted units: log10 of the values when `log`.
struct YAxis {
  bool log = false;
  double lo = 0, hi = 1, tick = 0;
  double at(double v) const { return log ? std::log10(std::max(v, std::pow(10.0, lo))) : v; }
};

// Linear from zero, or logarithmic in whole decades when the positive values span more than
// `log_ratio` (0: never).
YAxis fit_y(const std::vector<double>& values, double log_ratio, double min_step) {
  double hi = 0, lo_positive = std::numeric_limits<double>::infinity();
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    hi = std::max(hi, v);
    if (v > 0) lo_positive = std::min(lo_positive, v);
  }
  YAxis y;
  if (log_ratio > 0 && std::isfinite(lo_positive) && hi / lo_positive > log_ratio) {
    y.log = true;
    // Whole decades with room: a value on a decade stays off the box's edge.
    y.lo = std::floor(std::log10(lo_positive * 0.999));
    y.hi = std::max(std::ceil(std::log10(hi * 1.001)), y.lo + 1);
    return y;
  }
  if (hi <= 0) hi = 1;
  y.tick = nice_step(hi, 7, min_step);
  y.hi = std::ceil(hi * 1.06 / y.tick) * y.tick;
  return y;
}

void draw_grid(const XAxis& x, const YAxis& y) {
  plwind(x.lo, x.hi, y.lo, y.hi);
  plcol0(kGrid);
  plwidth(1);
  plbox("g", x.tick, 1, y.log ? "gl" : "g", y.tick, 1);
}

// Y numbers short enough for the margin: 950, 12.5k, 3M, 2.1B; a log axis passes the exponent.
void short_number(PLINT, PLFLT value, char* label, PLINT length, PLPointer log_axis) {
  const double v = *static_cast<const bool*>(log_axis) ? std::pow(10.0, value) : value;
  const double a = std::abs(v);
  if (a >= 1e9) {
    std::snprintf(label, static_cast<std::size_t>(length), "%.4gB", v / 1e9);
  } else if (a >= 1e6) {
    std::snprintf(label, static_cast<std::size_t>(length), "%.4gM", v / 1e6);
  } else if (a >= 1e4) {
    std::snprintf(label, static_cast<std::size_t>(length), "%.4gk", v / 1e3);
  } else {
    std::snprintf(label, static_cast<std::size_t>(length), "%.4g", a < 1e-9 ? 0.0 : v);
  }
}

// The box with its ticks and numbers, drawn last so the data does not cover its edges.
void draw_box(const XAxis& x, const YAxis& y, bool x_numbers) {
  plcol0(kInk);
  plwidth(1.5);
  plslabelfunc(short_number, const_cast<bool*>(&y.log));
  // Minor ticks between levels only when the major ones are further apart.
  const PLINT x_minor = x.tick >= 5 ? static_cast<PLINT>(std::min(x.tick, 10.0)) : 1;
  plbox(x_numbers ? "bcnst" : "bcst", x.tick, x_minor, y.log ? "bcnstvlo" : "bcnstvo", y.tick, y.log ? 0 : 1);
  plslabelfunc(nullptr, nullptr);
}

// The y axis' title just clear of its widest number.
void axis_labels(const YAxis& y, const char* x_label, const char* y_label) {
  std::size_t widest = 1;
  char label[32];
  const double step = y.log ? 1 : y.tick;
  for (double v = y.lo; v <= y.hi + step / 2; v += step) {
    bool log = y.log;
    short_number(PL_Y_AXIS, v, label, sizeof label, &log);
    widest = std::max(widest, std::string_view(label).size());
  }
  plcol0(kInk);
  if (x_label) plmtex("b", 3.4, 0.5, 0.5, x_label);
  plmtex("l", 1.8 + 0.9 * static_cast<double>(widest), 0.5, 0.5, y_label);
}

struct LegendEntry {
  const char* text;
  Colour colour;
  bool box = false;      ///< a filled box (bars); otherwise a line
  double width = 2.5;    ///< line width
};

// One row above the current viewport, outside the data.
void draw_legend(const std::vector<LegendEntry>& entries, double above) {
  const auto n = static_cast<PLINT>(entries.size());
  std::vector<PLINT> opts, colours, patterns, styles;
  std::vector<PLFLT> box_scales, box_widths, widths;
  std::vector<const char*> texts;
  for (const LegendEntry& e : entries) {
    opts.push_back(e.box ? PL_LEGEND_COLOR_BOX : PL_LEGEND_LINE);
    colours.push_back(e.colour);
    patterns.push_back(0);
    styles.push_back(1);
    box_scales.push_back(0.9);
    box_widths.push_back(1.0);
    widths.push_back(e.width);
    texts.push_back(e.text);
  }
  std::vector<PLINT> text_colours(entries.size(), kInk);
  PLFLT w = 0, h = 0;
  plwidth(1);
  pllegend(&w, &h, PL_LEGEND_BACKGROUND, PL_POSITION_TOP | PL_POSITION_OUTSIDE | PL_POSITION_VIEWPORT, 0.0, above,
           0.05, kPaper, kInk, 1, 1, n, n, opts.data(), 1.0, 0.62, 2.0, 0.0, text_colours.data(), texts.data(),
           colours.data(), patterns.data(), box_scales.data(), box_widths.data(), colours.data(), styles.data(),
           widths.data(), nullptr, nullptr, nullptr, nullptr);
}

// A value with a place on the axis; the others leave a gap in their line.
bool plottable(double v, const YAxis& axis) { return std::isfinite(v) && (!axis.log || v > 0); }

void draw_line(const XAxis& xa, const std::vector<double>& x, const std::vector<double>& y, const YAxis& axis,
               Colour colour, double width) {
  plcol0(colour);
  plwidth(width);
  plssym(0, std::clamp(slot_pixels(xa) / 40, 0.7, 1.6));
  std::vector<PLFLT> rx, ry;
  auto flush = [&] {
    plline(static_cast<PLINT>(rx.size()), rx.data(), ry.data());
    // Few levels, or a level alone between gaps: a point for each, so it shows at all.
    if (x.size() <= 40 || rx.size() == 1) plpoin(static_cast<PLINT>(rx.size()), rx.data(), ry.data(), 17);
    rx.clear();
    ry.clear();
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (plottable(y[i], axis)) {
      rx.push_back(x[i]);
      ry.push_back(axis.at(y[i]));
    } else if (!rx.empty()) {
      flush();
    }
  }
  if (!rx.empty()) flush();
  plssym(0, 1.0);
}

// Filled between `lo` and `hi`, in runs of levels where both have a place on the axis.
void draw_band(const std::vector<double>& x, const std::vector<double>& lo, const std::vector<double>& hi,
               const YAxis& axis, Colour fill) {
  plcol0(fill);
  plpsty(0);
  std::size_t i = 0;
  while (i < x.size()) {
    while (i < x.size() && !(plottable(lo[i], axis) && plottable(hi[i], axis))) ++i;
    std::size_t end = i;
    while (end < x.size() && plottable(lo[end], axis) && plottable(hi[end], axis)) ++end;
    if (end - i >= 2) {
      std::vector<PLFLT> px, py;
      for (std::size_t k = i; k < end; ++k) px.push_back(x[k]), py.push_back(axis.at(lo[k]));
      for (std::size_t k = end; k-- > i;) px.push_back(x[k]), py.push_back(axis.at(hi[k]));
      plfill(static_cast<PLINT>(px.size()), px.data(), py.data());
    }
    i = end;
  }
}

// The picture's title, and a line of figures under it, above the legend.
void draw_heading(const std::string& title, const std::string& what, const std::string& figures) {
  plvpor(0.0, 1.0, 0.89, 1.0);
  plwind(0, 1, 0, 1);
  plcol0(kInk);
  const std::string head = title.empty() ? what : title + ": " + what;
  text_size(1.45);
  plptex(0.5, 0.62, 1, 0, 0.5, head.c_str());
  text_size(1.0);
  plcol0(kMuted);
  plptex(0.5, 0.22, 1, 0, 0.5, figures.c_str());
}

std::string range_text(double lo, double hi, int decimals) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*f..%.*f", decimals, lo, decimals, hi);
  return buf;
}

std::string levels_text(const std::vector<LevelRecord>& rows) {
  auto [first, last] = std::minmax_element(rows.begin(), rows.end(),
                                           [](const LevelRecord& a, const LevelRecord& b) { return a.level < b.level; });
  return first->level == last->level ? "level " + std::to_string(first->level)
                                     : "levels " + std::to_string(first->level) + "-" + std::to_string(last->level);
}

void draw_difficulty(const std::vector<LevelRecord>& rows, const std::string& title) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> x, lo, hi, dps, sec_lo, sec_hi;
  double dps_min = std::numeric_limits<double>::infinity(), dps_max = -dps_min;
  for (const LevelRecord& r : rows) {
    x.push_back(r.level);
    lo.push_back(r.block_min);
    hi.push_back(r.block_max);
    dps.push_back(r.gun_dps);
    const bool firing = std::isfinite(r.gun_dps) && r.gun_dps > 0;
    sec_lo.push_back(firing ? r.block_min / r.gun_dps : kNone);
    sec_hi.push_back(firing ? r.block_max / r.gun_dps : kNone);
    if (std::isfinite(r.gun_dps)) dps_min = std::min(dps_min, r.gun_dps), dps_max = std::max(dps_max, r.gun_dps);
  }
  std::vector<double> all = lo;
  all.insert(all.end(), hi.begin(), hi.end());
  all.insert(all.end(), dps.begin(), dps.end());
  const XAxis xa = level_axis(rows);
  const double health_min = *std::min_element(lo.begin(), lo.end());
  const double health_max = std::max(*std::max_element(hi.begin(), hi.end()), *std::max_element(lo.begin(), lo.end()));
  draw_heading(plot_text(title), "Difficulty against firepower",
               levels_text(rows) + ";  block health " + range_text(health_min, health_max, 0) +
                   ";  gun damage per second " + (dps_min <= dps_max ? range_text(dps_min, dps_max, 1) : "unknown"));

  // Block health and the gun's damage per second, on one axis.
  const YAxis ya = fit_y(all, 30, 1);
  plvpor(kLeft, kRight, 0.46, 0.82);
  text_size(1.0);
  draw_grid(xa, ya);
  draw_band(x, lo, hi, ya, kBandFill);
  draw_line(xa, x, lo, ya, kRed, 1.5);
  draw_line(xa, x, hi, ya, kRed, 2.5);
  draw_line(xa, x, dps, ya, kBlue, 3.0);
  draw_box(xa, ya, false);
  axis_labels(ya, nullptr, ya.log ? "health, damage/s (log)" : "health, damage/s");
  draw_legend({{"block health, max", kRed, false, 2.5},
               {"block health, min", kRed, false, 1.5},
               {"gun damage per second", kBlue, false, 3.0}},
              0.02);

  // What one gun takes to break a block: seconds of fire.
  std::vector<double> secs = sec_lo;
  secs.insert(secs.end(), sec_hi.begin(), sec_hi.end());
  const YAxis ys = fit_y(secs, 30, 0);
  plvpor(kLeft, kRight, 0.10, 0.36);
  draw_grid(xa, ys);
  draw_band(x, sec_lo, sec_hi, ys, kBandFill);
  draw_line(xa, x, sec_lo, ys, kOrange, 1.5);
  draw_line(xa, x, sec_hi, ys, kOrange, 2.5);
  draw_box(xa, ys, true);
  axis_labels(ys, "level", ys.log ? "seconds (log)" : "seconds");
  draw_legend({{"seconds of gun fire to break the strongest block", kOrange, false, 2.5},
               {"the weakest", kOrange, false, 1.5}},
              0.03);
}

void draw_coins(const std::vector<LevelRecord>& rows, const std::string& title) {
  std::vector<double> x, earned, spent, after, all;
  long long total_earned = 0, total_spent = 0;
  for (const LevelRecord& r : rows) {
    x.push_back(r.level);
    earned.push_back(r.coins_earned);
    spent.push_back(r.coins_spent);
    after.push_back(r.coins_after);
    total_earned += r.coins_earned;
    total_spent += r.coins_spent;
  }
  all = earned;
  all.insert(all.end(), spent.begin(), spent.end());
  all.insert(all.end(), after.begin(), after.end());
  draw_heading(plot_text(title), "Coins per level",
               levels_text(rows) + ";  earned " + std::to_string(total_earned) + ",  spent on upgrades " +
                   std::to_string(total_spent) + ",  stored at the end " + std::to_string(rows.back().coins_after));
  const XAxis xa = level_axis(rows);
  const YAxis ya = fit_y(all, 0, 1);
  plvpor(kLeft, kRight, 0.10, 0.82);
  draw_grid(xa, ya);
  draw_line(xa, x, after, ya, kBlue, 3.0);
  draw_line(xa, x, earned, ya, kGreen, 2.5);
  draw_line(xa, x, spent, ya, kOrange, 2.5);
  draw_box(xa, ya, true);
  axis_labels(ya, "level", "coins");
  draw_legend({{"stored after the level", kBlue, false, 3.0},
               {"earned in the level", kGreen, false, 2.5},
               {"spent on upgrades", kOrange, false, 2.5}},
              0.02);
}

void draw_tries(const std::vector<LevelRecord>& rows, const std::string& title) {
  std::vector<double> tries;
  long long total = 0;
  int lost = 0;
  for (const LevelRecord& r : rows) {
    tries.push_back(std::max(r.tries, 0));
    total += std::max(r.tries, 0);
    lost += r.won ? 0 : 1;
  }
  const int won = static_cast<int>(rows.size()) - lost;
  draw_heading(plot_text(title), "Tries per level",
               levels_text(rows) + ";  " + std::to_string(won) + " won, " + std::to_string(lost) + " lost;  " +
                   std::to_string(total) + (total == 1 ? " run" : " runs") + " in all");
  const XAxis xa = level_axis(rows);
  YAxis ya = fit_y(tries, 0, 1);
  ya.hi = std::max(ya.hi, 2.0);
  plvpor(kLeft, kRight, 0.10, 0.82);
  draw_grid(xa, ya);
  const double half = 0.36;
  // The lost mark no wider than a level's slot, so neighbours' marks stay apart.
  const double mark = std::clamp(slot_pixels(xa) / 16, 0.5, 1.3);
  for (const LevelRecord& r : rows) {
    const double t = std::max(r.tries, 0);
    PLFLT bx[] = {r.level - half, r.level - half, r.level + half, r.level + half};
    PLFLT by[] = {0, t, t, 0};
    if (t > 0) {
      plcol0(r.won ? kWonFill : kLostFill);
      plpsty(0);
      plfill(4, bx, by);
      plcol0(r.won ? kBlue : kRed);
      plwidth(1.2);
      plline(4, bx, by);
    }
    if (!r.won) {
      // A mark over the bar, seen even where a level has no run recorded.
      PLFLT mx = r.level, my = t + (ya.hi - ya.lo) * 0.035;
      plcol0(kRed);
      plwidth(2.5);
      plssym(0, mark);
      plpoin(1, &mx, &my, 5);
      plssym(0, 1.0);
    }
  }
  draw_box(xa, ya, true);
  axis_labels(ya, "level", "tries (runs played)");
  draw_legend({{"won", kWonFill, true}, {"lost (marked x)", kLostFill, true}}, 0.02);
}

// A PLplot stream drawing one kPlotWidth x kPlotHeight PNG into an open file; ending it writes
// the picture and closes the file. PLplot reports its errors into the stream's buffer here,
// not on stderr.
class PlotStream {
 public:
  PlotStream(std::FILE* file) {
    plgstrm(&previous_);
    plmkstrm(&stream_);
    if (stream_ < 0) {
      std::fclose(file);
      code_ = 1;
      std::snprintf(message_, sizeof message_, "PLplot has no free stream");
      return;
    }
    plsError(&code_, message_);
    plsdev("pngcairo");
    plsfile(file);
    plspage(0, 0, kPlotWidth, kPlotHeight, 0, 0);
    plscolbg(255, 255, 255);
    set_palette();
    plinit();
    if (code_ == 0) pladv(0);
  }
  PlotStream(const PlotStream&) = delete;
  PlotStream& operator=(const PlotStream&) = delete;
  ~PlotStream() {
    if (stream_ >= 0) {
      plsstrm(stream_);
      plend1();
    }
    plsstrm(previous_);
  }
  bool failed() const { return code_ != 0; }
  std::string message() const {
    std::string m = message_;
    m.erase(std::remove(m.begin(), m.end(), '\n'), m.end());
    return m.empty() ? "PLplot failed" : m;
  }

 private:
  PLINT previous_ = 0;
  PLINT stream_ = -1;
  PLINT code_ = 0;
  char message_[4096] = {};
};

// The whole PNG is there: its signature, and the IEND chunk as the last 12 bytes.
bool complete_png(const std::string& bytes) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  static constexpr std::string_view kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  return bytes.size() > kSignature.size() + kEnd.size() && std::string_view(bytes).substr(0, 8) == kSignature &&
         std::string_view(bytes).substr(bytes.size() - kEnd.size()) == kEnd;
}

// Draws into `part` (PLplot writes to a file of its own), then takes the picture (the PNG's
// bytes) and removes the part; errors name `target`, the file the caller sees.
eng::Result<std::string> draw_one(const fs::path& part, const fs::path& target, const std::function<void()>& draw) {
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (!file)
    return eng::Error{"cannot write " + target.string() + ": " + std::error_code(errno, std::generic_category()).message()};
  std::string error, png;
  {
    PlotStream stream(file);
    if (!stream.failed()) draw();
    if (stream.failed()) error = stream.message();
  }
  if (error.empty()) {
    std::ifstream in(part, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!complete_png(png)) error = "cannot write " + target.string() + ": the picture came out incomplete";
  }
  std::error_code ignored;
  fs::remove(part, ignored);
  if (!error.empty()) return eng::Error{std::move(error)};
  return png;
}

bool pngcairo_installed() {
  // PLplot lists the drivers it can load; asking for a missing one would prompt on stdin.
  std::array<const char*, 128> menu{}, names{};
  int n = static_cast<int>(names.size());
  const char** menu_list = menu.data();
  const char** name_list = names.data();
  plgDevs(&menu_list, &name_list, &n);
  for (int i = 0; i < n && i < static_cast<int>(names.size()); ++i) {
    if (names[i] && std::string_view(names[i]) == "pngcairo") return true;
  }
  return false;
}

std::mutex& plplot_lock() {
  static std::mutex m;
  return m;
}

}  // namespace

bool campaign_plots_available() {
  std::lock_guard lock(plplot_lock());
  static const bool installed = pngcairo_installed();
  return installed;
}

PlotResult write_campaign_plots(const std::vector<LevelRecord>& rows, const fs::path& dir, const std::string& title) {
  PlotResult result;
  if (!campaign_plots_available()) {
    result.error = "PLplot's PNG driver (pngcairo) is not installed: no pictures written (plplot-driver-cairo)";
    return result;
  }
  if (rows.empty()) {
    result.error = "no levels to draw: no pictures written";
    return result;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    result.error = "cannot make the folder " + dir.string() + (ec ? ": " + ec.message() : ": not a folder");
    return result;
  }

  // Lines run from level to level.
  std::vector<LevelRecord> sorted = rows;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const LevelRecord& a, const LevelRecord& b) { return a.level < b.level; });
  const std::array<std::function<void()>, 3> drawings = {
      [&] { draw_difficulty(sorted, title); },
      [&] { draw_coins(sorted, title); },
      [&] { draw_tries(sorted, title); },
  };
  for (const char* name : kNames)
    if (auto writable = eng::writable_target(dir / name); !writable) {
      result.error = writable.error();
      return result;
    }
  std::array<std::string, kNames.size()> pngs;
  {
    std::lock_guard lock(plplot_lock());
    for (std::size_t i = 0; i < kNames.size() && result.error.empty(); ++i) {
      auto drawn = draw_one(dir / (std::string(".") + kNames[i] + ".part"), dir / kNames[i], drawings[i]);
      if (drawn) pngs[i] = std::move(*drawn);
      else result.error = drawn.error();
    }
  }
  for (std::size_t i = 0; i < kNames.size() && result.error.empty(); ++i) {
    const fs::path target = dir / kNames[i];
    if (auto written = eng::write_file(target, pngs[i]); written) result.written.push_back(target);
    else result.error = written.error();
  }
  return result;
}

#else  // a build without PLplot

bool campaign_plots_available() { return false; }

PlotResult write_campaign_plots(const std::vector<LevelRecord>&, const fs::path&, const std::string&) {
  return {{}, "this build has no PLplot: no pictures written (install libplplot-dev and plplot-driver-cairo, "
              "then configure again)"};
}

#endif

}  // namespace crewgun::autoplay
