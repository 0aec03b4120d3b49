// Number text: floating-point numbers to text and back, the same on every standard library and
// in every locale. The text is std::to_chars' plain form (the shortest digits that read back as
// exactly the value, fixed or exponent notation whichever is shorter, fixed on a tie: "0.1",
// "1.5", "1e+20", "-0", "inf", "nan"); reading takes std::from_chars' general form.
// Where the library has floating-point <charconv> these are std::to_chars and std::from_chars;
// where it lacks them (libc++ 13, as Emscripten 3.1.6 ships it) portable forms stand in that
// give the same texts and values: fmt's shortest digits laid out as to_chars lays them out, and
// strtod/strtof on a checked copy with the locale's decimal point.
// Depends on: fmt (through spdlog, in every build), the C library.
// Traps: integers need none of this (std::to_chars / std::from_chars on integers are in every
// library this code builds with).
#pragma once

#include <cstddef>
#include <string_view>

namespace eng {

/// The text of one number, held in place (no allocation).
class NumberText {
 public:
  explicit NumberText(double value);
  explicit NumberText(float value);

  std::string_view view() const { return {chars_, size_}; }

  /// Longer than any float's or double's text ("-2.2250738585072014e-308" is 24).
  static constexpr std::size_t kCapacity = 32;

 private:
  char chars_[kCapacity];
  std::size_t size_ = 0;
};

/// The whole of `text` read as a number: optional '-', digits with an optional '.', an optional
/// exponent ("e-3"), or inf / infinity / nan (any case). No leading '+' or space, nothing after.
/// False, with `out` unchanged, for anything else and for a value out of the type's range.
[[nodiscard]] bool parse_number(std::string_view text, double& out);
[[nodiscard]] bool parse_number(std::string_view text, float& out);

/// The portable forms, always compiled; the functions above use them only where the library
/// lacks its own (the tests hold them to the library's answers).
namespace portable_number_text {
std::size_t write(char* out, double value);  // `out` has NumberText::kCapacity chars
std::size_t write(char* out, float value);
[[nodiscard]] bool parse(std::string_view text, double& out);
[[nodiscard]] bool parse(std::string_view text, float& out);
}  // namespace portable_number_text

}  // namespace eng
