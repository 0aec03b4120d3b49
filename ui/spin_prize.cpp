#include "ui/spin_prize.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/saturate.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/gui/gui_tweens.h"
#include "engine/gui/label.h"
#include "engine/gui/rect.h"
#include "sdk/qor_global.h"
#include "ui/coin_burst.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace crewgun {

namespace {

// Neighbouring zones share a bound, and the half-open test gives it to the right-hand one: x = 57
// is ×4, not ×5.
struct Zone {
  float from, to;  // local X, lower bound included, upper excluded
  int multiplier;
};
// Not symmetric about 0: the bar's ×5 middle sits slightly right of centre.
constexpr std::array<Zone, 5> zones{{{-250.0f, -160.0f, 2}, {-160.0f, -52.0f, 3}, {-52.0f, 57.0f, 5},
                                     {57.0f, 165.0f, 4}, {165.0f, 250.0f, 2}}};

void play(const char* sound) {
  if (auto* player = SoundManager::instance) player->Play(sound);
}

void write_prize(eng::Label* label, int prize) {
  if (!label) return;
  // The bare number: the coin icon beside the label is the currency mark.
  char buf[16];
  char* const end = std::to_chars(buf, buf + sizeof buf, prize).ptr;
  label->set_text(std::string_view(buf, std::size_t(end - buf)));
}

}  // namespace

void SpinPrize::reflect(eng::Registry& registry) {
  registry.component<SpinPrize>("SpinPrize")
      .field("arrow", &SpinPrize::arrow)
      .field("no_thanks_btn", &SpinPrize::no_thanks_btn)
      .field("speed_arrow", &SpinPrize::speed_arrow)
      .field("min_dist_arrow", &SpinPrize::min_dist_arrow)
      .field("max_dist_arrow", &SpinPrize::max_dist_arrow)
      .field("coin_text", &SpinPrize::coin_text)
      .field("direction", &SpinPrize::direction)
      .field("active", &SpinPrize::active)
      .field("total_earning", &SpinPrize::total_earning)
      .field("multi", &SpinPrize::multi)
      .field("coins", &SpinPrize::coins)
      .field("coin_ingame", &SpinPrize::coin_ingame)
      .field("win_panel", &SpinPrize::win_panel)
      .field("win_panel_2", &SpinPrize::win_panel_2)
      .field("coins_total", &SpinPrize::coins_total)
      .handler("button_Claim", &SpinPrize::button_Claim)
      .handler("button_NoThanks", &SpinPrize::button_NoThanks);
}

// The zones do not overlap, so the first match is the only one: -250 gives 2, while 250 gives
// nullopt.
std::optional<int> SpinPrize::zone_multiplier(float x) {
  for (const Zone& z : zones)
    if (x >= z.from && x < z.to) return z.multiplier;
  return std::nullopt;
}

void SpinPrize::on_start() {
  direction = {1.0f, 0.0f};
  start_routine(no_thanks_wait());
  // The label shows a prize from the first frame, and it is the one a claim would pay.
  if (UiManager::instance) total_earning = UiManager::instance->total_coin_in_level;
  // With no arrow, or one outside the zones, `multi` keeps the value it already had and the label
  // is written with that.
  if (const eng::Rect* a = arrow.get())
    if (auto m = zone_multiplier(a->object().transform.local_position.x)) multi = *m;
  write_prize(coin_text.get(), eng::sat_mul(total_earning, multi));
}

void SpinPrize::on_update() {
  if (!active) return;
  arrow_spin();
  multi_number_spin();
}

void SpinPrize::arrow_spin() {
  eng::Rect* a = arrow.get();
  if (!a) return;
  glm::vec3& p = a->object().transform.local_position;
  // Exact float comparison works here because the code only ever assigns these same literals; any
  // other value would count as moving left.
  const bool right = direction == glm::vec2(1.0f, 0.0f);
  const float step = speed_arrow * time().delta;
  const float x = p.x + (right ? step : -step);
  // The turn takes effect on the next update. With a limit of 240, x = 238 and a step of 6, the
  // sum 244 flips the direction and is clamped to 240; an equal step then gives 234.
  if (x >= max_dist_arrow)
    direction = {-1.0f, 0.0f};
  else if (x <= min_dist_arrow)
    direction = {1.0f, 0.0f};
  // std::clamp needs its lower bound not above the upper one, so the min keeps the call valid even
  // if the limits are authored the wrong way round.
  p.x = std::clamp(x, std::min(min_dist_arrow, max_dist_arrow), max_dist_arrow);
}

