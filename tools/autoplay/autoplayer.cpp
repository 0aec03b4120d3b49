/*
 * Plays the game one decision per frame. Each call of before_frame lets go of the last tap, works
 * out the screen from the game's state, handles a change of screen, and then acts once that screen
 * has been up long enough. Taps share one pending release and one time of last tap, so they stay
 * spaced out whichever screen they are made on. A tap that cannot be made is tried again on a
 * later frame, and the observer hears of a purchase or of leaving a panel only after the tap went
 * through.
 */
#include "tools/autoplay/autoplayer.h"

#include "engine/host/runtime.h"
#include "engine/input/screen_locator.h"
#include "game/create_level.h"
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "ui/spin_prize.h"
#include "ui/ui_manager.h"

#include <algorithm>
#include <array>
#include <string>

namespace crewgun::autoplay {

namespace {

constexpr std::string_view main_screen_path = "Canvas/ingame";
constexpr std::string_view play_path = "Canvas/ingame/play";
constexpr std::string_view win_panel_path = "Canvas/winpanel";
constexpr std::string_view second_win_panel_path = "Canvas/winpanel/frame/panel_2";
constexpr std::string_view claim_path = "Canvas/winpanel/frame/panel_1/claim";
constexpr std::string_view decline_path = "Canvas/winpanel/frame/panel_1/no_thanks";
constexpr std::string_view next_path = "Canvas/winpanel/frame/panel_2/next";
constexpr std::string_view lose_panel_path = "Canvas/lose_panel";
constexpr std::string_view retry_path = "Canvas/lose_panel/frame/retry";

/// The card of an offer on the main screen: "offer_" + its name in the upgrade table.
std::string_view offer_path(Offer o) {
  // Built on the first call and kept for the rest of the program, so the returned views stay valid
  // and later calls build no strings.
  static const auto paths = [] {
    std::array<std::string, upgrades::count> p;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::string("Canvas/ingame/offers/offer_") + upgrades::table[i].name;
    return p;
  }();
  // The offer's numeric value is the index, so the enumerators must follow the order of
  // upgrades::table.
  return paths[std::size_t(o)];
}

// Seconds a screen is left alone before the first tap on it: its buttons grow in.
constexpr double settle_main = 0.6, settle_spin = 1.7, settle_next = 1.0, settle_lose = 1.3;

}  // namespace

// The options are copied, but the runtime and the observer are only referred to and must outlive
// this object. The steering drives the same scripted input that taps press on.
Autoplayer::Autoplayer(eng::Runtime& rt, const AutoplayOptions& options, AutoplayObserver* observer)
    : rt_(rt), options_(options), observer_(observer), steering_(rt.scripted_input(), options.skill, options.seed, options.replan) {}

bool Autoplayer::shown(std::string_view path) const {
  const eng::GameObject* o = rt_.world().find_path(path);
  return o && o->active_in_hierarchy();
}

bool Autoplayer::tap(std::string_view path) {
  // With a gap of 0.3 and a last tap at 5.0, a tap at 5.2 is refused and one at 5.4 goes through.
  // last_tap_ starts far in the past, so the first tap never waits.
  if (release_next_ || now_ - last_tap_ < options_.tap_gap) return false;
  eng::GameObject* o = rt_.world().find_path(path);
  auto* locator = rt_.world().services().get<eng::ScreenLocator>();
  if (!o || !o->active_in_hierarchy() || !locator) return false;
  const std::optional<glm::vec2> at = locator->screen_centre(*o);
  if (!at) return false;
  rt_.scripted_input().press(*at);
  release_next_ = true;
  last_tap_ = now_;
  return true;
}

// The ending is looked at before game_run, so a finished run is not taken for one in play.
// run_over covers the time between the ending being set and its panel being shown.
Autoplayer::Screen Autoplayer::look() const {
  if (rt_.world().scenes().active_name() != "levels" || !UiManager::instance || !PlayerController::instance)
    return Screen::loading;
  const UiManager& ui = *UiManager::instance;
  switch (ui.ending()) {
    case UiManager::Ending::none:
      if (PlayerController::instance->game_run) return Screen::run;
      return shown(main_screen_path) ? Screen::main : Screen::other;
    case UiManager::Ending::win:
      if (!shown(win_panel_path)) return Screen::run_over;
      return shown(second_win_panel_path) ? Screen::win_next : Screen::win_spin;
    case UiManager::Ending::lose:
      return shown(lose_panel_path) ? Screen::lose : Screen::run_over;
  }
  return Screen::other;
}

void Autoplayer::enter(Screen s) {
  const Screen was = screen_;
  screen_ = s;
  since_ = 0;
  // Done before the observer check, because steering must end whether or not anyone listens.
  if (was == Screen::run) steering_.end();
  if (!observer_) return;
  // Leaving a run with any ending but a win, none included, is reported as not won.
  if (was == Screen::run && s != Screen::run && UiManager::instance)
    observer_->run_ended(UiManager::instance->ending() == UiManager::Ending::win);
  if (s == Screen::main) {
    std::fill(std::begin(videos_taken_), std::end(videos_taken_), false);
    observer_->main_screen();
  }
  if (s == Screen::run) observer_->run_started();
  if (s == Screen::win_next) observer_->spin_settled();
}

void Autoplayer::before_frame(double dt) {
  // Released before anything else, so a press spans one frame and a new tap is possible in this
  // same call.
  if (release_next_) {
    rt_.scripted_input().release();
    release_next_ = false;
  }
  const Screen s = look();
  // enter() sets since_ to zero, so the settle times below count from the frame the screen
  // changed.
  if (s != screen_) {
    enter(s);
  }
  switch (screen_) {
    case Screen::main:
      if (since_ >= settle_main) on_main();
      break;
    case Screen::run:
      on_run(dt);
      break;
    case Screen::win_spin:
      if (since_ >= settle_spin) on_win_spin();
      break;
    case Screen::win_next:
      if (since_ >= settle_next && tap(next_path) && observer_) observer_->left_panel(true);
      break;
    case Screen::lose:
      if (since_ >= settle_lose && tap(retry_path) && observer_) observer_->left_panel(false);
      break;
    default:
      break;
  }
  // The clocks move on after acting, so decisions use the time before the coming frame.
  now_ += dt;
  since_ += dt;
}

void Autoplayer::on_main() {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  const UiManager* ui = UiManager::instance;
  if (!ui) return;
  Prices prices{};
  for (std::size_t i = 0; i < upgrades::count; ++i) prices[i] = ui->offer_price(upgrades::kind_at(i));
  if (const std::optional<Offer> buy = next_purchase(prices, gm->getcoin())) {
    if (tap(offer_path(*buy)) && observer_) observer_->bought(*buy, false);
    // Returns even if the tap was refused, so play is not tapped while the policy still wants
    // something. Prices and coins are read afresh on the next frame.
    return;
  }
  if (options_.watch_ads) {
    for (std::size_t i = 0; i < upgrades::count; ++i) {
      const Offer offer = upgrades::kind_at(i);
      if (videos_taken_[i] || !ui->offer_reads_free(offer)) continue;
      if (tap(offer_path(offer))) {
        videos_taken_[i] = true;
        // Dated ahead on purpose: a tap at 10.0 is stored as 11.2, so with a gap of 0.3 the next
        // one waits until 11.5.
        last_tap_ = now_ + 1.2;  // the grant lands before the next tap
        if (observer_) observer_->bought(offer, true);
      }
      return;
    }
  }
  (void)tap(play_path);  // not there yet: tried again next frame
}

void Autoplayer::on_win_spin() {
  if (options_.watch_ads) {
    const SpinPrize* spin = rt_.world().find_by_type<SpinPrize>();
    if (spin && !spin->active) return;  // claimed: the video and the payout follow
    // A player that aims holds out for 5 until 1.7 + 6 = 7.7 seconds on this screen, then claims
    // whatever the spin shows.
    const bool wait_for_best = options_.skill.aims_spin && spin && spin->multi != 5 && since_ < settle_spin + 6;
    if (!wait_for_best) (void)tap(claim_path);  // not there yet: tried again next frame
    return;
  }
  // Declining is tried until 1.7 + 10 = 11.7 seconds on this screen, and not after.
  if (since_ < settle_spin + 10) (void)tap(decline_path);  // not there yet: tried again next frame
}

void Autoplayer::on_run(double dt) {
  // Not null here: look() gives Screen::run only when the instance exists, and it was called
  // earlier in the same frame.
  const PlayerController& p = *PlayerController::instance;
  if (!steering_.running()) {
    eng::GameObject* level = CreateLevel::instance ? CreateLevel::instance->level() : nullptr;
    // Without a level, steering stays unstarted and the next frame tries again.
    if (!level) return;
    steering_.begin(*level);
    return;  // the finger goes down this frame; it steers from the next
  }
  steering_.steer(p, dt);
}

const char* screen_name(Autoplayer::Screen s) {
  switch (s) {
    case Autoplayer::Screen::loading: return "loading";
    case Autoplayer::Screen::main: return "main";
    case Autoplayer::Screen::run: return "run";
    case Autoplayer::Screen::run_over: return "run over";
    case Autoplayer::Screen::win_spin: return "win spin";
    case Autoplayer::Screen::win_next: return "win next";
    case Autoplayer::Screen::lose: return "lose";
    case Autoplayer::Screen::other: return "other";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "?";
}

}  // namespace crewgun::autoplay
