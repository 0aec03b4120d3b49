/*
 * Scans the three offers in a fixed order and keeps the cheapest that the coins cover; the strict
 * comparison leaves a tie with the earlier one. With 100 coins and prices 120, 80 and 80, range
 * wins.
 */
#include "tools/autoplay/upgrade_policy.h"

#include <utility>

namespace crewgun::autoplay {

std::optional<Offer> next_purchase(const Prices& p, int coins) {
  std::optional<Offer> pick;
  int best = 0;
  const std::pair<Offer, int> offers[] = {{Offer::damage, p.damage}, {Offer::range, p.range}, {Offer::stickman, p.stickman}};
  for (const auto& [offer, price] : offers) {
    if (price < 1 || price > coins) continue;
    if (!pick || price < best) pick = offer, best = price;
  }
  return pick;
}

const char* offer_name(Offer o) {
  switch (o) {
    case Offer::damage: return "damage";
    case Offer::range: return "range";
    case Offer::stickman: return "stickman";
  }
  return "?";
}

}  // namespace crewgun::autoplay
