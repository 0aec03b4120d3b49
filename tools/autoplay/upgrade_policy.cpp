/*
 * Scans the prices once, keeping the cheapest one covered, and looks up names in the upgrade
 * table.
 */
#include "tools/autoplay/upgrade_policy.h"

namespace crewgun::autoplay {

std::optional<Offer> next_purchase(const Prices& prices, int coins) {
  std::optional<Offer> pick;
  int best = 0;
  for (std::size_t i = 0; i < prices.size(); ++i) {
    const int price = prices[i];
    if (price < 1 || price > coins) continue;
    // Strictly less, so two equal prices leave the earlier one picked.
    if (!pick || price < best) pick = upgrades::kind_at(i), best = price;
  }
  return pick;
}

const char* offer_name(Offer o) { return upgrades::of(o).name; }

}  // namespace crewgun::autoplay
