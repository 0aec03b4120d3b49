#include "engine/core/number_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define ENG_FLOAT_CHARCONV 1
#else
#define ENG_FLOAT_CHARCONV 0
#endif

namespace eng {

namespace portable_number_text {
namespace {

std::size_t put(char* out, std::size_t at, std::string_view s) {
  std::memcpy(out + at, s.data(), s.size());
  return at + s.size();
}

// Lays out `value`'s shortest digits (fmt prints them, in a layout of its own) the way
// std::to_chars does: fixed or exponent notation, whichever is shorter, fixed on a tie.
// Every form it picks fits NumberText (the exponent form is at most 24 characters with its sign).
template <class T>
std::size_t write_shortest(char* out, T value) {
  std::size_t n = 0;
  if (std::signbit(value)) out[n++] = '-';
  if (std::isnan(value)) return put(out, n, "nan");
  if (std::isinf(value)) return put(out, n, "inf");
  if (value == 0) return put(out, n, "0");

  char printed[NumberText::kCapacity];
  const auto r = fmt::format_to_n(printed, sizeof printed, "{}", std::fabs(value));
  const std::string_view text(printed, std::min(r.size, sizeof printed));

  // The significant digits (no leading or trailing zeros) and the power of ten of the first.
  char digits[NumberText::kCapacity];
  std::size_t count = 0;
  int int_digits = 0, leading_zeros = 0, exponent = 0;
  bool in_fraction = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      in_fraction = true;
    } else if (c == 'e') {
      std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
      break;
    } else {
      if (!in_fraction) ++int_digits;
      if (count == 0 && c == '0') ++leading_zeros;
      else digits[count++] = c;
    }
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  const int e = int_digits - 1 - leading_zeros + exponent;
  const int k = int(count);

  const int exp_digits = std::abs(e) >= 100 ? 3 : 2;
  const int scientific_len = k + (k > 1 ? 1 : 0) + 2 + exp_digits;
  const int fixed_len = e >= 0 ? (k <= e + 1 ? e + 1 : k + 1) : 1 - e + k;
  const std::string_view d(digits, count);
  if (fixed_len <= scientific_len) {
    if (e < 0) {
      n = put(out, n, "0.");
      for (int i = 0; i < -e - 1; ++i) out[n++] = '0';
      return put(out, n, d);
    }
    if (k <= e + 1) {
      // A whole number in fixed notation shows all its digits exactly, as printf("%.0f") does,
      // not the shortest digits padded with zeros (2^60 is 1152921504606846976).
      const auto whole = fmt::format_to_n(out + n, NumberText::kCapacity - n, "{:.0f}", std::fabs(value));
      return n + std::min(whole.size, NumberText::kCapacity - n);
    }
    n = put(out, n, d.substr(0, std::size_t(e) + 1));
    out[n++] = '.';
    return put(out, n, d.substr(std::size_t(e) + 1));
  }
  out[n++] = d[0];
  if (k > 1) {
    out[n++] = '.';
    n = put(out, n, d.substr(1));
  }
  out[n++] = 'e';
  out[n++] = e < 0 ? '-' : '+';
  const int a = std::abs(e);
  if (a >= 100) out[n++] = char('0' + a / 100);
  out[n++] = char('0' + a / 10 % 10);
  out[n++] = char('0' + a % 10);
  return n;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i]) != lower[i]) return false;
  return true;
}

// Whether the whole of `text` is one number in from_chars' general form.
bool well_formed(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  if (equals_lower(text, "inf") || equals_lower(text, "infinity") || equals_lower(text, "nan")) return true;
  if (text.size() >= 5 && equals_lower(text.substr(0, 4), "nan(") && text.back() == ')') {
    for (const char c : text.substr(4, text.size() - 5))
      if (!is_digit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '_') return false;
    return true;
  }
  std::size_t i = 0, mantissa_digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) ++mantissa_digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && is_digit(text[i]); ++i) ++mantissa_digits;
  if (mantissa_digits == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != 'e' && text[i] != 'E') return false;
  if (++i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (!is_digit(text[i])) return false;
  return true;
}

// strtod and strtof read the C locale's decimal point; the text is given it in place of '.'.
template <class T>
bool parse_checked(std::string_view text, T& out) {
  if (!well_formed(text)) return false;
  const char* point = std::localeconv()->decimal_point;
  std::string copy;
  copy.reserve(text.size() + 4);
  for (const char c : text) {
    if (c == '.') copy += point && *point ? point : ".";
    else copy += c;
  }
  errno = 0;
  char* end = nullptr;
  T v;
  if constexpr (std::is_same_v<T, float>) v = std::strtof(copy.c_str(), &end);
  else v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return false;
  // Out of range: overflow, or an underflow that lost the whole value; a subnormal result counts.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return false;
  out = v;
  return true;
}

}  // namespace

std::size_t write(char* out, double value) { return write_shortest(out, value); }
std::size_t write(char* out, float value) { return write_shortest(out, value); }
bool parse(std::string_view text, double& out) { return parse_checked(text, out); }
bool parse(std::string_view text, float& out) { return parse_checked(text, out); }

}  // namespace portable_number_text

namespace {

template <class T>
std::size_t write_number(char* out, T value) {
#if ENG_FLOAT_CHARCONV
  return std::size_t(std::to_chars(out, out + NumberText::kCapacity, value).ptr - out);
#else
  return portable_number_text::write(out, value);
#endif
}

template <class T>
bool read_number(std::string_view text, T& out) {
#if ENG_FLOAT_CHARCONV
  T v;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
#else
  return portable_number_text::parse(text, out);
#endif
}

}  // namespace

NumberText::NumberText(double value) : size_(write_number(chars_, value)) {}
NumberText::NumberText(float value) : size_(write_number(chars_, value)) {}

bool parse_number(std::string_view text, double& out) { return read_number(text, out); }
bool parse_number(std::string_view text, float& out) { return read_number(text, out); }

}  // namespace eng
