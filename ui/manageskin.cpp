/*
 * Runs a gun shop screen: slots with prices, a preview model with a typed name, a coin counter and
 * a video reward. Owned guns, coins and the active gun live in GameManager; this component mirrors
 * them, so each action changes GameManager first and redraws afterwards. on_start builds the
 * models and resting positions that the handlers later index. A reward runs as a coroutine that
 * flies the coins and tidies them up, while on_update counts the cool-down that makes the button
 * ready again.
 */
#include "ui/manageskin.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/saturate.h"
#include "engine/core/scene_manager.h"
#include "engine/gui/gui_tweens.h"
#include "engine/tween/tweens.h"
#include "game/game_manager.h"
#include "sdk/qor_global.h"
#include "ui/coin_burst.h"
#include "ui/punch.h"
#include "ui/sound_manager.h"

#include <algorithm>
#include <string>

namespace crewgun {

namespace {

// Place in the build order of the scene getback loads; reordering the scenes means changing it.
constexpr int game_scene_index = 1;
constexpr const char* short_of_coins = "金币不足";

void play(const char* sound) {
  if (SoundManager::instance) SoundManager::instance->Play(sound);
}

// An index outside the list gives null, just like an empty entry, so callers have one case to
// test.
eng::GameObject* at(const std::vector<eng::ObjectRef>& list, int i) {
  return i >= 0 && std::size_t(i) < list.size() ? list[std::size_t(i)].get() : nullptr;
}

void set_shown(eng::GameObject* o, bool on) {
  if (o) o->set_active(on);
}

/// The price label of a slot: the first child of its buy control (child 3), or one below it.
eng::Text* price_text(eng::GameObject& slot) {
  eng::GameObject* buy = slot.child(3);
  eng::GameObject* holder = buy ? buy->child(0) : nullptr;
  if (!holder) return nullptr;
  if (auto* t = holder->get<eng::Text>()) return t;
  std::vector<eng::Text*> labels;
  holder->get_in_children(labels, true);
  return labels.empty() ? nullptr : labels.front();
}

}  // namespace

void manageskin::reflect(eng::Registry& registry) {
  registry.component<manageskin>("manageskin")
      .field("Guns_list", &manageskin::Guns_list)
      .field("activebackground", &manageskin::activebackground)
      .field("guns_model", &manageskin::guns_model)
      .field("guns_name", &manageskin::guns_name)
      .field("text_gun", &manageskin::text_gun)
      .field("coin_constant", &manageskin::coin_constant)
      .field("coins", &manageskin::coins)
      .field("coin_pos", &manageskin::coin_pos)
      .field("guns_template", &manageskin::guns_template)
      .field("coin_ingame", &manageskin::coin_ingame)
      .field("price", &manageskin::price)
      .field("current_gun_active", &manageskin::current_gun_active)
      .field("click_reward_bool", &manageskin::click_reward_bool)
      .field("msg_reward_video", &manageskin::msg_reward_video)
      .field("timer", &manageskin::timer)
      .field("time_max_ads", &manageskin::time_max_ads)
      .field("can_click", &manageskin::can_click)
      .handler("btn_buy", &manageskin::btn_buy)
      .handler("selectSkin", &manageskin::selectSkin)
      .handler("getback", &manageskin::getback)
      .handler("btn_reward_coins", &manageskin::btn_reward_coins);
}

// ---------------------------------------------------------------- opening

void manageskin::on_start() {
  // Overrides whatever value the field was loaded with, so the reward starts ready.
  can_click = true;

  auto* content = services().get<eng::Content>();
  eng::GameObject* models = content ? content->instantiate(guns_template, world()) : nullptr;
  const std::size_t made = models ? models->child_count() : 0;
  log().info(std::to_string(made));
  if (made < std::size_t(gun_count))
    log().error("manageskin: gun template \"" + guns_template.path + "\" gives " + std::to_string(made) +
                " models of " + std::to_string(gun_count) + "; the missing ones are never shown");
  // Grows the list but never shrinks it. Indices 0 to gun_count - 1 therefore exist for the loop
  // below, and a gun without a model holds null, which selectSkin refuses.
  guns_model.resize(std::max(guns_model.size(), std::size_t(gun_count)));
  for (int i = 0; i < gun_count; ++i) {
    log().info(std::to_string(i));
    guns_model[std::size_t(i)] = std::size_t(i) < made ? models->child(std::size_t(i)) : nullptr;
  }

  // Resting places are taken before any burst moves the coins. A missing coin still adds a zero
  // entry, so coin_pos[i] keeps belonging to coins[i].
  coin_pos.clear();
  for (const auto& c : coins) {
    const eng::Rect* r = c.get();
    coin_pos.emplace_back(r ? r->anchored_position.x : 0.0f, r ? r->anchored_position.y : 0.0f, 0.0f);
  }
  show_coins();

  GameManager* gm = GameManager::instance;
  if (gm) gm->setactivSkin(0);

  set_shown(at(guns_model, 0), true);
  current_gun_active = 0;
  type_name(0);

  // Slot 0 is left as content set it; only the refresh after a purchase goes over it too.
  for (int k = 1; k < int(Guns_list.size()); ++k) show_slot(k, /*all=*/false);
  show_highlight(true);
}

// Draws one slot from GameManager's ownership and the price list. With `all` false, an unowned
// slot 1 or 2 gets its price label only and its children keep the state content gave them; with
// `all` true every slot is set. A slot without a valid price gets an empty label and, where its
// children are set, no buy control.
void manageskin::show_slot(int k, bool all) {
  eng::GameObject* slot = at(Guns_list, k);
  GameManager* gm = GameManager::instance;
  if (!slot || !gm) return;
  const bool owned = gm->getskin(k) == 1;
  // Every slot shows what its buy control charges, guns 1 and 2 included.
  const int cost = price_of(k);
  if (eng::Text* label = price_text(*slot)) {
    if (cost >= 0)
      label->set_number(cost);
    else
      label->set_text("");
  }
  if (owned) {
    if (k >= 3 && !all) log().info(slot->name);
    set_shown(slot->child(1), false);
    set_shown(slot->child(2), true);
    set_shown(slot->child(3), false);
  } else if (all || k >= 3) {
    set_shown(slot->child(2), false);
    set_shown(slot->child(3), cost >= 0);
  }
}

// Acts on the gun that is active at the time of the call, so a change of gun needs the old
// highlight switched off before setactivSkin and the new one switched on after it.
void manageskin::show_highlight(bool on) {
  const int i = GameManager::instance ? GameManager::instance->getactivSkin() : 0;
  set_shown(at(activebackground, i), on);
}

void manageskin::show_coins() {
  const int n = GameManager::instance ? GameManager::instance->getcoin() : 0;
  // The bare count: the counter's coin icon is the currency mark. A change pops the counter.
  eng::Text* t = coin_constant.get();
  if (!t) return;
  t->set_text(std::to_string(n));
  // The first showing has no earlier count to compare with, so opening the shop does not pop the
  // counter.
  if (shown_coins_ && *shown_coins_ != n) punch_scale(t->object());
  shown_coins_ = n;
}

// The list starts at gun 1, so gun 3 costs price[2]. Gun 0, a gun past the end and a negative
// entry all give -1, not for sale; 0 is a valid price.
int manageskin::price_of(int gun) const {
  if (gun < 1 || std::size_t(gun) > price.size()) return -1;
  const int p = price[std::size_t(gun - 1)];
  return p >= 0 ? p : -1;
}

void manageskin::type_name(int i) {
  eng::Text* label = text_gun.get();
  if (!label || i < 0 || std::size_t(i) >= guns_name.size()) return;
  // A name still typing would go on writing over the new one.
  if (eng::Tweens* tweens = eng::Tweens::of(world())) tweens->kill(label->object().id());
  eng::gui_tween::typewriter(*label, guns_name[std::size_t(i)], 1.0f, true, eng::ScrambleMode::all);
}

// ---------------------------------------------------------------- purchase and selection

void manageskin::btn_buy(int player) {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  const int cost = price_of(player);
  // All refusals come before the first change, so a rejected purchase leaves coins, ownership and
  // slots untouched.
  if (cost < 0 || player >= int(Guns_list.size()) || player >= gun_count) {
    log().warn("manageskin: gun " + std::to_string(player) + " is not for sale here (no slot or price)");
    return;
  }
  if (gm->getskin(player) == 1) {
    log().warn("manageskin: gun " + std::to_string(player) + " is owned already; nothing charged");
    return;
  }
  // Having exactly the price is enough: 300 coins buy a gun for 300 and leave 0.
  if (gm->getcoin() < cost) {
    QorGlobal::ShowToast(world(), short_of_coins);
    return;
  }

  QorGlobal::StartAds(world()).CallAds("ins1");
  log().info("in");
  gm->setcountActive(eng::sat_add(gm->getcountActive(), 1));
  play("openskin");
  // Ownership must be stored before the loop, because show_slot reads it back to swap the buy
  // control for the owned look.
  gm->setskin(player, 1);
  for (int k = 0; k < int(Guns_list.size()); ++k) show_slot(k, /*all=*/true);
  show_highlight(true);
  gm->setcoin(eng::sat_sub(gm->getcoin(), cost));
  show_coins();
}

void manageskin::selectSkin(int i) {
  // Checked before the old model is hidden, so a bad index leaves the current gun on show.
  if (i < 0 || i >= gun_count || !at(guns_model, i)) {
    log().warn("manageskin: no gun model " + std::to_string(i) + " to show");
    return;
  }
  play("click");
  // Hiding comes before showing: when the current gun is picked again, the opposite order would
  // leave it hidden.
  set_shown(at(guns_model, current_gun_active), false);
  current_gun_active = i;
  set_shown(at(guns_model, i), true);
  type_name(i);
  show_highlight(false);
  if (GameManager::instance) GameManager::instance->setactivSkin(i);
  show_highlight(true);
}

void manageskin::getback() {
  play("click");
  QorGlobal::StartAds(world()).CallAds("ins1");
  (void)world().scenes().load(game_scene_index);  // an index outside the build order is logged
}

// ---------------------------------------------------------------- the video reward

void manageskin::btn_reward_coins() {
  // During the cool-down a click only brings up the notice, and not even that while the notice is
  // already showing.
  if (can_click) {
    play("deploy");
    // The grant may come after the shop is gone (scene left): it then reaches nothing.
    eng::Ref<manageskin> self(this);
    QorGlobal::StartAds(world()).CallAds("video", [self] {
      if (manageskin* shop = self.get()) shop->CompleteMethod(true, "");
    });
  } else if (click_reward_bool) {
    start_routine(msg_video_reward_wait());
  }
}

void manageskin::CompleteMethod(bool completed, std::string advertiser) {
  log().info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
  if (!completed) return;
  // The button stays ready until a grant's routine clears can_click, so several clicks can leave
  // several grants pending. Once one has paid, those arriving within the cool-down stop here.
  if (!can_click) {
    log().warn("manageskin: a reward is cooling down; this grant pays nothing");
    return;
  }
  // If time_max_ads is shorter than the routine, a new grant can come while the last one still
  // runs; its clean-up would hide the coins of the new burst halfway.
  if (coin_anim_) stop_routine(coin_anim_);
  coin_anim_ = start_routine(wait_coin_anim());
  if (GameManager* gm = GameManager::instance) gm->setcoin(eng::sat_add(gm->getcoin(), reward_coins));
}

void manageskin::coins_animation() { coin_burst(world(), coins, coin_ingame); }

eng::Routine manageskin::wait_coin_anim() {
  can_click = false;
  coins_animation();
  co_await eng::wait_seconds(1.0);
  show_coins();
  // Together the waits make 3.5 s, longer than the slowest flight of coin_burst (2 s out plus 1 s
  // in), so the coins have landed before they are hidden.
  co_await eng::wait_seconds(2.5);
  eng::Tweens* tweens = eng::Tweens::of(world());
  for (std::size_t i = 0; i < coins.size(); ++i) {
    eng::Rect* r = coins[i].get();
    if (!r) continue;
    // A tween still running would move the coin away from the resting place restored below, and
    // the next burst starts from wherever the coin is.
    if (tweens) tweens->kill(r->object().id());
    r->object().set_active(false);
    if (i < coin_pos.size()) r->anchored_position = {coin_pos[i].x, coin_pos[i].y};
  }
  // Marks the routine as finished, so the next grant has nothing to stop.
  coin_anim_ = 0;
}

void manageskin::on_update() {
  if (can_click) return;
  // The timer goes back to 0 as the button becomes ready, so the next cool-down counts its full
  // length.
  if (timer >= time_max_ads) {
    timer = 0.0f;
    can_click = true;
  } else {
    // Real time, as the ad layer's own cool-downs: an interstitial's pause (time scale 0) that
    // never ended would otherwise keep the button from ever being ready again.
    timer += time().unscaled_delta;
  }
}

eng::Routine manageskin::msg_video_reward_wait() {
  // Cleared while the notice is up, so further clicks cannot start a second routine whose end
  // would overlap this one.
  click_reward_bool = false;
  log().info("reward video not available");
  set_shown(msg_reward_video.get(), true);
  co_await eng::wait_seconds(1.5);
  click_reward_bool = true;
  set_shown(msg_reward_video.get(), false);
}

}  // namespace crewgun
