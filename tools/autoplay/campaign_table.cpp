/*
 * Streams a campaign's level records as CSV text and reduces them to summary figures. The header
 * text and the row's fields are written separately, so their column order must change together.
 * The summary takes one pass over the records and finishes the means after it.
 */
#include "tools/autoplay/campaign_table.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace crewgun::autoplay {

void write_campaign_csv(const std::vector<LevelRecord>& rows, std::ostream& out) {
  out << "level,layout,won,tries,seconds,run_seconds,coins_before,coins_spent,coins_earned,coins_after,"
         "crew_at_finish,damage_level,range_level,stickman_level,damage,range,crew_stored,videos,"
         "block_min,block_max,gun_dps,spin_payout,hazards_touched\n";
  char num[32];
  // Returns the one shared buffer, so each result has to be streamed before the next call
  // overwrites it.
  auto fixed = [&](double v) {
    std::snprintf(num, sizeof num, "%.2f", v);
    return num;
  };
  for (const LevelRecord& r : rows) {
    out << r.level << ',' << r.layout << ',' << (r.won ? 1 : 0) << ',' << r.tries << ',' << fixed(r.seconds) << ',';
    out << fixed(r.run_seconds) << ',' << r.coins_before << ',' << r.coins_spent << ',' << r.coins_earned << ','
        << r.coins_after << ',' << r.crew_at_finish << ',' << r.damage_level << ',' << r.range_level << ','
        << r.stickman_level << ',' << r.damage << ',' << r.range << ',' << r.crew_stored << ',' << r.videos << ','
        << r.block_min << ',' << r.block_max << ',';
    out << fixed(r.gun_dps) << ',' << r.spin_payout << ',' << r.hazards_touched << '\n';
  }
}

CampaignSummary summarise(const std::vector<LevelRecord>& rows, int shipped) {
  CampaignSummary s;
  int first = 0, cycle = 0;
  for (const LevelRecord& r : rows) {
    ++s.levels;
    s.won += r.won;
    s.most_tries = std::max(s.most_tries, r.tries);
    // With shipped at 20, level 20 counts here and level 21 in the cycle; both mean fields hold
    // plain sums until the loop ends.
    if (r.level <= shipped) {
      s.most_tries_first = std::max(s.most_tries_first, r.tries);
      s.mean_tries_first += r.tries, ++first;
    } else {
      s.most_tries_cycle = std::max(s.most_tries_cycle, r.tries);
      s.mean_tries_cycle += r.tries, ++cycle;
    }
    s.coins_earned += r.coins_earned;
    s.coins_spent += r.coins_spent;
    s.game_seconds += r.seconds;
  }
  // A group without levels keeps its mean at 0 instead of dividing by zero.
  if (first) s.mean_tries_first /= first;
  if (cycle) s.mean_tries_cycle /= cycle;
  return s;
}

}  // namespace crewgun::autoplay
