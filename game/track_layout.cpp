/*
 * Stretches a track object to a given length and adds two rows of lane stripes as its children.
 * The "length" input passes through the reader in reflect, which refuses non-numbers, to lay_out,
 * which checks the range before it changes anything. lay_out reads the track's z as the start and
 * then overwrites it with the centre, so it must run only once per track.
 */
#include "game/track_layout.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

#include <cmath>
#include <string>

namespace crewgun {

namespace {

constexpr double stripe_first = 3.25;  // from the start to the first stripe's middle
constexpr double stripe_step = 6.0;
constexpr double stripe_long = 2.5;
constexpr double stripe_wide = 0.015;  // of the track's width
constexpr double stripe_lift = 0.01;
constexpr double lane_line = 4.0 / 3.0;  // each lane line's distance from the middle

// Ties to even (the default rounding mode), as the generator that wrote the level files did.
double r4(double v) { return std::nearbyint(v * 10000.0) / 10000.0; }

}  // namespace

void TrackLayout::reflect(eng::Registry& registry) {
  registry.component<TrackLayout>("TrackLayout")
      .input("length", [](TrackLayout& t, const eng::Json& j, eng::ReadContext&) -> eng::Result<> {
        if (!j.is_number()) return eng::Error{"expected a number of metres, got " + eng::describe(j)};
        return t.lay_out(j.get<double>());
      });
}

eng::Result<> TrackLayout::lay_out(double length) {
  // The test is a negated "in range" so that NaN, which fails both comparisons, is refused as
  // well.
  if (!(length >= min_length && length <= max_length))
    return eng::Error{"the length must be from " + std::to_string(int(min_length)) + " to " + std::to_string(int(max_length)) +
           " metres, got " + std::to_string(length)};
  eng::GameObject& track = object();
  const double start = track.transform.local_position.z;
  const double width = track.transform.local_scale.x;
  const double centre = start + length / 2.0;
  track.transform.local_position.z = float(r4(centre));
  track.transform.local_scale.z = float(r4(length));

  eng::GameObject* ground = track.find_child("ground");
  // Counts the stripes that fit whole. For length 224, (224 - 3.25 - 1.25) / 6 is 36.58, so 36 + 1
  // = 37 per line; the last one's middle is at 219.25 and it ends at 220.5. The minimum length of
  // 10 still gives one.
  const int per_line = int(std::floor((length - stripe_first - stripe_long / 2.0) / stripe_step)) + 1;
  int n = 0;
  for (const double line : {-lane_line, lane_line})
    for (int i = 0; i < per_line; ++i) {
      const double z = start + stripe_first + stripe_step * i;
      eng::GameObject& stripe = world().create_object("stripe_" + std::to_string(n++), &track);
      // Dividing by the track's scale cancels the stretch a child inherits. At length 224 the
      // first stripe lies at (3.25 - 112) / 224, rounded to -0.4855.
      stripe.transform.local_position = {float(r4(line / width)), float(stripe_lift), float(r4((z - centre) / length))};
      stripe.transform.local_scale = {float(stripe_wide), 1.0f, float(r4(stripe_long / length))};
      stripe.add<eng::MeshRenderer>().mesh = eng::MeshKind::plane;
    }
  if (ground) {  // back to the end, behind the stripes
    ground->set_parent(nullptr);
    ground->set_parent(&track);
  }
  return {};
}

}  // namespace crewgun
