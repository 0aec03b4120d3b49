/*
 * Drives the game screen from the progress values in GameManager: labels and offers are redrawn
 * from those values, and purchases, wins and payouts write back to them. The three upgrade offers
 * share one path: a constexpr table of member pointers tells details(), buy(), grant() and
 * stored_price() which widgets and accessors to use. At start the order matters, since an owed win
 * bonus must be credited before the counter and offers are drawn. The end of a run starts a
 * routine that waits and then opens its panel, and the panel buttons finish by reloading the
 * scene, which builds a new screen from the stored values.
 */
#include "ui/ui_manager.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/saturate.h"
#include "engine/core/services.h"
#include "engine/device/device.h"
#include "engine/gui/button.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/gui/gui_tweens.h"
#include "engine/haptics/haptics.h"
#include "engine/tween/tweens.h"
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "game/upgrades.h"
#include "sdk/qor_global.h"
#include "ui/coin_pos.h"
#include "ui/punch.h"
#include "ui/sound_manager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

namespace crewgun {

// Null before the first on_create and after the published screen is destroyed, so users must test
// it.
UiManager* UiManager::instance = nullptr;

namespace {

// Has to match the shop's place in the build order, because load_scene passes the index straight
// to the scene loader.
constexpr int kShopScene = 2;

void play(const char* sound) {
  if (auto* s = SoundManager::instance) s->Play(sound);
}

// Resolves the reference on each call and does nothing when it yields no object, so callers can
// switch panels without testing them first.
void show(const eng::ObjectRef& o, bool on) {
  if (eng::GameObject* g = o.get()) g->set_active(on);
}

// Takes a pointer so that the result of a reference's get() can be passed directly, null included.
void punch(eng::GameObject* o) {
  if (o) punch_scale(*o);
}

/// "prefix" + n into the label, reusing its buffer.
void write_number(const eng::Ref<eng::Text>& label, const char* prefix, int n) {
  eng::Text* t = label.get();
  if (!t) return;
  // snprintf returns the length the full text needs, not the length written, so the view below is
  // right as long as prefix and number fit in 47 bytes. An int takes at most 11 characters, which
  // leaves 36 bytes for the prefix; "关卡" takes 6 in UTF-8. A negative return gives an empty label.
  char buf[48];
  const int len = std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
  t->set_text(std::string_view(buf, len > 0 ? std::size_t(len) : 0));
}

}  // namespace

/// One upgrade offer on the screen: its row of the upgrade table, its scene items and the store's
/// accessors of its values.
struct UiManager::Offer {
  // Doubles as the row's index in kOffers, see offer_of().
  upgrades::Kind kind;
  // Pointers to members name a field without holding an object, so the table can be constexpr and
  // serve whichever UiManager applies it with this->*.
  eng::ObjectRef UiManager::*card;
  eng::ObjectRef UiManager::*video_icon;
  eng::ObjectRef UiManager::*coin_icon;
  eng::Ref<eng::Text> UiManager::*price_text;
  eng::Ref<eng::Text> UiManager::*level_text;
  // Applied to the GameManager found at the time of the call. Each getter and setter pair must
  // address the same stored value, because upgrades read, add a step and write back.
  int (GameManager::*get_price)();
  void (GameManager::*set_price)(int);
  int (GameManager::*get_level)();
  void (GameManager::*set_level)(int);
  int (GameManager::*get_value)();
  void (GameManager::*set_value)(int);
  // Damage and range name each other here: paying for one lowers the coins, which can put the
  // other out of reach.
  std::optional<upgrades::Kind> also_refresh;  ///< refreshed after the offer itself
  bool adds_stickman;                          ///< the player's gun gains the stickman at once

