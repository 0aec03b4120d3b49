// The line that wins level 1 from a fresh store: through the better side of each gate, past the
// hazards, lined up with the block of each wall that it breaks on its way (and with the blocks
// in its lane), into the finish rows. Whole blocks harm the crew like hazards, so the line runs
// into none that it has not lined up with early enough. Scenario tests steer
// along it (by the scripted pointer, or by a script the test writes for the binary).
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace test_support {

/// (track z, x) points, straight between them.
inline constexpr std::pair<float, float> level_one_line[] = {
    {0, 0},          {6, -1.5f},  {14, -1.5f}, {18, 0},    {26, 0},      {31, 1.1f},   {46, 1.1f},
    {50, 2.0f},      {64, 2.0f},  {68, -1.5f}, {146, -1.5f}, {150, 0},   {173.6f, 0.2f}, {176, 1.6f},
    {178, 2.0f},     {186, 2.0f}, {190, 1.0f}, {200, 1.0f}, {205, 0.9f}};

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
