#include "tools/autoplay/crew_model.h"

#include "game/gun_controller.h"
#include "game/player_controller.h"

#include <array>

namespace crewgun::autoplay {

CrewState crew_state(const PlayerController& p) {
  constexpr int guns = PlayerController::gun_count;
  std::array<int, guns> shown{}, capacity{};
  for (int k = 0; k < guns; ++k) {
    const GunController* g = std::size_t(k) < p.gun_list.size() ? p.gun_list[std::size_t(k)].get() : nullptr;
    shown[std::size_t(k)] = g ? g->count_active_stickman : 0;
    capacity[std::size_t(k)] = g ? g->capacity() : 0;
  }
  int k = p.current_gun_index < 0 || p.current_gun_index >= guns ? 0 : p.current_gun_index;
  CrewState s;
  s.shown = shown[std::size_t(k)];
  int count = p.count_stickman;
  // The removal rule of the crew: back to the smaller gun at one above its capacity (it shows
  // all its slots again), else the gun in use gives one up, and with two or fewer the run ends.
  for (int removed = 0; removed < 1000; ++removed) {
    const int c = count--;
    if (k > 0 && c == capacity[std::size_t(k - 1)] + 1) {
      shown[std::size_t(k)] -= capacity[std::size_t(k)];
      --k;
      shown[std::size_t(k)] += capacity[std::size_t(k)];
      continue;
    }
    if (shown[std::size_t(k)] < 3) {
      s.spare_removals = removed;
      return s;
    }
    --shown[std::size_t(k)];
  }
  s.spare_removals = 1000;
  return s;
}

}  // namespace crewgun::autoplay
