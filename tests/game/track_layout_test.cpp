// The track template placed at a length: it spans its start to start + length, its lane stripes
// lie 2.5 long every 6 m on both lane lines up to the end, the ground stays its last child; a
// length out of range is a content error.
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "support/content_fixture.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace crewgun {
namespace {

std::string shipped(const std::string& path) {
  std::ifstream in(std::filesystem::path(CREWGUN_CONTENT_DIR) / path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Placed {
  eng::Log log{false};
  test_support::LogCapture logged{log};
  eng::Registry reg{log};
  test_support::ContentDir files;
  eng::World world{log};
  eng::GameObject* track = nullptr;

  explicit Placed(const std::string& length) {
    eng::register_engine_types(reg);
    game_hooks().register_types(reg);
    files.write({{"resources/track/track.json", shipped("resources/track/track.json")},
                 {"resources/placed.json", R"({"template": "track/track", "params": {"length": )" + length + "}}"}});
    eng::Content content(files.content(), reg, log);
    track = content.instantiate("placed", world);
  }
};

TEST(TrackLayout, TheTrackSpansItsLengthWithStripesUpToItsEnd) {
  for (const int length : {10, 16, 17, 224, 333}) {
    SCOPED_TRACE(length);
    Placed p(std::to_string(length));
    ASSERT_NE(p.track, nullptr);
    const float start = -10.0f;
    EXPECT_FLOAT_EQ(p.track->transform.local_position.z, start + length / 2.0f);
    EXPECT_FLOAT_EQ(p.track->transform.local_scale.z, float(length));
    const std::size_t n = p.track->child_count();
    ASSERT_GE(n, 5u);
    EXPECT_EQ(p.track->child(n - 1)->name, "ground");
    int stripes = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const eng::GameObject& c = *p.track->child(i);
      if (c.name.rfind("stripe_", 0) != 0) continue;
      const float mid = c.transform.position().z, half = c.transform.lossy_scale().z / 2.0f;
      // Placed in the track's scaled space to 4 decimals: within 0.0001 of its length.
      const float slack = 1e-4f * float(length);
      EXPECT_NEAR(std::remainder(mid - start - 3.25f, 6.0f), 0.0f, slack) << c.name;
      EXPECT_NEAR(half, 1.25f, slack) << c.name;
      EXPECT_LE(mid + half, start + length + slack) << c.name;
      ++stripes;
    }
    // Both lines hold every stripe that fits: one more would run past the end.
    EXPECT_EQ(stripes % 2, 0);
    const int per_line = stripes / 2;
    EXPECT_GT(start + 3.25f + 6.0f * per_line + 1.25f, start + length);
  }
}

TEST(TrackLayout, ALengthOutOfRangeIsAContentError) {
  for (const char* length : {"9.5", "10001", "-20", "\"long\""}) {
    SCOPED_TRACE(length);
    Placed p(length);
    EXPECT_TRUE(p.logged.has(eng::LogLevel::error, {"length"}));
  }
}

}  // namespace
}  // namespace crewgun
