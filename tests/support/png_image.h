// PngImage: a picture the game wrote (a screenshot), read back as 8-bit pixels with stb_image.
// Traps: it compiles stb_image into the including test (static functions), so a test includes
// it once and no other copy of stb_image.
#pragma once

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace test_support {

struct PngImage {
  int w = 0, h = 0;
  int channels = 0;  ///< 3: RGB, 4: RGBA
  std::vector<std::uint8_t> pixels;
  /// The pixel at column x, row y (from the top).
  const std::uint8_t* at(int x, int y) const {
    return &pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(channels)];
  }
};

/// The PNG at `p` with `channels` 8-bit channels a pixel, or nothing when it cannot be read.
inline std::optional<PngImage> read_png(const std::filesystem::path& p, int channels) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(p.c_str(), &w, &h, &n, channels);
  if (!data) return std::nullopt;
  PngImage png{w, h, channels,
               std::vector<std::uint8_t>(data, data + std::size_t(w) * std::size_t(h) * std::size_t(channels))};
  stbi_image_free(data);
  return png;
}

}  // namespace test_support
