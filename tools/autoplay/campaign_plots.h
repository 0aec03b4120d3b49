// Campaign pictures: the per-level table of a campaign drawn as three PNG charts for the level
// designer, with PLplot where the build has it.
//   difficulty.png  the numbered blocks' health range against the gun's damage per second, and
//                   below it the seconds of fire a block takes (log scale when the range is wide)
//   coins.png       coins earned, spent on upgrades, and stored after each level
//   tries.png       runs per level as bars, lost levels marked
// All three are drawn before any is written (each whole or not at all, by eng::write_file), so a
// failed drawing leaves the older pictures. Failures come back in PlotResult::error; nothing is thrown and PLplot is never left to
// end the process. PLplot is not thread-safe, so calls are serialised.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/autoplay/level_record.h"

namespace crewgun::autoplay {

struct PlotResult {
  std::vector<std::filesystem::path> written;  ///< the pictures written, in the order above
  std::string error;                           ///< empty on success; then `written` holds all three
};

/// Picture size in pixels.
inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 800;

/// What the PNG driver's font libraries (fontconfig, pango) keep until the process ends, as
/// LeakSanitizer suppressions: a program drawing the pictures under AddressSanitizer returns
/// these from its __lsan_default_suppressions (with any of its own).
inline constexpr char kPlotLeakSuppressions[] = "leak:libfontconfig.so\nleak:libpango\n";

/// True when this build draws with PLplot and its PNG driver (pngcairo) is installed.
[[nodiscard]] bool campaign_plots_available();

/// Writes difficulty.png, coins.png and tries.png into `dir` (made when missing), replacing
/// older ones. `title` heads each picture (plain ASCII is drawn; anything else shows as '?').
/// An empty table, a folder that cannot be made or written, or a build without PLplot gives an
/// error and writes nothing.
PlotResult write_campaign_plots(const std::vector<LevelRecord>& rows, const std::filesystem::path& dir,
                                const std::string& title);

}  // namespace crewgun::autoplay
