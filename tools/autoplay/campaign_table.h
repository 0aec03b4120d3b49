// The campaign's table: one CSV row per level with a header line (the columns are LevelRecord's
// fields, in its order), and the figures a campaign is judged by.
#pragma once

#include "tools/autoplay/level_record.h"

#include <iosfwd>
#include <vector>

namespace crewgun::autoplay {

void write_campaign_csv(const std::vector<LevelRecord>& rows, std::ostream& out);

struct CampaignSummary {
  int levels = 0, won = 0;
  int most_tries = 0;         ///< over every level
  int most_tries_first = 0;   ///< over the shipped levels (1 to 20 in the game)
  int most_tries_cycle = 0;   ///< over the cycle that follows them
  double mean_tries_first = 0, mean_tries_cycle = 0;
  long long coins_earned = 0, coins_spent = 0;
  double game_seconds = 0;
};

/// `shipped_levels`: the authored levels (Campaign::authored_levels()), after which the cycle starts.
CampaignSummary summarise(const std::vector<LevelRecord>& rows, int shipped_levels);

}  // namespace crewgun::autoplay
