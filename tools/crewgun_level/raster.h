// Raster: an RGBA picture to draw the level map on — filled and outlined rectangles, lines and
// text in the small built-in bitmap font — written as a PNG.
#pragma once

#include "engine/core/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace crewgun::level_tool {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Raster {
 public:
  Raster(int width, int height, Rgba background);

  int width() const { return w_; }
  int height() const { return h_; }
  Rgba at(int x, int y) const;

  /// Pixels x0 <= x < x1, y0 <= y < y1 (clipped), blended by the colour's alpha.
  void fill(int x0, int y0, int x1, int y1, Rgba c);
  void frame(int x0, int y0, int x1, int y1, Rgba c);
  void hline(int x0, int x1, int y, Rgba c) { fill(x0, y, x1, y + 1, c); }
  void vline(int x, int y0, int y1, Rgba c) { fill(x, y0, x + 1, y1, c); }

  /// Text with its top left at (x, y), each font pixel `size` pixels square.
  void text(int x, int y, const std::string& s, Rgba c, int size = 1);
  /// Width and height the text takes at `size`.
  static int text_width(const std::string& s, int size = 1);
  static int text_height(int size = 1) { return 7 * size; }
  /// Text centred on (cx, cy), over a backing box when `backing` is given.
  void text_centred(int cx, int cy, const std::string& s, Rgba c, int size = 1, const Rgba* backing = nullptr);

  /// Writes the PNG whole or not at all (eng::write_file).
  eng::Result<> write_png(const std::string& file) const;

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

}  // namespace crewgun::level_tool
