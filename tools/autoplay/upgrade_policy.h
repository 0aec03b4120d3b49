// The autoplayer's spending policy on the main screen: while the coins cover a price, buy the
// cheapest of the three offers (damage, then range, then stickmen on a tie). A player who watches
// ads then takes each offer that reads free by its video, once a visit.
#pragma once

#include <optional>

namespace crewgun::autoplay {

enum class Offer { damage, range, stickman };

struct Prices {
  int damage = 0, range = 0, stickman = 0;
};

/// The offer to buy with `coins`, or none when no price is covered. Prices below 1 are never
/// bought (a damaged store must not make the policy loop).
[[nodiscard]] std::optional<Offer> next_purchase(const Prices& prices, int coins);

const char* offer_name(Offer o);

}  // namespace crewgun::autoplay
