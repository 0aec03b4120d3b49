// The line that wins level 1 from a fresh store: through the better side of each gate, past the
// hazards, onto the blocks the first crew can break, into the finish rows. Scenario tests steer
// along it (by the scripted pointer, or by a script the test writes for the binary).
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace test_support {

/// (track z, x) points, straight between them.
inline constexpr std::pair<float, float> level_one_line[] = {
    {0, 0},       {8, -1.5f},    {44, -1.5f},   {49, 1.5f}, {66, 1.5f},   {70, -1.5f},   {94, -1.5f}, {100, 0},
    {116, 0},     {120, -1.4f},  {150, -1.4f},  {154, 0},   {166, 0},     {172, 1.5f},   {179, 1.5f}, {183, 0},
    {200, 0},     {205, 0.9f}};

/// The line's x at track z (its last x past the end).
inline float level_one_x(float z) {
  const auto& line = level_one_line;
  for (std::size_t i = 1; i < std::size(line); ++i)
    if (z <= line[i].first) {
      const auto [z0, x0] = line[i - 1];
      const auto [z1, x1] = line[i];
      return x0 + (x1 - x0) * (z - z0) / (z1 - z0);
    }
  return line[std::size(line) - 1].second;
}

}  // namespace test_support
