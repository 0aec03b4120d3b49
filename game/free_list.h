// The free lists of the game's pools (bullets, hit effects): handles to the pooled components that
// are not in use, in the order they became free.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <algorithm>
#include <vector>

namespace crewgun {

/// Largest size content may give a pool (bullets per gun, effects of a kind): the shipped levels
/// use 6 bullets per gun and 8 and 4 effects. Larger sizes are refused at load.
inline constexpr int max_pool_size = 256;

/// Takes `c` out of the free list: it is in use.
template <class T>
void take_from_free_list(std::vector<eng::Ref<T>>& list, const eng::Component& c) {
  std::erase_if(list, [&c](const eng::Ref<T>& r) { return r.object_id() == c.object().id(); });
}

/// Puts `c` back at the end of the free list, once only: a second return must not let the pool
/// lend it twice.
template <class T>
void return_to_free_list(std::vector<eng::Ref<T>>& list, T& c) {
  if (std::none_of(list.begin(), list.end(), [&c](const eng::Ref<T>& r) { return r.object_id() == c.object().id(); }))
    list.emplace_back(&c);
}

}  // namespace crewgun
