/*
 * Runs the autoplayer through the levels and turns its reports into one LevelRecord per level.
 * Each frame goes before_frame, the runtime's step, after_frame; the observer calls arrive inside
 * the first, while now_ moves only in the last. current_ gathers figures over all tries of a
 * level, from its first main screen until complete() closes it on a win or on the last allowed
 * loss. The campaign ends through complete() at the last level, or through stop(), which leaves
 * finished_ false.
 */
#include "tools/autoplay/campaign.h"

#include "engine/audio/audio.h"
#include "engine/haptics/haptics.h"
#include "engine/host/runtime.h"
#include "game/create_level.h"
#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "game/player_controller.h"

#include <stdlib.h>

#include <system_error>

namespace crewgun::autoplay {

namespace fs = std::filesystem;

// mkdtemp writes the unique name into the string it is given, hence the mutable copy. If it fails
// dir_ stays empty, which the Campaign constructor turns into an error.
ScratchStore::ScratchStore() {
  std::string tmpl = (fs::temp_directory_path() / "crewgun-campaign-XXXXXX").string();
  if (mkdtemp(tmpl.data())) dir_ = tmpl;
}

ScratchStore::~ScratchStore() {
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

Campaign::Campaign(const CampaignOptions& options) : options_(options) {
  fs::path prefs = options_.prefs;
  if (prefs.empty()) {
    scratch_ = std::make_unique<ScratchStore>();
    prefs = scratch_->prefs();
    if (prefs.empty()) {
      error_ = "cannot make a temporary folder for the store";
      return;
    }
  }
  eng::RuntimeOptions o;
  o.content_dir = options_.content_dir.empty() ? eng::default_content_dir() : options_.content_dir;
  o.content_pack = options_.content_pack;
  o.prefs_file = prefs;
  o.console_log = false;
  o.seed = options_.seed;
  o.launch.channel = options_.channel;
  // No recording of sounds and pulses: over hundreds of levels the records would only grow.
  o.audio_backend = [](const eng::Time&) { return std::make_unique<eng::NullAudioBackend>(); };
  o.haptics_backend = [](const eng::Time&) { return std::make_unique<eng::NullHapticsBackend>(); };
  own_ = std::make_unique<eng::Runtime>(o, game_hooks());
  rt_ = own_.get();
  if (!own_->ok() || !own_->start()) {
    error_ = "the game could not start from " + (o.content_pack.empty() ? o.content_dir : o.content_pack).string();
    return;
  }
  play_on(*own_);
}

Campaign::Campaign(const CampaignOptions& options, eng::Runtime& host) : options_(options) {
  host.log().set_console(false);  // the campaign's own lines are the output
  play_on(host);
}

void Campaign::play_on(eng::Runtime& rt) {
  if (options_.from < 1 || options_.to < options_.from) {
    error_ = "the levels run from --from to --to, 1 <= from <= to";
    return;
  }
  rt_ = &rt;
  authored_ = CreateLevel::authored_levels(rt.content());
  rt.log().add_sink([this](eng::LogLevel, std::string_view text) {
    // A touch past the finish line is how a won run ends, not a hazard met.
    const PlayerController* p = PlayerController::instance;
    // The comparison is exact, so this spelling has to stay the same as the text the game logs.
    if (text == "obstcale" && p && !p->is_finish) ++touches_;
  });
  player_ = std::make_unique<Autoplayer>(rt, options_.player, this);
}

Campaign::~Campaign() {
  // The player holds a reference to the runtime, so it goes first. The owned runtime goes next,
  // before the members are destroyed and scratch_ removes the folder its store is in.
  player_.reset();
  own_.reset();
}

int Campaign::coins() const { return GameManager::instance ? GameManager::instance->getcoin() : 0; }

bool Campaign::steady() const {
  return player_ && player_->screen() == Autoplayer::Screen::run && now_ - run_started_ > 1.0 &&
         PlayerController::instance && PlayerController::instance->game_run;
}

bool Campaign::step() {
  if (!before_frame(options_.dt)) return false;
  rt_->step(options_.dt);
  after_frame(options_.dt);
  return !over_;
}

bool Campaign::before_frame(double dt) {
  if (over_ || !ok()) return false;
  // The player's action may itself end the campaign. The result is still true, so that frame is
  // run, and step() reports the end after it.
  player_->before_frame(dt);
  return true;
}

void Campaign::after_frame(double dt) {
  ++frames_;
  now_ += dt;
  const Autoplayer::Screen s = player_->screen();
  if (s != last_screen_) {
    last_screen_ = s;
    last_change_ = now_;
    // Taken on the first frame of the spin panel, before its settling time allows a tap, so
    // spin_settled() can take the difference as the payout.
    if (s == Autoplayer::Screen::win_spin) coins_at_spin_ = coins();
  }
  // A run lasts under a minute and every panel is left within seconds.
  if (!over_ && now_ - last_change_ > options_.stuck_seconds)
    stop("stuck on one screen for " + std::to_string(int(options_.stuck_seconds)) + " s of game time");
}

bool Campaign::run() {
  while (step()) {
  }
  return finished_;
}

void Campaign::stop(const std::string& why) {
  over_ = true;
  stop_reason_ = why;
}

void Campaign::main_screen() {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  // The game counts levels from 0, the records from 1.
  const int number = gm->getlevel() + 1;
  coins_on_screen_ = coins();
  if (in_level_ && current_.level == number) return;  // back after a retry
  in_level_ = true;
  current_ = LevelRecord{};
  current_.level = number;
  current_.coins_before = coins_on_screen_;
  level_started_ = now_;
}

void Campaign::bought(Offer, bool by_video) {
  if (by_video) ++current_.videos;
}

void Campaign::run_started() {
  GameManager* gm = GameManager::instance;
  const PlayerController* p = PlayerController::instance;
  if (!gm || !p) return;
  ++current_.tries;
  current_.layout = CreateLevel::level_number(gm->getlevel(), authored_);
  // Only the drop since the main screen counts as spent, so coins won in a lost run do not hide
  // purchases. From 100, spending 60 leaves 40; a lost run brings 55, and spending 50 makes the
  // total 110.
  current_.coins_spent += coins_on_screen_ - coins();
  coins_on_screen_ = coins();
  current_.damage_level = gm->get_actual_damage_level();
  current_.range_level = gm->get_actual_range_level();
  current_.stickman_level = gm->get_actual_stickman_level();
  current_.damage = gm->get_damage();
  current_.range = gm->get_range();
  current_.crew_stored = gm->get_count_stickman();
  const int base = gm->get_breakable_obstacle();
  current_.block_min = base;
  current_.block_max = 2 * base - 1;
  const Runner gun = runner_of(*p, options_.dt);
  current_.gun_dps = double(gun.hit) * double(gun.shots_per_second);
  run_started_ = now_;
}

void Campaign::run_ended(bool won) {
  current_.run_seconds = now_ - run_started_;
  // touches_ is cleared only in complete(), so this covers every try: two touches in a lost run
  // and one in the winning run give 3. run_seconds keeps the last try alone.
  current_.hazards_touched = touches_;
  current_.crew_at_finish = won && PlayerController::instance ? PlayerController::instance->count_stickman : 0;
  if (won) return;  // the record completes when next is tapped
  if (current_.tries >= options_.max_tries) complete(false);
}

void Campaign::spin_settled() { current_.spin_payout = coins() - coins_at_spin_; }

void Campaign::left_panel(bool next) {
  if (next) complete(true);
}

void Campaign::complete(bool won) {
  current_.won = won;
  current_.seconds = now_ - level_started_;
  current_.coins_after = coins();
  // Adding back what was spent gives the gross income: 100 before, 110 spent and 125 after make
  // 135 earned.
  current_.coins_earned = current_.coins_after - current_.coins_before + current_.coins_spent;
  touches_ = 0;
  in_level_ = false;
  if (won) ++wins_;
  // With from 3 and to 5, levels 1 and 2 raise wins_ but leave no record, and winning 5 finishes.
  // A warm-up level that runs out of tries still stops the campaign.
  if (current_.level >= options_.from) {
    levels_.push_back(current_);
    if (options_.on_level) options_.on_level(current_);
  }
  if (!won) {
    stop("level " + std::to_string(current_.level) + " not won in " + std::to_string(current_.tries) + " tries");
  } else if (current_.level >= options_.to) {
    finished_ = true;
    over_ = true;
  }
}

}  // namespace crewgun::autoplay
