// GunController: one gun of the player's rack and the row of crew slots it carries.
// The gun counts the stickmen it shows by arithmetic only (never by looking at the slots), so
// after the whole-gun operations the count may differ from the slots shown, or go below 0 on a
// gun that is not in use; nothing corrects that drift. A joining stickman leaps in from in front
// of the gun and settles in its slot; a leaving one leaps forward, tumbles and comes back hidden
// to its slot. Removing one from a gun that shows two or fewer during a run loses the run.
// Depends on: the tween module (jumps, Euler-difference rotations, sequences), UiManager
// (show_lose), PlayerController (the run flags, the runner character).
// Traps: slots are hidden in the rack template; their home placement is taken at creation.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class GunController : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  std::vector<eng::ObjectRef> stickman_list;  ///< crew slots in filling order; length = capacity
  int count_active_stickman = 0;              ///< stickmen the gun counts as shown
  eng::ObjectRef fire_point;                  ///< the muzzle
  bool is_full = false;                       ///< count reached capacity by single additions
  int damage = 0;                             ///< damage of this gun's bullets

  /// Seconds of the arrival and departure animations.
  static constexpr float arrive_seconds = 0.4f;
  static constexpr float leave_seconds = 0.5f;
  static constexpr float throw_off_seconds = 0.8f;

  int capacity() const { return int(stickman_list.size()); }

  /// Adds one stickman (two at once on an empty gun; nothing on a full one).
  void active_stickman();
  /// Removes one stickman, or loses the run when the gun shows two or fewer during a run.
  void inactive_stickman();
  /// Shows every slot with its arrival animation; the count rises by the capacity.
  void activate_all_stickman();
  /// Hides every slot at once; the count falls by the capacity.
  void innactivate_all_stickman();
  /// Throws off every slot, shown or not; the count is unchanged.
  void lose_all_stickman();
  /// Throws off the first count_active_stickman slots.
  void lose_stickman_in_game();

  void animate_stickman_activate(int i, float duration);
  void animate_stickman_innactive(int i, float duration);
  /// Hides slot i and puts it back at its home placement.
  void reset_innactive_stickman(int i);

 protected:
  void on_create() override;
  void on_start() override;

 private:
  eng::GameObject* slot(int i) const;
};

}  // namespace crewgun