void SpinPrize::multi_number_spin() {
  // Read again on each update, so a bonus that UiManager stores after this spin's own start still
  // reaches the label.
  if (UiManager::instance) total_earning = UiManager::instance->total_coin_in_level;
  const eng::Rect* a = arrow.get();
  if (!a) return;
  const auto m = zone_multiplier(a->object().transform.local_position.x);
  if (!m) return;
  multi = *m;
  write_prize(coin_text.get(), eng::sat_mul(total_earning, multi));
}

void SpinPrize::button_Claim() {
  // Paid already, or this claim's video is about to be asked for.
  if (settled_ || claim_wait_) return;
  // Stops the label step as well as the arrow, so `multi` stays at the zone the player stopped on
  // until the grant reads it.
  active = false;
  claim_wait_ = start_routine(wait_ads_video());
}

eng::Routine SpinPrize::wait_ads_video() {
  play("coin");
  co_await eng::wait_seconds(1.0);
  // Cleared before the request, so a later claim press passes the guard and can ask again. From
  // here a decline has no routine to stop and relies on `settled_` to turn the grant away.
  claim_wait_ = 0;
  eng::Ref<SpinPrize> self(this);
  QorGlobal::StartAds(world()).CallAds("video", [self] {
    if (SpinPrize* spin = self.get()) spin->Complete_ads_video(true, "");
  });
}

void SpinPrize::Complete_ads_video(bool completed, const std::string& advertiser) {
  log().info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
  if (settled_) return;  // declined meanwhile, or granted already
  if (!completed) {
    (void)world().scenes().reload_active();  // the game always runs in a scene; a miss is logged
    return;
  }
  settled_ = true;
  const int prize = eng::sat_mul(total_earning, multi);
  // Owed from now, not from the payout: a game closed meanwhile pays this prize at its next start.
  if (UiManager* ui = UiManager::instance) ui->owe_win_bonus(prize);
  coins_animation();
  start_routine(wait_ads_reward(prize));
}

eng::Routine SpinPrize::wait_ads_reward(int prize) {
  co_await eng::wait_seconds(2.5);
  pay(prize);
  co_await eng::wait_seconds(0.5);
  ending();
}

void SpinPrize::button_NoThanks() {
  if (settled_) return;
  settled_ = true;
  if (claim_wait_) {  // a claim still waiting for its request: it never asks now
    stop_routine(claim_wait_);
    claim_wait_ = 0;
  }
  play("coin");
  coins_animation();
  active = false;
  // The decline pays the bare bonus, without `multi`, taken fresh from UiManager when there is
  // one.
  if (UiManager::instance) total_earning = UiManager::instance->total_coin_in_level;
  start_routine(wait_ads_interstatial(total_earning));
}

eng::Routine SpinPrize::wait_ads_interstatial(int prize) {
  co_await eng::wait_seconds(2.5);
  pay(prize);
  co_await eng::wait_seconds(0.5);
  ending();
}

// Runs independently of the claim, so the decline button still appears when the player has already
// pressed claim.
eng::Routine SpinPrize::no_thanks_wait() {
  co_await eng::wait_seconds(1.5);
  if (eng::GameObject* b = no_thanks_btn.get()) b->set_active(true);
}

void SpinPrize::pay(int coins_paid) {
  // Paid through the screen, which then no longer owes the win's bonus at the next start.
  if (UiManager* ui = UiManager::instance) ui->pay_win_bonus(coins_paid);
}

void SpinPrize::ending() {
  if (ended_) return;
  ended_ = true;
  if (eng::GameObject* first = win_panel.get()) first->set_active(false);
  eng::World& w = world();
  // The callback captures the World and not this component, whose panel has just been hidden.
  QorGlobal::StartAds(w).CallAds("ins1", [&w] { QorGlobal::StartAds(w).CallAds("sp"); });
  if (eng::GameObject* second = win_panel_2.get()) second->set_active(true);
  if (eng::Rect* total = coins_total.get()) eng::gui_tween::anchor_move_y(*total, -115.0f, 0.5f);
}

void SpinPrize::coins_animation() {
  if (UiManager* ui = UiManager::instance) ui->_vibrate();
  coin_burst(world(), coins, coin_ingame);
}

}  // namespace crewgun
