/*
 * Draws many numbers from generators with fixed seeds and checks ranges, spread and repeatability.
 * Because the seeds are constants, a run repeats the same draws, so even the statistical checks
 * give a stable result. Each test builds its own generators and shares only the draw count.
 * Integer ranges are half-open while float ranges are closed, and the expected bounds differ
 * accordingly.
 */
#include "engine/core/random.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace eng {
namespace {

constexpr int draws = 20000;

TEST(Random, IntegerRangeIncludesLowExcludesHighAndReachesBothEnds) {
  struct Case {
    int lo, hi;
  };
  // Every pair has hi above lo, so hi - 1 cannot overflow. The last two pairs sit against the
  // limits of int: {INT_MAX - 3, INT_MAX} must reach INT_MAX - 1 and never INT_MAX.
  const Case cases[] = {{0, 1},   {0, 2},    {5, 10},     {7, 14},         {-10, -3},
                        {-5, 5},  {-1, 0},   {100, 103},  {INT_MAX - 3, INT_MAX},
                        {INT_MIN, INT_MIN + 3}};
  Random r(42);
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
    int min = INT_MAX, max = INT_MIN;
    for (int i = 0; i < draws; ++i) {
      const int v = r.range(c.lo, c.hi);
      min = std::min(min, v);
      max = std::max(max, v);
    }
    EXPECT_EQ(min, c.lo);
    EXPECT_EQ(max, c.hi - 1);
  }
}

// The width here is 2^32 - 1, which does not fit in an int, so a range computed with signed
// subtraction would overflow.
TEST(Random, IntegerRangeSpanningEveryIntStaysInBounds) {
  Random r(7);
  bool negative = false, positive = false;
  for (int i = 0; i < draws; ++i) {
    const int v = r.range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
    negative = negative || v < 0;
    positive = positive || v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, EmptyOrReversedIntegerRangeGivesLow) {
  Random r(1);
  const std::pair<int, int> cases[] = {{3, 3}, {5, 2}, {-1, -4}, {0, INT_MIN}, {INT_MAX, INT_MAX}};
  for (auto [lo, hi] : cases)
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(lo, hi), lo) << lo << ", " << hi;
}

TEST(Random, IntegerDrawsSpreadEvenly) {
  Random r(99);
  std::vector<int> hits(4, 0);
  for (int i = 0; i < draws; ++i) ++hits[std::size_t(r.range(0, 4))];
  // With 20000 draws over four values, each count must lie within 1000 of 5000.
  for (int h : hits) EXPECT_NEAR(h, draws / 4, draws / 20);
}

TEST(Random, FloatRangeIsTheClosedIntervalInEitherOrder) {
  struct Case {
    float lo, hi;
  };
  // The third pair is reversed on purpose. Near 1e6 adjacent floats are 0.0625 apart, so the last
  // pair checks that rounding does not push a draw past its end.
  const Case cases[] = {{0.0f, 1.0f}, {-2.5f, -0.5f}, {3.0f, -3.0f}, {0.1f, 0.7f}, {1e6f, 1e6f + 64.0f}};
  Random r(42);
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
    const float lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    // Starting crossed lets the first draw set both extremes.
    float min = hi, max = lo;
    for (int i = 0; i < draws; ++i) {
      const float v = r.range(c.lo, c.hi);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      min = std::min(min, v);
      max = std::max(max, v);
    }
    EXPECT_LT(min - lo, (hi - lo) * 0.01f);
    EXPECT_LT(hi - max, (hi - lo) * 0.01f);
  }
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < draws; ++i) {
    const float v = r.value();
    ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
  }
}

TEST(Random, SameSeedGivesTheSameSequence) {
  // Taken by reference, so the caller's generator advances; that is why a must be reseeded before
  // it can repeat the sequence.
  auto sequence = [](Random& r) {
    std::vector<float> out;
    for (int i = 0; i < 500; ++i) {
      out.push_back(float(r.range(-100, 100)));
      out.push_back(r.range(-1.0f, 1.0f));
      out.push_back(r.value());
    }
    return out;
  };
  Random a(1234), b(1234), c(1235);
  const auto first = sequence(a);
  EXPECT_EQ(first, sequence(b));
  EXPECT_NE(first, sequence(c));
  a.seed(1234);
  EXPECT_EQ(first, sequence(a)) << "reseeding restarts the sequence";

  Log log(false);
  World world(log, 1234);
  EXPECT_EQ(first, sequence(world.random())) << "the world's source takes the world's seed";
}

TEST(Random, AForkIsSeededFromItsSourcesSeedAndSalt) {
  // Taken by value, so the draws advance a copy.
  auto draws_of = [](Random r) {
    std::vector<int> out;
    for (int i = 0; i < 50; ++i) out.push_back(r.range(0, 1 << 20));
    return out;
  };
  const auto forked = draws_of(Random(77).fork(1));
  EXPECT_EQ(forked, draws_of(Random(77).fork(1))) << "same seed and salt, same draws";
  EXPECT_NE(forked, draws_of(Random(77).fork(2)));
  EXPECT_NE(forked, draws_of(Random(78).fork(1)));
  EXPECT_NE(forked, draws_of(Random(77))) << "not the source's own sequence";
  // The constructor's 5 must leave no trace: the fork has to follow the later seed of 77.
  Random reseeded(5);
  reseeded.seed(77);
  EXPECT_EQ(forked, draws_of(reseeded.fork(1))) << "a reseed moves the forks with it";
}

}  // namespace
}  // namespace eng
