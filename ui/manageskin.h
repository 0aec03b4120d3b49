// manageskin: the gun shop's controller (its own scene). It shows the gun models one at a time on
// a turntable, lists every gun in a slot that is owned or for sale, sells guns for coins, and
// pays 350 coins for a watched rewarded video, with a cool-down between two such rewards.
//
// Slots (`Guns_list`, index = gun index): child 0 is never switched; owned = child 1 hidden,
// child 2 shown, child 3 hidden; for sale = child 2 hidden, child 3 (the buy control, whose first
// child carries the price text) shown, child 1 left as it is. At opening, guns 1 and 2 (granted by
// the first two wins) are switched only when owned; every rebuild after a purchase switches all.
// Gun k costs `price[k - 1]`; a slot's price text always shows that figure.
//
// Stored (GameManager): coins, skin flags, the highlighted slot (reset to 0 at each opening),
// the owned-skin count. Sounds "openskin", "click", "deploy"; ads through the facade: "ins1" on a
// purchase and on leaving, "video" for the reward; the toast "金币不足" when coins are short.
//
// Guards: a purchase charges and grants together or not at all — it is refused (logged, nothing
// changes, no ad) for a gun already owned, a gun index with no slot or price, or a negative
// price; coins saturate. A reward is paid once per cool-down: a grant that arrives while one is
// cooling down (a second or late grant) pays nothing, and a grant that arrives after the shop
// was left reaches nothing. The cool-down counts real time, so an ad's pause cannot hold it.
// Handlers (button targets): btn_buy(int), selectSkin(int), getback, btn_reward_coins.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class manageskin : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  static constexpr int gun_count = 14;       ///< models taken from the template, guns 0..13
  static constexpr int reward_coins = 350;

  std::vector<eng::ObjectRef> Guns_list;         ///< one slot per gun, index = gun index
  std::vector<eng::ObjectRef> activebackground;  ///< highlight behind each slot
  std::vector<eng::ObjectRef> guns_model;        ///< the displayed models, filled before the first frame
  std::vector<std::string> guns_name;            ///< display name per gun
  eng::Ref<eng::Text> text_gun;                  ///< name of the displayed gun
  eng::Ref<eng::Text> coin_constant;             ///< coin count, beside the counter's coin icon
  std::vector<eng::Ref<eng::Rect>> coins;        ///< coin images of the reward burst
  std::vector<glm::vec3> coin_pos;               ///< resting anchored positions of `coins`, run-time
  eng::TemplateRef guns_template;                ///< the gun models, children 0..13
  eng::Ref<eng::Rect> coin_ingame;               ///< the counter's coin icon, where the burst lands
  std::vector<int> price;                        ///< gun k costs price[k - 1] (coins)
  int current_gun_active = 0;                    ///< index of the displayed model
  bool click_reward_bool = true;                 ///< the no-video message may show
  eng::ObjectRef msg_reward_video;               ///< "no video" message shown during the cool-down
  float timer = 0.0f;                            ///< real seconds of the reward cool-down so far
  float time_max_ads = 30.0f;                    ///< real seconds a reward cools down
  bool can_click = true;                         ///< the reward button is ready

  /// Buys gun `player` for `price[player - 1]` coins, or shows the toast when they are short.
  void btn_buy(int player);
  /// Displays gun `i` (owned or not) and highlights its slot, storing it as highlighted.
  void selectSkin(int i);
  /// Back to the game scene (build index 1), with an "ins1" request.
  void getback();
  /// Ready: requests "video", whose grant pays the reward. Cooling down: the no-video message.
  void btn_reward_coins();
  /// The video's outcome: logs it; a completed one pays `reward_coins` at once, bursts the coins
  /// and updates the counter 1 s later, and starts the cool-down.
  void CompleteMethod(bool completed, std::string advertiser);
  /// The coin burst over `coins`, landing on `coin_ingame`.
  void coins_animation();

 protected:
  void on_start() override;
  void on_update() override;

 private:
  eng::Routine wait_coin_anim();
  eng::Routine msg_video_reward_wait();
  /// Owned or for-sale state of slot k from the store; `all` false leaves unowned guns 1 and 2.
  void show_slot(int k, bool all);
  /// `activebackground` of the stored highlighted slot shown.
  void show_highlight(bool on);
  /// The counter's bare count; pops when it changed since the last time.
  void show_coins();
  /// The gun's price, or -1 when it has none (no entry, or a negative one).
  int price_of(int gun) const;
  /// The typewriter tween of `guns_name[i]` into `text_gun`.
  void type_name(int i);

  eng::RoutineId coin_anim_ = 0;  // the running wait_coin_anim, if any
  std::optional<int> shown_coins_;  // the count the counter shows, once written
};

}  // namespace crewgun
