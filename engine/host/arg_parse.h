// Whole-text number parsing for the hosts' command lines: "12x" or "" is not a number.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace eng {

template <class T>
bool parse_number(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

/// A finite decimal number (seconds, frame times), e.g. "0.5" or "1e-2".
inline bool parse_double(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

}  // namespace eng
