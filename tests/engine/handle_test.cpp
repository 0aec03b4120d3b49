#include "engine/core/handle.h"
#include "engine/java/java.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

namespace {

using eng::ObjectId;

// A slot reused with a new generation is a different object; on a 32-bit size_t the generation
// still has to reach the hash.
TEST(ObjectIdHash, EveryIndexAndGenerationCountsInTheHash) {
  const std::hash<ObjectId> hash;
  const ObjectId ids[] = {{1, 1}, {1, 2}, {2, 1}, {0, 1}, {1, 0x80000000u}, {0xffffffffu, 1}, {7, 0xffffffffu}};
  std::unordered_set<std::size_t> seen;
  for (ObjectId id : ids) {
    EXPECT_TRUE(seen.insert(hash(id)).second) << "index " << id.index << " generation " << id.generation;
    EXPECT_EQ(hash(id), hash(ObjectId{id.index, id.generation}));
  }
}

// One null rule for every pool's handle: generation 0 is null, whatever the index (the Java
// bridge's handles once tested the index, so {1, 0} passed for a live one).
TEST(Handle, GenerationZeroIsNullForEveryPool) {
  EXPECT_FALSE(ObjectId{});
  EXPECT_FALSE((ObjectId{5, 0}));
  EXPECT_FALSE((eng::JavaObject{1, 0}));
  EXPECT_FALSE((eng::JavaClass{3, 0}));
  EXPECT_FALSE((eng::ColliderHandle{2, 0}));
  EXPECT_FALSE((eng::TweenId{4, 0}));
  EXPECT_TRUE((eng::JavaObject{0, 1}));
  EXPECT_TRUE((ObjectId{0, 1}));
}

// A slot freed 2^32 times wraps past the null value instead of issuing a handle that tests null.
TEST(Handle, NextGenerationSkipsZeroWhenItWraps) {
  std::uint32_t generation = 0xfffffffeu;
  eng::next_generation(generation);
  EXPECT_EQ(generation, 0xffffffffu);
  eng::next_generation(generation);
  EXPECT_EQ(generation, 1u);
}

}  // namespace
