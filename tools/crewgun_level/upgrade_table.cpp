#include "tools/crewgun_level/upgrade_table.h"

#include "game/upgrades.h"

namespace crewgun::level_tool {

eng::Json upgrade_table_json() {
  eng::Json offers = eng::Json::array();
  for (const upgrades::Upgrade& u : upgrades::table) {
    offers.push_back({{"name", u.name},
                      {"price_key", u.price_key},
                      {"level_key", u.level_key},
                      {"value_key", u.value_key},
                      {"start_price", u.start_price},
                      {"start_value", u.start_value},
                      {"coin_step", u.coin_step},
                      {"video_step", u.video_step},
                      {"value_step", u.value_step},
                      {"video_value_step", u.video_value_step}});
  }
  return {{"about", "The upgrade table of game/upgrades.h, written by `crewgun-level upgrades -o tools/upgrades.json`; "
                    "do not edit."},
          {"start_level", upgrades::start_level},
          {"offers", offers}};
}

std::string upgrade_table_text() { return upgrade_table_json().dump(2) + "\n"; }

}  // namespace crewgun::level_tool
