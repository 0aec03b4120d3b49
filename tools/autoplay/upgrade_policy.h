// The autoplayer's spending policy on the main screen: while the coins cover a price, buy the
// cheapest offer (on a tie, the first in the upgrade table: damage, then range, then stickmen).
// A player who watches ads then takes each offer that reads free by its video, once a visit.
#pragma once

#include "game/upgrades.h"

#include <array>
#include <optional>

namespace crewgun::autoplay {

using Offer = upgrades::Kind;

/// The stored prices, in the upgrade table's order.
using Prices = std::array<int, upgrades::count>;

/// The offer to buy with `coins`, or none when no price is covered. Prices below 1 are never
/// bought (a damaged store must not make the policy loop).
[[nodiscard]] std::optional<Offer> next_purchase(const Prices& prices, int coins);

const char* offer_name(Offer o);

}  // namespace crewgun::autoplay
