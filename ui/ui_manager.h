// UiManager: the game screen's controller and the one place through which coins are added during
// play. Publishes itself as `instance` at creation (each game scene's own; the last created wins)
// and carries the haptic pulse the whole game calls.
//
// At creation it builds `level_creator` (the level loader's template), so the loader exists
// before any first-frame step of the scene. Before its first frame it builds `environment` (the
// scenery), starts the idle tweens (shop button, drag hint, hand), finds the player, writes the
// level label "关卡N" (stored index + 1), the coin counter and the three upgrade offers, and keeps
// the level's completion bonus in `total_coin_in_level`.
//
// Offers (one per row of the upgrade table, game/upgrades.h, which holds every price, step and
// key): with coins >= price a click buys with coins (price + its coin step, value + its value
// step, level +1; the counter then shows the bare count); with fewer coins the offer reads "免费"
// with its video icon, and a click asks the ad layer for the "video" placement whose grant gives
// the upgrade for free (price + its video step, value + its video value step, level +1).
// Refreshes only ever turn an offer free; the next scene load starts them priced again. A stored
// price below the offer's start price, which no purchase makes, is repaired when read to the
// lowest price its level allows (`Upgrade::lowest_price`, every level gained by a video) and
// logged.
//
// Ends of the run: show_win plays the confetti and "win" and starts show_win_panel, which stores
// what the win earns at once (difficulty bases +5/+2/+1, bonus +35, skins 1 and 2 after level
// indices 0 and 1, level index +1), writes "+E" and, 3 s later, requests "ins1", shows the win
// panel and hides the pre-run screen. show_lose plays "lose" and, 1.5 s later, shows the lose
// panel. A loss stores nothing.
// The win's bonus E is also kept as owed (GameManager::get_win_bonus_unpaid) until the bonus spin
// pays it through pay_win_bonus() or the next-level button is pressed; a claimed spin's prize
// takes its place from the grant (owe_win_bonus). A game closed on the win panel pays what is
// owed when the next game screen starts, and logs so.
//
// Starting by drag: as the hint says, a press on `play_area` that then drags starts the run
// (btn_play) while the finger is still down, and that finger steers on; a tap still starts it on
// release, as the button's click.
//
// Punches: the card of an upgrade taken (with coins or a video), and the coin counter whenever
// its count changes (a purchase, increase_money), give a short scale pop (ui/punch.h).
//
// Coin flights: animate_coin_game sends the next image of the `coins` pool (round robin) to the
// counter's icon. An empty pool flies nothing.
// Depends on: GameManager::instance (progress), the upgrade table (game/upgrades.h),
// SoundManager::instance (Play), the ad facade (QorGlobal), the Content service (templates), the
// Tweens service, the engine's Haptics service.
// Traps: every scene reference may be absent (small test scenes): each step skips what it lacks.
// The grant of a video arrives later, possibly after a scene load: it reaches this screen through
// a handle and does nothing once the screen is gone.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/render/particle_effect.h"
#include "game/upgrades.h"

#include <optional>
#include <string>
#include <vector>

namespace eng {
class Button;
class Registry;
}

namespace crewgun {

class CoinPos;
class GameManager;
class PlayerController;

class UiManager : public eng::Component {
 public:
  static UiManager* instance;
  static void reflect(eng::Registry& registry);

  eng::AssetRef font;                      ///< the screen's font, lent to the high-score marker
  eng::Ref<eng::Rect> shop_anim;           ///< shop button; pulses while the main screen is up
  eng::Ref<eng::Rect> drag_to_play_anim;   ///< the drag-to-play hint; pulses
  eng::Ref<eng::Rect> hand_anim;           ///< the hint's hand; swings sideways
  eng::ObjectRef money_parent;             ///< group holding the coin counter
  eng::ObjectRef level_parent;             ///< group holding the level label
  eng::ObjectRef ingame;                   ///< the pre-run screen; hidden when the run starts
  eng::Ref<eng::Button> play_area;         ///< the pre-run screen's play button (btn_play); a drag from it starts the run
  eng::ObjectRef winpanel;                 ///< the win panel (starts hidden)
  eng::ObjectRef lose_panel;               ///< the lose panel (starts hidden)
  eng::ObjectRef setting_panel;            ///< the settings panel (starts hidden)
  eng::ObjectRef img_ads_free;             ///< stickman offer: video icon (starts hidden)
  eng::ObjectRef price_img;                ///< stickman offer: coin icon beside the price
  eng::Ref<eng::Text> price_sticman;       ///< stickman offer: price
  eng::Ref<eng::Text> stickman_level_txt;  ///< stickman offer: "等级N"
  eng::ObjectRef img_ads_damage;
  eng::ObjectRef price_img_damage;
  eng::Ref<eng::Text> price_damage;
  eng::Ref<eng::Text> damage_level_txt;
  eng::ObjectRef img_ads_range;
  eng::ObjectRef price_img_range;
  eng::Ref<eng::Text> price_range;
  eng::Ref<eng::Text> range_level_txt;
  eng::Ref<eng::Text> level_nbr_txt;       ///< "关卡N"
  eng::Ref<eng::Text> txt_mmoney;          ///< the coin counter
  eng::Ref<eng::Text> txt_earning_win;     ///< the win panel's "+E"
  eng::Ref<PlayerController> player_controller_script;  ///< the scene's player, found before the first frame
  int total_coin_in_level = 0;  ///< the level's completion bonus as it was when the level began (coins)
  eng::Ref<eng::ParticleEffect> confetti;  ///< played at a win
  std::vector<eng::Ref<CoinPos>> coins;    ///< pool of coin images that fly to the counter
  int current_coin = 0;                    ///< next pool slot
  eng::ObjectRef fade;                     ///< full-screen fade shown just before a scene load
  eng::TemplateRef level_creator;          ///< built at creation (the level loader); empty: none
  eng::TemplateRef environment;            ///< scenery built before the first frame; empty: none
  eng::ObjectRef level_fault_panel;        ///< says the level cannot be built (starts hidden)
  eng::ObjectRef card_stickman;            ///< the offers' cards; each pops when its upgrade is taken
  eng::ObjectRef card_damage;
  eng::ObjectRef card_range;

