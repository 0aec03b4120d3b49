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
    {0, 0},          {9, -1.2f},  {15, -2.2f},  {40, -2.2f},  {47, -1.6f},  {60, -1.6f},  {66, 0},
    {82, 0},         {86, 1.6f},  {95, 1.6f},   {99, 0},      {116, 0},     {119, 1.6f},  {128, 1.6f},
    {132, -1.0f},    {136, -1.0f}, {140, 0},    {148, 0},     {150, -1.3f}, {154, -1.3f}, {156, 0},
    {172, 0},        {175, 1.2f}, {180, 1.2f},  {183, 0},     {200, 0},     {205, 0.9f}};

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
