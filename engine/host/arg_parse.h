// Command-line reading for the hosts: a table of options, each a flag or an option taking the
// next word, read in order with one form of fault for every host. Numbers are parsed whole:
// "12x" or "" is not a number.
#pragma once

#include "engine/core/result.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

template <class T>
[[nodiscard]] bool parse_number(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

/// A finite decimal number (seconds, frame times), e.g. "0.5" or "1e-2".
[[nodiscard]] inline bool parse_double(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

/// "WIDTHxHEIGHT" with both sides from `min` to `max`.
[[nodiscard]] inline bool parse_size(const std::string& s, int min, int max, int& w, int& h) {
  const auto x = s.find('x');
  return x != std::string::npos && parse_number(s.substr(0, x), w) && parse_number(s.substr(x + 1), h) && w >= min &&
         h >= min && w <= max && h <= max;
}

/// One option of a host's command line.
struct ArgOption {
  std::string_view name;      ///< "--seed"
  std::string_view expected;  ///< what a value must be, for the fault: "a whole number above 0"
  /// Takes the option's value; false when it is not one. Null: a flag, which sets `flag`.
  std::function<bool(const std::string& value)> take;
  bool* flag = nullptr;
};

/// An option whose value is any text.
inline ArgOption text_option(std::string_view name, std::string& out) {
  return {name, {}, [&out](const std::string& v) {
            out = v;
            return true;
          }};
}

inline ArgOption flag_option(std::string_view name, bool& out) { return {name, {}, {}, &out}; }

/// Takes a number of seconds above 0 and at most `max`.
inline std::function<bool(const std::string&)> seconds_to(double& out, double max) {
  return [&out, max](const std::string& v) { return parse_double(v, out) && out > 0 && out <= max; };
}

/// --seed: the World's random seed.
inline ArgOption seed_option(std::uint32_t& out) {
  return {"--seed", "a whole number from 0 to 4294967295", [&out](const std::string& v) { return parse_number(v, out); }};
}

/// Reads `args` against `options`, in order; an error names the first fault: an unknown
/// argument, an option without its value, or a value the option does not take
/// ("--seed: expected a whole number from 0 to 4294967295, got "-1"").
inline Result<> parse_args(const std::vector<std::string>& args, std::span<const ArgOption> options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const ArgOption* o = nullptr;
    for (const ArgOption& c : options)
      if (c.name == a) o = &c;
    if (!o) return Error{"unknown argument \"" + a + "\""};
    if (!o->take) {
      *o->flag = true;
      continue;
    }
    // "--trace --dump x" is a missing value, not a trace file named "--dump".
    if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--"))
      return Error{a + " needs a value"};
    const std::string& v = args[++i];
    if (!o->take(v)) return Error{a + ": expected " + std::string(o->expected) + ", got \"" + v + "\""};
  }
  return {};
}

}  // namespace eng
