// The placement keys the game's own code requests, with where: a channel with records must carry
// each of them (crewgun-ads check). A test keeps this list equal to the keys the sources pass to
// CallAds and CallRefreshBanner.
#pragma once

#include <string_view>

namespace crewgun::ads_tool {

struct GameAdKey {
  std::string_view key;
  std::string_view where;  ///< who requests it
};

inline constexpr GameAdKey kGameAdKeys[] = {
    {"ins1", "ui/ui_manager.cpp, ui/manageskin.cpp, ui/spin_prize.cpp (interstitial)"},
    {"video", "ui/ui_manager.cpp, ui/manageskin.cpp, ui/spin_prize.cpp (rewarded video)"},
    {"cp", "ui/ui_manager.cpp (interstitial)"},
    {"sf", "ui/load.cpp (every 15 s)"},
    {"sp", "ui/spin_prize.cpp (after ins1)"},
    {"b", "ui/load.cpp (the banner switch)"},
};

}  // namespace crewgun::ads_tool
