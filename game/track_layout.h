// TrackLayout: the track's ground plane, sized by its "length" input when the level is built
// (`{"template": "track/track", "params": {"length": 224}}`). The template places the track's
// start and holds the parts that stretch with it (the plane, the rails, the ground collider);
// the input moves the track forward by half its length, stretches it, and lays the lane stripes:
// 2.5 long every 6 along the two lane lines (a third of the way in from each side), from 3.25
// past the start to the end. Positions are in the track's own scaled space, rounded to 4
// decimals as the level files wrote them.
// Traps: the stripes go before the template's "ground" child, which stays the last one. The
// input runs once, at build time; changing the length later does not relay the stripes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/result.h"

#include <string>

namespace eng {
class Registry;
}

namespace crewgun {

class TrackLayout : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  static constexpr double min_length = 10.0;
  static constexpr double max_length = 10000.0;

  /// Stretches the track to `length` and lays its stripes; an error when `length` is out of
  /// [min_length, max_length].
  eng::Result<> lay_out(double length);
};

}  // namespace crewgun
