// Campaign: the autoplayer plays the levels in order from a fresh store, through the whole loop
// of the game (the loader, the main screen and its upgrades, the run, the win or the loss, the
// spin, next or retry), and keeps a LevelRecord per level. A level the autoplayer has not won in
// `max_tries` runs is reported lost and ends the campaign; so does a level on which nothing
// moves for `stuck_seconds` of game time (no screen the autoplayer knows).
// Levels before `from` are played too (a store must be earned) but not recorded.
// step() runs one frame, so a caller can measure around frames (the soak); run() runs it all.
// In a window the host runs the frames: the campaign plays on the host's runtime through
// before_frame() and after_frame() (see crewgun-level campaign --window).
#pragma once

#include "engine/core/random.h"
#include "tools/autoplay/autoplayer.h"
#include "tools/autoplay/level_record.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Runtime;
}

namespace crewgun::autoplay {

/// A fresh store's folder below the system's temporary one, removed with what it holds.
class ScratchStore {
 public:
  ScratchStore();
  ~ScratchStore();
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;
  /// The store file in it; empty when the folder could not be made.
  std::filesystem::path prefs() const { return dir_.empty() ? dir_ : dir_ / "prefs.db"; }

 private:
  std::filesystem::path dir_;
};

struct CampaignOptions {
  int from = 1, to = 100;
  AutoplayOptions player;
  int max_tries = 20;
  double stuck_seconds = 300;
  std::uint32_t seed = eng::Random::default_seed;  ///< the game's random seed
  double dt = 1.0 / 60.0;
  std::filesystem::path content_dir;   ///< empty: the build's content
  std::filesystem::path content_pack;  ///< a packed content file instead of the folder
  std::filesystem::path prefs;         ///< empty: a fresh store in a temporary folder, removed at the end
  std::string channel;                 ///< empty: the build's settings record decides
  /// Called with each level's record as it completes (won, or given up).
  std::function<void(const LevelRecord&)> on_level;
};

class Campaign : public AutoplayObserver {
 public:
  /// On a runtime of its own, headless, from a fresh store (or `prefs`).
  explicit Campaign(const CampaignOptions& options);
  /// On a started runtime that a host owns and steps (a window's): the store, content and seed
  /// are the host's; the options' range, player and tries hold. The runtime keeps the campaign's
  /// log sink, so the campaign must outlive the runtime's frames.
  Campaign(const CampaignOptions& options, eng::Runtime& host);
  ~Campaign() override;

  /// Before a frame of `dt` seconds: the autoplayer acts; false once the campaign is over.
  [[nodiscard]] bool before_frame(double dt);
  /// After that frame: what it changed is noted.
  void after_frame(double dt);

  /// false (with error()) when the game could not start.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  /// One frame; false once the campaign is over (done, given up or stuck).
  [[nodiscard]] bool step();
  /// Runs to its end; whether every level from `from` to `to` was won.
  [[nodiscard]] bool run();

  bool over() const { return over_; }
  /// Every level of the range was won.
  bool finished() const { return finished_; }
  /// A run has been on for over a second and is still on: the frames that must not allocate.
  [[nodiscard]] bool steady() const;
  const std::vector<LevelRecord>& levels() const { return levels_; }
  /// The shipped levels, after which the cycle starts again.
  int authored_levels() const { return authored_; }
  /// Levels won so far (the warm-up below `from` included).
  int wins() const { return wins_; }
  std::uint64_t frames() const { return frames_; }
  /// The screen the autoplayer is on.
  Autoplayer::Screen screen() const { return player_ ? player_->screen() : Autoplayer::Screen::loading; }
  eng::Runtime& runtime() { return *rt_; }
  /// Why the campaign stopped early (empty when it did not).
  const std::string& stop_reason() const { return stop_reason_; }

 private:
  // What the autoplayer reports, kept in the record of the level being played.
  void main_screen() override;
  void bought(Offer, bool by_video) override;
  void run_started() override;
  void run_ended(bool won) override;
  void spin_settled() override;
  void left_panel(bool next) override;
  int coins() const;
  void complete(bool won);
  void stop(const std::string& why);
  /// Checks the options' range, then watches the log and makes the autoplayer.
  void play_on(eng::Runtime& rt);

  CampaignOptions options_;
  std::unique_ptr<ScratchStore> scratch_;
  std::unique_ptr<eng::Runtime> own_;
  eng::Runtime* rt_ = nullptr;
  std::unique_ptr<Autoplayer> player_;
  std::string error_, stop_reason_;
  std::vector<LevelRecord> levels_;
  LevelRecord current_;
  bool in_level_ = false, over_ = false, finished_ = false;
  int wins_ = 0, authored_ = 0;
  int coins_on_screen_ = 0, coins_at_spin_ = 0;
  int touches_ = 0;
  double now_ = 0, level_started_ = 0, run_started_ = 0, last_change_ = 0;
  std::uint64_t frames_ = 0;
  Autoplayer::Screen last_screen_ = Autoplayer::Screen::loading;
};

}  // namespace crewgun::autoplay
