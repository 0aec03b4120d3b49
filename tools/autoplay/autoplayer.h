// Autoplayer: a player the program provides. It plays the real game through the same input a
// player has: taps on the buttons where they are drawn (the screen locator's centres) and a
// finger held down and dragged to steer. Call before_frame() before every frame of the runtime
// it plays; it reads the screen and acts:
//   main screen    spends the coins by the upgrade policy (upgrade_policy.h), a tap every
//                  `tap_gap` seconds, then taps play
//   run            holds a finger down and steers (RunSteering, with its skill)
//   win panel      declines the spin, or with `watch_ads` claims it (a good player waits for
//                  the x5 zone); then taps next on the second panel
//   lose panel     taps retry
// An observer hears what happens, for the campaign's table. During a run it allocates nothing.
#pragma once

#include "tools/autoplay/run_steering.h"
#include "tools/autoplay/skill.h"
#include "tools/autoplay/upgrade_policy.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {
class Runtime;
class World;
}  // namespace eng

namespace crewgun::autoplay {

struct AutoplayOptions {
  Skill skill = Skill::good();
  bool watch_ads = false;      ///< claims spins and takes free offers by video
  std::uint32_t seed = 1;      ///< of its drift
  double tap_gap = 0.3;        ///< seconds between its taps on a screen
  double replan = 0.1;         ///< seconds between plans during a run
};

class AutoplayObserver {
 public:
  virtual ~AutoplayObserver() = default;
  /// The main screen of a level is up, before any purchase.
  virtual void main_screen() {}
  virtual void bought(Offer, bool /*by_video*/) {}
  virtual void run_started() {}
  /// The run ended; `won` as the game screen shows it.
  virtual void run_ended(bool /*won*/) {}
  /// The second win panel is up: the spin has paid.
  virtual void spin_settled() {}
  /// Next (after a win) or retry (after a loss) was tapped.
  virtual void left_panel(bool /*next*/) {}
};

class Autoplayer {
 public:
  enum class Screen { loading, main, run, run_over, win_spin, win_next, lose, other };

  Autoplayer(eng::Runtime& rt, const AutoplayOptions& options, AutoplayObserver* observer = nullptr);

  /// Looks at the screen and acts for the frame of `dt` seconds about to run.
  void before_frame(double dt);

  Screen screen() const { return screen_; }
  const AutoplayOptions& options() const { return options_; }

 private:
  Screen look() const;
  [[nodiscard]] bool shown(std::string_view path) const;
  /// Presses on the object now and releases next frame; false if it is not there to tap.
  [[nodiscard]] bool tap(std::string_view path);
  void on_main();
  void on_run(double dt);
  void on_win_spin();
  void enter(Screen s);

  eng::Runtime& rt_;
  AutoplayOptions options_;
  AutoplayObserver* observer_;
  RunSteering steering_;
  Screen screen_ = Screen::loading;
  double now_ = 0, since_ = 0, last_tap_ = -1e9;
  bool release_next_ = false;
  bool videos_taken_[upgrades::count] = {};
};

/// "loading", "main", "run", "run over", "win spin", "win next", "lose", "other".
const char* screen_name(Autoplayer::Screen s);

}  // namespace crewgun::autoplay
