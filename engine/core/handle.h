// ObjectId: a generational handle to a scene object (slot index + generation; generation 0 is
// null). A handle outlives its object safely: once the object is destroyed its slot's generation
// moves on and the handle tests as absent. Resolve it through World.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  ///< 0 = null handle

  explicit operator bool() const { return generation != 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

}  // namespace eng

template <>
struct std::hash<eng::ObjectId> {
  std::size_t operator()(eng::ObjectId id) const noexcept {
    // 64-bit: the generation in the high half. A 32-bit size_t (armhf) cannot take a shift by
    // 32, so there the generation is spread by a Fibonacci multiplier and mixed into the index.
    if constexpr (sizeof(std::size_t) >= sizeof(std::uint64_t))
      return std::size_t((std::uint64_t(id.generation) << 32) | id.index);
    else
      return std::size_t(id.index ^ (id.generation * 0x9e3779b9u));
  }
};
