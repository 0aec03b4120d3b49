// AdGateFields: the settings of one ad that the gates read — authored in its configuration record
// (AdData) under the same content keys as the member names, and carried unchanged into each of
// its placement records (QorShowAD), which the gates act on. Both types derive from it, so a gate
// field is declared once and reached by its own name on either (`record.CDTime`, `ad.isFirst`).
// kAdGateFields lists every member once: its content key, the member it reads into (the reader is
// the member type's codec) and what it means. The loader registers the AdData keys from it; tools
// that list or check gate fields read it too.
// Depends on: nothing but the standard library.
// Traps:
//   - A member without a row is never loaded: a record naming its key is refused as an unknown
//     field. The row order is the order the keys are registered in (and listed by the schema).
//   - The gates change their working copy of a placement record (`isFirst`, `isInterval`, `isCD`
//     switch themselves); the AdData and the records in the manager's list stay as authored.
//   - The close record of a refreshing ad has `isRemoveKey` and `removeKey` forced by the manager
//     (it stops the refresh of the show key), whatever its AdData says.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace crewgun {

struct AdGateFields {
  bool isFirst = true;
  bool isInterval = false;
  int interval = 0;
  bool stopInterval = false;
  bool isPause = false;
  bool isCD = false;
  int CDTime = 0;             ///< seconds of real time
  bool stopCDTime = false;
  bool isDealyTime = false;
  int delayTime = 0;          ///< seconds of game (scaled) time
  bool isRefresh = false;
  int refreshTime = 0;        ///< seconds of real time
  bool isRemoveKey = false;
  std::string removeKey;
  bool isBannerRefreshForScene = false;
  std::string sceneName;

  friend bool operator==(const AdGateFields&, const AdGateFields&) = default;
};

/// One gate field: its content key (also the member's name), its member and its meaning.
struct AdGateField {
  using Member = std::variant<bool AdGateFields::*, int AdGateFields::*, std::string AdGateFields::*>;
  std::string_view key;
  Member member;
  std::string_view meaning;
};

inline constexpr AdGateField kAdGateFields[] = {
    {"isFirst", &AdGateFields::isFirst, "false: the first request is swallowed and starts the other counters"},
    {"isInterval", &AdGateFields::isInterval, "after each show, the next `interval` requests are skipped"},
    {"interval", &AdGateFields::interval, "requests skipped between two shows"},
    {"stopInterval", &AdGateFields::stopInterval, "the interval rule switches itself off once it has run out"},
    {"isPause", &AdGateFields::isPause, "game time stands still from the request until the interstitial closes"},
    {"isCD", &AdGateFields::isCD, "each show starts a cool-down during which requests are refused"},
    {"CDTime", &AdGateFields::CDTime, "cool-down, seconds of real time"},
    {"stopCDTime", &AdGateFields::stopCDTime, "the first show after an expired cool-down switches the check off"},
    {"isDealyTime", &AdGateFields::isDealyTime, "an accepted request waits `delayTime` before the Java call"},
    {"delayTime", &AdGateFields::delayTime, "the request's wait, seconds of game (scaled) time"},
    {"isRefresh", &AdGateFields::isRefresh, "once requested, the show key re-requests itself every `refreshTime`"},
    {"refreshTime", &AdGateFields::refreshTime, "refresh period, seconds of real time"},
    {"isRemoveKey", &AdGateFields::isRemoveKey, "a request stops the refresh of the placement `removeKey`"},
    {"removeKey", &AdGateFields::removeKey, "placement key whose refresh is stopped"},
    {"isBannerRefreshForScene", &AdGateFields::isBannerRefreshForScene,
     "the show record is a banner shown when the scene `sceneName` loads"},
    {"sceneName", &AdGateFields::sceneName, "scene of a scene banner"},
};

}  // namespace crewgun
