#include "engine/core/handle.h"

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

}  // namespace
