// The scene file's numbers: each written exactly as std::to_chars writes its shortest form, and
// read back by from_chars as the same bits.
#include "shortest_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

using tamrel_host::kLongestDecimal;
using tamrel_host::write_shortest;

template <class T>
std::string library_text(T value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

template <class T>
std::string our_text(T value) {
  char text[kLongestDecimal];
  return std::string(text, write_shortest(text, value));
}

// Empty when `value` is written as to_chars writes it and reads back as the same bits.
template <class T>
std::string fault(T value) {
  const std::string text = our_text(value);
  if (text != library_text(value)) return "written " + text + ", to_chars writes " + library_text(value);
  T back = 0;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), back);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return text + " does not read back";
  if (std::isnan(value) ? !std::isnan(back) : std::memcmp(&back, &value, sizeof value) != 0)
    return text + " reads back as another number";
  return "";
}

template <class T, class Bits>
T from_bits(Bits bits) {
  static_assert(sizeof(T) == sizeof(Bits), "the width of T");
  T value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(ShortestDecimalTest, FloatsAtTheEdges) {
  using limits = std::numeric_limits<float>;
  const float edges[] = {0.0f,
                         -0.0f,
                         limits::denorm_min(),
                         -limits::denorm_min(),
                         from_bits<float>(uint32_t{0x007FFFFF}),  // the greatest denormal
                         limits::min(),
                         limits::max(),
                         -limits::max(),
                         limits::infinity(),
                         -limits::infinity(),
                         limits::quiet_NaN(),
                         1.0f,
                         0.5f,
                         0.25f,
                         2.0f,  // powers of two: a neighbour below nearer than the one above
                         0.1f,
                         1.0f / 3.0f,
                         0.123456f,
                         0.999999f,
                         1e-4f,
                         1e-5f,  // shorter in the scientific form
                         123456.7f,
                         8388607.5f,
                         16777215.0f,
                         16777216.0f,  // 2^24: the first float with neighbours 2 apart
                         16777218.0f,
                         1e10f,
                         3.4028235e38f};
  for (const float value : edges) EXPECT_EQ(fault(value), "") << library_text(value);
}

TEST(ShortestDecimalTest, DoublesAtTheEdgesAndAcrossTheirRange) {
  using limits = std::numeric_limits<double>;
  const double edges[] = {0.0,
                          -0.0,
                          limits::denorm_min(),
                          limits::min(),
                          limits::max(),
                          -limits::max(),
                          limits::infinity(),
                          -limits::infinity(),
                          limits::quiet_NaN(),
                          0.1,
                          0.1 + 0.2,
                          0.01 * 29,  // not the short decimal it is meant to be
                          1e-5,
                          1e-7,
                          123456789.123,
                          1234567890123456.8,
                          4503599627370495.5,  // just below 2^52
                          9007199254740993.0,
                          1e15,
                          1e16,
                          1e20};
  for (const double value : edges) EXPECT_EQ(fault(value), "") << library_text(value);
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(fault(from_bits<double>(random())), "") << i;
    // Short decimals of every length, as coordinates are, and their neighbours.
    const double decimal = static_cast<double>(random() % 100000000000u >> (random() % 40)) / std::pow(10.0, i % 18);
    for (const double value : {decimal, -decimal, std::nextafter(decimal, 0.0), std::nextafter(decimal, 1e300)}) {
      ASSERT_EQ(fault(value), "") << i;
    }
  }
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(fault(i * 0.01), "") << i;  // a grid's coordinates
}

}  // namespace
