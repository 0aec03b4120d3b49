// Handle<Tag>: the engine's one generational handle (pool slot index + generation; generation 0
// is null). A handle outlives what it names safely: when its slot is freed, the pool moves the
// slot's generation on with next_generation, so the old handle no longer matches and tests as
// stale there. Each pool names its own tag, so handles of different pools do not mix:
// ObjectId (World), ColliderHandle (Physics), TweenId (Tweens), JavaClass and JavaObject (Java).
// Traps: `bool(handle)` says only "not null"; whether it is still live is the pool's question.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

template <class Tag>
struct Handle {
  std::uint32_t index = 0;       ///< slot in the owning pool
  std::uint32_t generation = 0;  ///< the slot's generation when issued; 0 = null handle

  explicit operator bool() const { return generation != 0; }
  friend bool operator==(Handle, Handle) = default;
};

/// Moves a freed slot's generation on, skipping 0 (the null handle) when it wraps.
inline void next_generation(std::uint32_t& generation) {
  if (++generation == 0) generation = 1;
}

/// A scene object in its World.
using ObjectId = Handle<struct ObjectTag>;

}  // namespace eng

template <class Tag>
struct std::hash<eng::Handle<Tag>> {
  std::size_t operator()(eng::Handle<Tag> id) const noexcept {
    // 64-bit: the generation in the high half. A 32-bit size_t (armhf) cannot take a shift by
    // 32, so there the generation is spread by a Fibonacci multiplier and mixed into the index.
    if constexpr (sizeof(std::size_t) >= sizeof(std::uint64_t))
      return std::size_t((std::uint64_t(id.generation) << 32) | id.index);
    else
      return std::size_t(id.index ^ (id.generation * 0x9e3779b9u));
  }
};
