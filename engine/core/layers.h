// Layers: the 32 object layers and their names. Layer 2 is "Ignore Raycast", left out of default
// ray casts. Names come from the project settings in content.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

struct Layers {
  static constexpr int count = 32;
  static constexpr int ignore_raycast = 2;
  std::array<std::string, count> names{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};

  /// -1 for an unknown or empty name.
  int index(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < count; ++i)
      if (names[std::size_t(i)] == name) return i;
    return -1;
  }
  /// Mask of the named layers; unknown names add nothing.
  std::uint32_t mask(std::initializer_list<std::string_view> layer_names) const {
    std::uint32_t m = 0;
    for (auto n : layer_names)
      if (int i = index(n); i >= 0) m |= 1u << i;
    return m;
  }
};

}  // namespace eng
