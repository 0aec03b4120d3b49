// The streak behind a real bullet of the game scene: it grows from the muzzle along the way the
// bullet came, never past its length, is hidden with the bullet and starts from nothing at the
// next shot.
#include "game/bullet.h"
#include "game/bullet_tracer.h"
#include "game/bullets_controller.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <vector>

namespace crewgun {
namespace {

struct Shot {
  Bullet& bullet;
  BulletTracer& tracer;
};

Shot free_bullet(test_support::StoredScene& s) {
  Bullets_Controller& pool = *s.player().list_bullets_type[0].get();
  Bullet& b = *pool.get_bullet();
  std::vector<BulletTracer*> tracers;
  b.object().get_in_children(tracers, true);
  EXPECT_EQ(tracers.size(), 1u);
  return {b, *tracers.front()};
}

// The streak's two ends in world space: its centre plus and minus half its length along its axis.
struct Ends {
  glm::vec3 a, b;
};
Ends ends_of(const BulletTracer& t) {
  const glm::vec3 centre = t.transform().position();
  const glm::vec3 axis = t.transform().up();
  return {centre + axis * (0.5f * t.length()), centre - axis * (0.5f * t.length())};
}

TEST(BulletTracer, GrowsFromTheMuzzleBehindTheBulletUpToItsLengthAndGoesWithIt) {
  test_support::StoredScene s;
  Shot shot = free_bullet(s);
  const glm::vec3 muzzle{30, 5, 0};  // off the track: nothing in its way
  shot.bullet.shoot_bullet(muzzle);
  EXPECT_EQ(shot.tracer.length(), 0.0f) << "nothing behind a bullet that has not flown";

  float longest = 0.0f;
  for (int f = 0; f < 12 && shot.bullet.active; ++f) {
    s.run().frames(1);
    const glm::vec3 head = shot.bullet.transform().position();
    const float flown = glm::distance(head, muzzle);
    EXPECT_NEAR(shot.tracer.length(), std::min(flown, shot.tracer.max_length), 1e-3f) << f;
    // One end at the bullet, the other back towards the muzzle, never beyond it.
    Ends e = ends_of(shot.tracer);
    if (e.a.z < e.b.z) std::swap(e.a, e.b);
    EXPECT_NEAR(glm::distance(e.a, head), 0.0f, 1e-3f) << f;
    EXPECT_GE(e.b.z, muzzle.z - 1e-3f) << f;
    EXPECT_NEAR(e.b.x, muzzle.x, 1e-3f);
    longest = std::max(longest, shot.tracer.length());
  }
  EXPECT_FLOAT_EQ(longest, shot.tracer.max_length) << "it reaches its full length in flight";

  s.run().seconds(0.5);  // past the shot's lifetime
  ASSERT_FALSE(shot.bullet.active);
  EXPECT_FALSE(shot.tracer.object().active_in_hierarchy()) << "hidden with the bullet";

  // The same bullet fired from elsewhere: the streak starts again there, not from the old shot.
  const glm::vec3 second{34, 5, 3};
  shot.bullet.shoot_bullet(second);
  EXPECT_EQ(shot.tracer.length(), 0.0f);
  s.run().frames(1);
  const Ends e = ends_of(shot.tracer);
  EXPECT_GE(std::min(e.a.z, e.b.z), second.z - 1e-3f);
  EXPECT_NEAR(e.a.x, second.x, 1e-3f);
  EXPECT_GT(shot.tracer.length(), 0.0f);
}

}  // namespace
}  // namespace crewgun