  /// Writes the counter ("  " + coins) and refreshes the three offers.
  void manage_coins_start();
  void stickman_details();
  void damage_details();
  void range_details();

  /// The offers' click handlers: buy with coins, or with too few coins ask for a video.
  void btn_add_stickman();
  void upgrade_damage();
  void upgrade_range();
  /// Video grants: log "Closed rewarded from: " + advertiser + " -> Completed True|False" and,
  /// when completed, give the upgrade for free.
  void Complete_ads_video_stickman(bool completed, const std::string& advertiser);
  void Complete_ads_video_damage(bool completed, const std::string& advertiser);
  void Complete_ads_video_range(bool completed, const std::string& advertiser);

  /// The play control: vibrate, hide `ingame`, start the run, the runner runs. Nothing once the
  /// level fault screen is up.
  void btn_play();
  /// The level cannot be built: hides `ingame` (play, offers, shop) and shows `level_fault_panel`;
  /// no run starts on this screen.
  void show_level_fault();
  /// The lose panel's retry: fade, "click", reload the scene.
  void btn_retry();
  /// The second win panel's next: fade, "cp", "click", reload the scene (the level index was
  /// advanced by the win).
  void btn_next();
  void btn_open_setting();
  /// Fade, vibrate, "ins1", "click", load the shop (build index 2).
  void btn_open_shop();

  /// One heavy-impact haptic pulse (a plain vibration on devices without a haptic engine) if the
  /// stored vibration setting is 1; any other value gives nothing. Read on every call.
  void _vibrate();
  /// Adds `nbr` coins (any integer; the stored total saturates) and writes "  " + the total.
  void increase_money(int nbr);
  /// The bonus spin's payout: increase_money(nbr), the win's bonus is no longer owed, and the
  /// earnings line ("+E" since the win) shows what was paid.
  void pay_win_bonus(int nbr);
  /// The bonus spin's prize, granted but not yet paid: owed in place of the win's bonus, so a
  /// game closed before the payout pays it at the next start.
  void owe_win_bonus(int nbr);
  /// Sends the next coin image of the pool to the counter.
  void animate_coin_game();
  /// The run was lost / won (each meant to run once per run).
  void show_lose();
  void show_win();

  /// Which end of the run this screen has shown: none until show_win or show_lose runs, then the
  /// last of them; `endings_shown` counts both.
  enum class Ending { none, win, lose };
  Ending ending() const { return ending_; }
  int endings_shown() const { return endings_shown_; }

  /// The offer's price as stored (0 without a GameManager), and whether its card reads free.
  int offer_price(upgrades::Kind k) const;
  [[nodiscard]] bool offer_reads_free(upgrades::Kind k) const;

  /// One upgrade offer's scene items and stored values (the table is in the source).
  struct Offer;

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_destroy() override;

 private:
  /// Fraction of the screen's width a press on `play_area` travels before it starts the run.
  static constexpr float drag_to_start = 0.01f;
  glm::vec2 press_at_{0.0f};  // where the pointer went down, px
  eng::Routine show_win_panel();
  eng::Routine show_lose_panel();
  void details(const Offer& offer);
  void buy(const Offer& offer);
  void grant(const Offer& offer, bool completed, const std::string& advertiser);
  void after_upgrade(const Offer& offer);
  /// The offer's stored price; one below its start price is repaired first (see the source).
  int stored_price(GameManager& gm, const Offer& offer);
  void write_coins(bool spaced);
  void pay_unpaid_bonus();
  void load_scene(int build_index);

  Ending ending_ = Ending::none;
  int endings_shown_ = 0;
  bool level_fault_ = false;
  std::optional<int> shown_coins_;  // the count the counter shows, once written
};

}  // namespace crewgun