  const upgrades::Upgrade& rule() const { return upgrades::of(kind); }
};

namespace {

using upgrades::Kind;

// In the upgrade table's order.
constexpr UiManager::Offer kOffers[] = {
    {Kind::damage, &UiManager::card_damage, &UiManager::img_ads_damage, &UiManager::price_img_damage, &UiManager::price_damage,
     &UiManager::damage_level_txt, &GameManager::get_actual_coin_damage, &GameManager::set_actual_coin_damage,
     &GameManager::get_actual_damage_level, &GameManager::set_actual_damage_level, &GameManager::get_damage,
     &GameManager::set_damage, Kind::range, false},
    {Kind::range, &UiManager::card_range, &UiManager::img_ads_range, &UiManager::price_img_range, &UiManager::price_range,
     &UiManager::range_level_txt, &GameManager::get_actual_coin_range, &GameManager::set_actual_coin_range,
     &GameManager::get_actual_range_level, &GameManager::set_actual_range_level, &GameManager::get_range,
     &GameManager::set_range, Kind::damage, false},
    {Kind::stickman, &UiManager::card_stickman, &UiManager::img_ads_free, &UiManager::price_img, &UiManager::price_sticman,
     &UiManager::stickman_level_txt, &GameManager::get_actual_coin_add_stickman,
     &GameManager::set_actual_coin_add_stickman, &GameManager::get_actual_stickman_level,
     &GameManager::set_actual_stickman_level, &GameManager::get_count_stickman, &GameManager::set_count_stickman,
     std::nullopt, true},
};
// Compares both order and count. Order alone would accept a table that lacks its last row, and
// count alone would accept two swapped rows.
constexpr bool in_table_order() {
  for (std::size_t i = 0; i < std::size(kOffers); ++i)
    if (kOffers[i].kind != upgrades::kind_at(i)) return false;
  return std::size(kOffers) == upgrades::count;
}
// Turns a misplaced or missing row into a build error; otherwise offer_of() would charge for one
// upgrade and raise another.
static_assert(in_table_order(), "an offer per row of the upgrade table, in its order");

// Uses the enum value as an index with no range check and relies on the assertion above. The table
// has static storage, so the returned reference stays valid.
const UiManager::Offer& offer_of(Kind k) { return kOffers[std::size_t(k)]; }

}  // namespace

// The strings are independent of the C++ names, so renaming a member does not rename its
// registered entry. on_start replaces any registered value of player_controller_script, and that
// of total_coin_in_level when a GameManager exists.
void UiManager::reflect(eng::Registry& registry) {
  registry.component<UiManager>("UiManager")
      .field("font", &UiManager::font)
      .field("shop_anim", &UiManager::shop_anim)
      .field("drag_to_play_anim", &UiManager::drag_to_play_anim)
      .field("hand_anim", &UiManager::hand_anim)
      .field("money_parent", &UiManager::money_parent)
      .field("level_parent", &UiManager::level_parent)
      .field("ingame", &UiManager::ingame)
      .field("play_area", &UiManager::play_area)
      .field("winpanel", &UiManager::winpanel)
      .field("lose_panel", &UiManager::lose_panel)
      .field("setting_panel", &UiManager::setting_panel)
      .field("img_ads_free", &UiManager::img_ads_free)
      .field("price_img", &UiManager::price_img)
      .field("price_sticman", &UiManager::price_sticman)
      .field("stickman_level_txt", &UiManager::stickman_level_txt)
      .field("img_ads_damage", &UiManager::img_ads_damage)
      .field("price_img_damage", &UiManager::price_img_damage)
      .field("price_damage", &UiManager::price_damage)
      .field("damage_level_txt", &UiManager::damage_level_txt)
      .field("img_ads_range", &UiManager::img_ads_range)
      .field("price_img_range", &UiManager::price_img_range)
      .field("price_range", &UiManager::price_range)
      .field("range_level_txt", &UiManager::range_level_txt)
      .field("level_nbr_txt", &UiManager::level_nbr_txt)
      .field("txt_mmoney", &UiManager::txt_mmoney)
      .field("txt_earning_win", &UiManager::txt_earning_win)
      .field("player_controller_script", &UiManager::player_controller_script)
      .field("total_coin_in_level", &UiManager::total_coin_in_level)
      .field("confetti", &UiManager::confetti)
      .field("coins", &UiManager::coins)
      .field("current_coin", &UiManager::current_coin)
      .field("fade", &UiManager::fade)
      .field("level_creator", &UiManager::level_creator)
      .field("environment", &UiManager::environment)
      .field("level_fault_panel", &UiManager::level_fault_panel)
      .field("card_stickman", &UiManager::card_stickman)
      .field("card_damage", &UiManager::card_damage)
      .field("card_range", &UiManager::card_range)
      .handler("manage_coins_start", &UiManager::manage_coins_start)
      .handler("btn_add_stickman", &UiManager::btn_add_stickman)
      .handler("upgrade_damage", &UiManager::upgrade_damage)
      .handler("upgrade_range", &UiManager::upgrade_range)
      .handler("btn_play", &UiManager::btn_play)
      .handler("btn_retry", &UiManager::btn_retry)
      .handler("btn_next", &UiManager::btn_next)
      .handler("btn_open_setting", &UiManager::btn_open_setting)
      .handler("btn_open_shop", &UiManager::btn_open_shop)
      .handler("_vibrate", &UiManager::_vibrate)
      .handler("animate_coin_game", &UiManager::animate_coin_game)
      .handler("show_lose", &UiManager::show_lose)
      .handler("show_win", &UiManager::show_win);
}

// ---------------------------------------------------------------- lifecycle

void UiManager::on_create() {
  // The level loader first: its creation runs now, before any first-frame step of the scene.
  if (level_creator)
    if (auto* content = services().get<eng::Content>()) content->instantiate(level_creator, world());
  // Assigned after the loader is instantiated, so creation code running inside that call still
  // finds the previous instance, or null.
  instance = this;
}

void UiManager::on_destroy() {
  // The comparison keeps an old screen that is destroyed late from clearing the pointer a newer
  // screen has already published.
  if (instance == this) instance = nullptr;
}

void UiManager::on_start() {
  if (environment)
    if (auto* content = services().get<eng::Content>()) content->instantiate(environment, world());

  // The yoyo loops run each second pass backwards, so the items swing back instead of jumping to
  // their start. They have no end of their own.
  if (eng::Tweens* tweens = eng::Tweens::of(world())) {
    if (eng::Rect* shop = shop_anim.get())
      tweens->scale(shop->object(), 1.5f, 1.0f).ease(eng::Ease::in_out_back).loops(eng::infinite_loops, eng::LoopType::yoyo);
    // The target scale is 1, so the hint pulses by as much as the scale set in its content differs
    // from 1.
    if (eng::Rect* hint = drag_to_play_anim.get())
      tweens->scale(hint->object(), 1.0f, 1.0f).ease(eng::Ease::linear).loops(eng::infinite_loops, eng::LoopType::yoyo);
    if (eng::Rect* hand = hand_anim.get())
      eng::gui_tween::anchor_move_x(*hand, 142.0f, 1.0f, false)
          .ease(eng::Ease::linear)
          .loops(eng::infinite_loops, eng::LoopType::yoyo);
  }

  player_controller_script = world().find_by_type<PlayerController>();
  GameManager* gm = GameManager::instance;
  // The stored index counts from zero: index 0 reads as level 1, as does a screen without a
  // GameManager. The saturating add keeps the largest int from wrapping to a negative level.
  write_number(level_nbr_txt, "关卡", eng::sat_add(gm ? gm->getlevel() : 0, 1));
  // Must precede manage_coins_start(): the counter then opens on the full total without a pop, and
  // the offers compare their prices with coins that include the bonus.
  pay_unpaid_bonus();
  manage_coins_start();
  // Read before any win of this scene raises the stored bonus: the panel and the spin pay this.
  if (gm) total_coin_in_level = gm->getcoin_each_level();
}

void UiManager::pay_unpaid_bonus() {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  const int owed = gm->get_win_bonus_unpaid();
  // A negative value counts as nothing owed, so it cannot take coins away.
  if (owed <= 0) return;
  // Credits before clearing the debt: with 200 coins and 135 owed, the total becomes 335 and then
  // the debt 0. The counter is left alone because on_start draws it next.
  gm->setcoin(eng::sat_add(gm->getcoin(), owed));
  gm->set_win_bonus_unpaid(0);
  log().info("UiManager: paid the completion bonus of the last win (" + std::to_string(owed) +
             " coins), left unpaid when the game was closed on the win panel");
}

// ---------------------------------------------------------------- offers

void UiManager::manage_coins_start() {
  write_coins(true);
  stickman_details();
  damage_details();
  range_details();
}

void UiManager::stickman_details() { details(offer_of(Kind::stickman)); }
void UiManager::damage_details() { details(offer_of(Kind::damage)); }
void UiManager::range_details() { details(offer_of(Kind::range)); }

// Redraws one card from stored values. It can also write to the store, because stored_price()
// repairs a price that is too low.
void UiManager::details(const Offer& offer) {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  write_number(this->*offer.level_text, "等级", (gm->*offer.get_level)());
  const int price = stored_price(*gm, offer);
  // Having exactly the price is enough: at a price of 100, 99 coins turn the card free and 100
  // keep it priced. buy() makes the same comparison.
  if (gm->getcoin() < price) {
    show(this->*offer.video_icon, true);
    show(this->*offer.coin_icon, false);
    if (eng::Text* t = (this->*offer.price_text).get()) t->set_text("免费");
  } else {
    write_number(this->*offer.price_text, "", price);
  }
}

void UiManager::btn_add_stickman() { buy(offer_of(Kind::stickman)); }
void UiManager::upgrade_damage() { buy(offer_of(Kind::damage)); }
void UiManager::upgrade_range() { buy(offer_of(Kind::range)); }

// The pulse and the sound come before the checks, so a click is answered even when nothing can be
// bought.
void UiManager::buy(const Offer& offer) {
  _vibrate();
  play("upgrade");
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  const int price = stored_price(*gm, offer);
  // Decided from the coins held at the click, not from what the card shows, since the total may
  // have changed after the last refresh.
  if (gm->getcoin() < price) {
    play("deploy");
    const eng::Ref<UiManager> self(this);
    // The callback keeps the kind and looks the row up again, so it holds no reference to this
    // call's argument.
    const Kind kind = offer.kind;
    // No price is fixed here. grant() reads the stored values when the video pays out, so
    // purchases made in the meantime are built upon and not overwritten.
    QorGlobal::StartAds(world()).CallAds("video", [self, kind] {
      if (UiManager* ui = self.get()) ui->grant(offer_of(kind), true, "");
    });
    return;
  }
  // The old price is what gets paid; the raised one applies to the next purchase. With 500 coins,
  // a price of 300 and a step of 50, this leaves 200 coins and a price of 350.
  gm->setcoin(eng::sat_sub(gm->getcoin(), price));
  (gm->*offer.set_price)(eng::sat_add(price, offer.rule().coin_step));
  // Written after the coins are taken, so write_coins() sees a changed count and pops the counter.
  write_coins(false);
  (gm->*offer.set_level)(eng::sat_add((gm->*offer.get_level)(), 1));
  (gm->*offer.set_value)(eng::sat_add((gm->*offer.get_value)(), offer.rule().value_step));
  // Comes last because it redraws the card from the level, price and coins stored above.
  after_upgrade(offer);
}

// These three entries take the outcome and the advertiser from the caller and join the same
// grant() that the callback in buy() uses.
void UiManager::Complete_ads_video_stickman(bool completed, const std::string& advertiser) {
  grant(offer_of(Kind::stickman), completed, advertiser);
}
void UiManager::Complete_ads_video_damage(bool completed, const std::string& advertiser) {
  grant(offer_of(Kind::damage), completed, advertiser);
}
void UiManager::Complete_ads_video_range(bool completed, const std::string& advertiser) {
  grant(offer_of(Kind::range), completed, advertiser);
}

// Raises price, level and value by the video steps and leaves the coins untouched. The log line
// comes before the guard, so an unfinished video is logged as well.
void UiManager::grant(const Offer& offer, bool completed, const std::string& advertiser) {
  log().info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
  GameManager* gm = GameManager::instance;
  if (!completed || !gm) return;
  (gm->*offer.set_price)(eng::sat_add(stored_price(*gm, offer), offer.rule().video_step));
  (gm->*offer.set_level)(eng::sat_add((gm->*offer.get_level)(), 1));
  (gm->*offer.set_value)(eng::sat_add((gm->*offer.get_value)(), offer.rule().video_value_step));
  after_upgrade(offer);
}

int UiManager::stored_price(GameManager& gm, const Offer& offer) {
  // Every step raises a price and the sums saturate, so no purchase leaves one below its start.
  // Such a price (a damaged or edited store) would sell the upgrade for nothing, or pay for it:
  // it becomes the lowest price the upgrade's level allows, every level gained by a video.
  const upgrades::Upgrade& rule = offer.rule();
  const int stored = (gm.*offer.get_price)();
  // The normal case: a price equal to the start price is valid, and nothing is written.
  if (stored >= rule.start_price) return stored;
  // The stored level may be damaged too, so it is raised to the start level before a price is
  // computed from it.
  const int level = std::max((gm.*offer.get_level)(), upgrades::start_level);
  const int repaired = rule.lowest_price(level);
  (gm.*offer.set_price)(repaired);
  // By now the repaired price is stored, so later reads start from it.
  log().warn(std::string("UiManager: the stored price of the ") + rule.name + " upgrade (\"" + rule.price_key +
             "\") was " + std::to_string(stored) + ", below its start price " + std::to_string(rule.start_price) +
             ", which no purchase makes; repaired to " + std::to_string(repaired) + ", the lowest price at level " +
             std::to_string(level));
  return repaired;
}

// Reads the store as it is, without the repair that stored_price() makes, so asking for a price
// changes nothing.
int UiManager::offer_price(upgrades::Kind k) const {
  GameManager* gm = GameManager::instance;
  return gm ? (gm->*offer_of(k).get_price)() : 0;
}

// Judges by the icon on screen, not by comparing coins with the price. The icon's parents count
// too, so the answer is false while the pre-run screen is hidden.
bool UiManager::offer_reads_free(upgrades::Kind k) const {
  const eng::GameObject* icon = (this->*offer_of(k).video_icon).get();
  return icon && icon->active_in_hierarchy();
}

// Shared end of a purchase and a video grant. The new values must be stored before the call, since
// details() reads them back.
void UiManager::after_upgrade(const Offer& offer) {
  punch((this->*offer.card).get());
  details(offer);
  if (offer.also_refresh) details(offer_of(*offer.also_refresh));
  if (offer.adds_stickman)
    if (PlayerController* p = player_controller_script.get()) p->increase_stickman_gun();
}

// ---------------------------------------------------------------- buttons

void UiManager::btn_play() {
  // Stops both ways of starting, the button's click and the drag in on_update(), once
  // show_level_fault() has run.
  if (level_fault_) return;
  _vibrate();
  show(ingame, false);
  // Without a player the pre-run screen still hides, but no run begins.
  if (PlayerController* player = player_controller_script.get()) {
    player->game_run = true;
    player->change_animation("run");
  }
}

void UiManager::on_update() {
  const auto* input = services().get<eng::Input>();
  const auto* gui = services().get<eng::Gui>();
  // This local name hides the sound helper play() for the rest of the method.
  eng::Button* play = play_area.get();
  if (!input || !gui || !play) return;
  // Stored for a press anywhere on the screen; whether it began on the play button is checked on
  // the next test through the GUI.
  if (input->pointer_went_down()) press_at_ = input->pointer_position();
  // Once the run starts the button hides, so neither this nor the release runs btn_play again.
  if (!input->pointer_held() || gui->pressed() != play || !play->clickable()) return;
  const auto* device = services().get<eng::Device>();
  // Falls back to the player's reference width when there is no device or it reports no width, so
  // the threshold does not drop to zero.
  const float width = device && device->screen.x > 0 ? float(device->screen.x) : PlayerController::reference_width;
  // Measures the straight distance from the press point, not the path travelled. On a screen 1080
  // px wide the run starts at 10.8 px, so a small tremble still counts as a tap.
  if (glm::length(input->pointer_position() - press_at_) < drag_to_start * width) return;
  btn_play();
}

void UiManager::show_level_fault() {
  // Nothing in this class resets the flag, so the block lasts as long as this screen object.
  level_fault_ = true;
  show(ingame, false);
  show(level_fault_panel, true);
}

void UiManager::load_scene(int build_index) {
  // A negative index is dropped silently.
  if (build_index < 0) return;
  (void)world().scenes().load(build_index);  // an index outside the build order is logged
}

void UiManager::btn_retry() {
  show(fade, true);
  play("click");
  load_scene(world().scenes().active_index());
}

// The debt has to be cleared before the reload, because the next screen's on_start credits
// whatever is still owed.
void UiManager::btn_next() {
  show(fade, true);
  // Past the spin: whatever it paid, the win's bonus is settled.
  if (GameManager* gm = GameManager::instance) gm->set_win_bonus_unpaid(0);
  QorGlobal::StartAds(world()).CallAds("cp");
  play("click");
  load_scene(world().scenes().active_index());
}

void UiManager::btn_open_setting() {
  _vibrate();
  show(setting_panel, true);
  QorGlobal::StartAds(world()).CallAds("ins1");
  play("click");
}

void UiManager::btn_open_shop() {
  show(fade, true);
  _vibrate();
  QorGlobal::StartAds(world()).CallAds("ins1");
  play("click");
  load_scene(kShopScene);
}

// ---------------------------------------------------------------- coins

void UiManager::_vibrate() {
  if (!GameManager::instance || GameManager::instance->get_vibration() != 1) return;
  if (auto* haptics = services().get<eng::Haptics>()) haptics->pulse(eng::HapticKind::heavy_impact);
}

// Writes the counter and remembers the count. An empty shown_coins_ means not written yet, which
// differs from a shown count of 0.
void UiManager::write_coins(bool spaced) {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  const int n = gm->getcoin();
  write_number(txt_mmoney, spaced ? "  " : "", n);
  // The first write shows the count the screen starts with; later ones pop when it changed.
  if (shown_coins_ && *shown_coins_ != n)
    if (eng::Text* t = txt_mmoney.get()) punch(&t->object());
  // Remembered for the next comparison: going from 120 to 90 pops, while writing 120 again does
  // not.
  shown_coins_ = n;
}

// A negative amount takes coins away. The counter alone is redrawn; the offers compare the new
// total at their next refresh.
void UiManager::increase_money(int nbr) {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  gm->setcoin(eng::sat_add(gm->getcoin(), nbr));
  write_coins(true);
}

void UiManager::pay_win_bonus(int nbr) {
  increase_money(nbr);
  // Cleared once the coins are in, so the next start does not pay the same win again.
  if (GameManager* gm = GameManager::instance) gm->set_win_bonus_unpaid(0);
  write_number(txt_earning_win, "+", nbr);
}

// Replaces the debt instead of adding to it. With a bonus of 100 and a prize of 300, 300 is owed,
// and pay_win_bonus(300) then adds 300 in total, not 400.
void UiManager::owe_win_bonus(int nbr) {
  if (GameManager* gm = GameManager::instance) gm->set_win_bonus_unpaid(nbr);
}

void UiManager::animate_coin_game() {
  log().info("animate_coin_game");
  if (coins.empty()) return;
  // The index is a registered field and may arrive with any value, so it is brought into range
  // before use.
  if (current_coin < 0 || current_coin >= int(coins.size())) current_coin = 0;
  if (CoinPos* coin = coins[std::size_t(current_coin)].get()) {
    coin->object().set_active(true);
    coin->animate();
  }
  // Advances even when the slot was empty, so a missing image costs one flight and does not block
  // the pool. Three slots run 0, 1, 2, 0.
  current_coin = current_coin + 1 >= int(coins.size()) ? 0 : current_coin + 1;
}

// ---------------------------------------------------------------- ends of the run

void UiManager::show_win() {
  ending_ = Ending::win;
  endings_shown_ = eng::sat_add(endings_shown_, 1);
  log().info("show_win");
  if (eng::ParticleEffect* c = confetti.get()) c->play();
  play("win");
  start_routine(show_win_panel());
}

// All progress is stored before the pause, so leaving during the three seconds keeps the win.
// Without a GameManager the panel still appears.
eng::Routine UiManager::show_win_panel() {
  if (GameManager* gm = GameManager::instance) {
    // Read before the raise below: if 100 is stored, this win earns 100 and the next one 135.
    const int bonus = gm->getcoin_each_level();
    gm->set_breakable_obstacle(eng::sat_add(gm->get_breakable_obstacle(), 5));
    gm->set_barrel(eng::sat_add(gm->get_barrel(), 2));
    gm->set_giant(eng::sat_add(gm->get_giant(), 1));
    gm->setcoin_each_level(eng::sat_add(bonus, 35));
    // Kept in a local because both the skin step and the level step need the index of the level
    // just won, before it advances.
    const int level = gm->getlevel();
    // Index 0 sets skin 1 and index 1 sets skin 2; later levels skip this block.
    if (level == 0 || level == 1) {
      gm->setcountActive(eng::sat_add(gm->getcountActive(), 1));
      gm->setskin(level + 1, 1);
    }
    gm->setLevel(eng::sat_add(level, 1));
    // Owed until the spin pays it, so closing the game on the panel does not lose it.
    gm->set_win_bonus_unpaid(eng::sat_add(gm->get_win_bonus_unpaid(), bonus));
    write_number(txt_earning_win, "+", bonus);
  }
  co_await eng::wait_seconds(3.0);
  QorGlobal::StartAds(world()).CallAds("ins1");
  show(winpanel, true);
  show(ingame, false);
}

void UiManager::show_lose() {
  ending_ = Ending::lose;
  endings_shown_ = eng::sat_add(endings_shown_, 1);
  log().info("show_lose");
  play("lose");
  start_routine(show_lose_panel());
}

// Unlike the win, this opens its panel before the ad request and also hides the level label and
// the coin counter.
eng::Routine UiManager::show_lose_panel() {
  co_await eng::wait_seconds(1.5);
  show(lose_panel, true);
  QorGlobal::StartAds(world()).CallAds("ins1");
  show(ingame, false);
  show(level_parent, false);
  show(money_parent, false);
}

}  // namespace crewgun
