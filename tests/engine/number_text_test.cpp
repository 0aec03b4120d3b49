#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace eng {
namespace {

std::string portable(double v) {
  char out[NumberText::kCapacity];
  return {out, portable_number_text::write(out, v)};
}

std::string portable(float v) {
  char out[NumberText::kCapacity];
  return {out, portable_number_text::write(out, v)};
}

TEST(NumberText, WritesTheShortestTextInToCharsLayout) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  };
  const Case doubles[] = {
      {0.0, "0"},      {-0.0, "-0"},          {1.5, "1.5"},           {-2.25, "-2.25"},     {0.1, "0.1"},
      {100.0, "100"},  {1e10, "1e+10"},       {123456.0, "123456"},   {1e-5, "1e-05"},      {0.001, "0.001"},
      {1e21, "1e+21"}, {5e-324, "5e-324"},    {1.7976931348623157e308, "1.7976931348623157e+308"},
      {inf, "inf"},    {-inf, "-inf"},        {std::nan(""), "nan"},  {0.30000000000000004, "0.30000000000000004"},
      // a whole number whose fixed form is no longer than its exponent form shows every digit
      {1152921504606846976.0, "1152921504606846976"}, {123456789012345680.0, "123456789012345680"},
  };
  for (const Case& c : doubles) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(c.value).view(), c.text);
    EXPECT_EQ(portable(c.value), c.text);
  }
  // The gun's sideways speed grows by 0.1 a step in float and shows as the float's own digits.
  const Case floats[] = {{0.7f, "0.7"}, {0.70000005f, "0.70000005"}, {1.2000002f, "1.2000002"},
                         {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}, {16777216.0f, "16777216"}};
  for (const Case& c : floats) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(float(c.value)).view(), c.text);
    EXPECT_EQ(portable(float(c.value)), c.text);
  }
}

// The portable text of `v` reads back to the same bits and, where the library has floating
// to_chars, is the library's text.
template <typename T>
void round_trips(T v) {
  const std::string text = portable(v);
  T back = 0;
  ASSERT_TRUE(portable_number_text::parse(text, back)) << text;
  if (!std::isnan(v)) {
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
  }
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char lib[64];
  ASSERT_EQ(text, std::string_view(lib, std::size_t(std::to_chars(lib, lib + sizeof lib, v).ptr - lib)));
#endif
}

// The portable forms give the library's texts and read them back to the same bits, over a
// fixed sample of every kind of value (random bit patterns: tiny, huge, subnormal, NaN).
TEST(NumberText, PortableFormsMatchTheLibraryAndRoundTrip) {
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    float f;
    const auto low = std::uint32_t(bits);
    std::memcpy(&f, &low, sizeof f);
    const double decimal = double(std::int64_t(bits % 2000001) - 1000000) / 1000.0;
    for (const double v : {d, decimal}) ASSERT_NO_FATAL_FAILURE(round_trips(v));
    for (const float v : {f, float(decimal)}) ASSERT_NO_FATAL_FAILURE(round_trips(v));
  }
}

TEST(NumberText, ReadsOnlyAWholeNumber) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"40", true, 40},      {"-1.5", true, -1.5}, {"1.", true, 1},        {".5", true, 0.5},
      {"2e3", true, 2000},   {"2E-3", true, 0.002}, {"1e+2", true, 100},   {"1e-310", true, 1e-310},
      {"", false, 0},        {"-", false, 0},      {".", false, 0},        {"+1", false, 0},
      {" 1", false, 0},      {"1 ", false, 0},     {"1e", false, 0},       {"1e+", false, 0},
      {"1.5px", false, 0},   {"0x10", false, 0},   {"1,5", false, 0},      {"1e400", false, 0},
      {"1e-400", false, 0},  {"nan(", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double lib = -7, port = -7;
    EXPECT_EQ(parse_number(c.text, lib), c.ok);
    EXPECT_EQ(portable_number_text::parse(c.text, port), c.ok);
    EXPECT_EQ(lib, c.ok ? c.value : -7);  // unchanged on failure
    EXPECT_EQ(port, c.ok ? c.value : -7);
    float f = -7;
    EXPECT_EQ(portable_number_text::parse(c.text, f), c.ok && c.value != 1e-310);  // 1e-310 is below float
  }
  for (const char* special : {"inf", "-INF", "Infinity", "nan", "NaN(x_1)"}) {
    double lib = 0, port = 0;
    EXPECT_TRUE(parse_number(special, lib)) << special;
    EXPECT_TRUE(portable_number_text::parse(special, port)) << special;
    EXPECT_EQ(std::isnan(lib), std::isnan(port)) << special;
  }
  float big = 0;
  EXPECT_FALSE(parse_number("1e39", big));  // beyond float, though a double holds it
  EXPECT_FALSE(portable_number_text::parse("1e39", big));
}

}  // namespace
}  // namespace eng
