// SpinPrize: the bonus spin on the first win panel. An arrow slides back and forth along a bar
// of multiplier zones and the prize label shows the level's completion bonus E times the zone
// under the arrow ("375" for E = 75 under ×5, beside the panel's coin icon). The player claims (a rewarded video, then the
// prize shown) or, once the no-thanks button has appeared (1.5 s after the spin starts),
// declines and takes E. Either way the coins burst to the counter, the payout lands 2.5 s later
// and 0.5 s after that the ending runs: the first panel goes, "ins1" is requested (its success
// requests "sp"), the second win panel shows and the coin total slides up.
//
// Zones by the arrow's local X (lower bound in, upper out): [-250,-160) ×2, [-160,-52) ×3,
// [-52,57) ×5, [57,165) ×4, [165,250) ×2; outside them the label and `multi` keep their values.
// `multi` starts at 2 (the lowest zone), and the first frame already writes the label, so a
// claim pressed before the arrow has crossed a zone pays the ×2 the label shows.
//
// One spin pays once: the first payout (a claim's grant or a decline) settles the spin, and
// every later press, grant or decline does nothing. A decline made while a claim waits for its
// video wins: the claim's pending request is dropped and its grant, should it still come, pays
// nothing. A claim whose video never completes leaves the arrow stopped and the decline open;
// pressing claim again asks for the video again.
//
// A claim's prize is owed from its grant (UiManager::owe_win_bonus, in the store at once), so a
// game closed before the payout pays it at the next start. The payout goes through
// UiManager::pay_win_bonus, which also clears what the win owes.
// Depends on: UiManager::instance (the bonus E, the payout, the haptic pulse), SoundManager
// ("coin"), the ad facade (QorGlobal: "video", "ins1", "sp"), coin_burst, the World's Tweens.
// Traps: the grant arrives later through the ad layer and reaches the spin through a handle, so
// it does nothing once the scene has been reloaded. The component sits inside `win_panel`: the
// ending hides it, which ends its routines once the ending has run.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <vector>

namespace eng {
class Label;
class Rect;
class Registry;
}  // namespace eng

namespace crewgun {

class SpinPrize : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::Ref<eng::Rect> arrow;        ///< the moving arrow; only its local X changes
  eng::ObjectRef no_thanks_btn;     ///< hidden until 1.5 s after the spin starts
  float speed_arrow = 300.0f;       ///< arrow speed, UI units per second
  float min_dist_arrow = -240.0f;   ///< travel limits of the arrow's local X, UI units (within ±250)
  float max_dist_arrow = 240.0f;
  eng::Ref<eng::Label> coin_text;   ///< the prize label
  glm::vec2 direction{1.0f, 0.0f};  ///< run-time: (1, 0) right or (-1, 0) left
  bool active = true;               ///< the arrow moves and the label follows while set
  int total_earning = 0;            ///< run-time: E, copied from UiManager each update
  int multi = 2;                    ///< run-time: multiplier of the zone last under the arrow
  std::vector<eng::Ref<eng::Rect>> coins;  ///< coin images of the burst
  eng::Ref<eng::Rect> coin_ingame;  ///< the counter's coin icon, where the burst lands
  eng::ObjectRef win_panel;         ///< first win panel (holds the spin)
  eng::ObjectRef win_panel_2;       ///< second win panel (the next-level button)
  eng::Ref<eng::Rect> coins_total;  ///< coin total display; slides to anchored Y -115 at the end

  /// The multiplier of the zone holding local X `x`, or nullopt outside every zone.
  [[nodiscard]] static std::optional<int> zone_multiplier(float x);

  /// Claim: the arrow stops; "coin"; 1 s later the "video" placement, whose grant pays E × multi.
  void button_Claim();
  /// Decline: "coin", the burst, the arrow stops; E is paid 2.5 s later.
  void button_NoThanks();
  /// The video's grant. Logs "Closed rewarded from: <advertiser> -> Completed True|False";
  /// completed: the burst and, 2.5 s later, E × multi; not completed: the scene reloads.
  void Complete_ads_video(bool completed, const std::string& advertiser);
  /// The arrow's step: moves, turning at the travel limits, and stays within them.
  void arrow_spin();
  /// The label's step: E × the zone under the arrow; keeps its text outside the zones.
  void multi_number_spin();
  /// The coin burst to the counter with a haptic pulse.
  void coins_animation();

  /// Whether a payout has been decided (claim granted or declined); the spin then ignores input.
  bool settled() const { return settled_; }
  /// Whether the ending (second win panel) has run.
  bool ended() const { return ended_; }

 protected:
  void on_start() override;
  void on_update() override;

 private:
  eng::Routine no_thanks_wait();
  eng::Routine wait_ads_video();
  eng::Routine wait_ads_reward(int prize);
  eng::Routine wait_ads_interstatial(int prize);
  void pay(int coins);
  void ending();

  bool settled_ = false;
  bool ended_ = false;
  eng::RoutineId claim_wait_ = 0;  // the claim's 1 s wait before its request, while it runs
};

}  // namespace crewgun
