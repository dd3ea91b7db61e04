#include "shortest_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace tamrel_host {

namespace {

constexpr double kPowers[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                              1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
constexpr uint64_t kUnits[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000,
                               100000000000000000};
constexpr double kTwoTo52 = 4503599627370496.0;

// x, 0 <= x < 2^52, rounded to a whole number, ties to even, as nearbyint rounds: adding 2^52
// leaves no bits for a fraction, and taking it away again is exact.
double round_to_whole(double x) { return (x + kTwoTo52) - kTwoTo52; }

// The decimal digits of n, 1 for 0.
int decimal_digits(uint64_t n) {
  int count = 1;
  while (count < static_cast<int>(std::size(kUnits)) && n >= kUnits[count]) ++count;
  return count == static_cast<int>(std::size(kUnits)) ? count + decimal_digits(n / kUnits[count - 1]) - 1 : count;
}

// Whether digits / 10^k is no longer written as [-]I.F than as the scientific form M[.M]e±XX,
// which to_chars takes when it is shorter.
bool fixed_is_shortest(uint64_t digits, int k) {
  const int all = decimal_digits(digits);
  const int fixed = k == 0 ? all : (digits < kUnits[k] ? 1 : all - k) + 1 + k;
  int significant = all;
  for (uint64_t d = digits; d % 10 == 0; d /= 10) --significant;
  const int exponent = std::abs(all - 1 - k);
  const int scientific = significant + (significant > 1 ? 1 : 0) + 2 + (exponent >= 100 ? 3 : 2);
  return scientific >= fixed;
}

// The `count` last decimal digits of n, leading zeros included, two at a time.
void write_digits(char* out, uint64_t n, int count) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  for (; count >= 2 && n > 0xFFFFFFFFu; count -= 2, n /= 100) std::memcpy(out + count - 2, kPairs + 2 * (n % 100), 2);
  auto small = static_cast<uint32_t>(n);  // what is left fits 32 bits: cheaper to divide
  for (; count >= 2; count -= 2, small /= 100) std::memcpy(out + count - 2, kPairs + size_t{2} * (small % 100), 2);
  if (count == 1) out[0] = static_cast<char>('0' + small % 10);
}

// [-]I.F of digits / 10^k, with the k digits of F.
char* write_fixed(char* out, bool negative, uint64_t digits, int k) {
  if (negative) *out++ = '-';
  if (k == 0) return std::to_chars(out, out + kLongestDecimal, digits).ptr;
  uint64_t fraction = digits;
  if (digits < kUnits[k]) {  // below 1, as most weights are
    *out++ = '0';
  } else {
    out = std::to_chars(out, out + kLongestDecimal, digits / kUnits[k]).ptr;
    fraction = digits % kUnits[k];
  }
  *out++ = '.';
  write_digits(out, fraction, k);
  return out + k;
}

}  // namespace

// A double that is a short decimal (most coordinates are) as r / 10^k with the least k, where
// to_chars would write it so too: r and 10^k are exact doubles, so r / 10^k rounding to the
// value is what reading the text gives.
char* write_shortest(char* out, double value) {
  if (value == 0 && !std::signbit(value)) {  // the z of every point of a flat mesh
    *out = '0';
    return out + 1;
  }
  const double magnitude = std::fabs(value);
  if (magnitude < 1e15 && magnitude != 0) {
    for (int k = 0; k < static_cast<int>(std::size(kPowers)); ++k) {
      const double product = magnitude * kPowers[k];
      if (product >= kTwoTo52) break;  // no longer a whole number that is exact
      const double scaled = round_to_whole(product);
      // r / 10^k rounding to the value puts r within a few units in the last place of the
      // product: a product farther from a whole number needs no division to be passed over.
      if (std::fabs(product - scaled) > product * 1e-15 || scaled / kPowers[k] != magnitude) continue;
      const auto digits = static_cast<uint64_t>(scaled);
      // From 1 up with a fraction, I.F is always the shorter form.
      if ((k == 0 || digits < kUnits[k]) && !fixed_is_shortest(digits, k)) break;
      return write_fixed(out, std::signbit(value), digits, k);
    }
  }
  return std::to_chars(out, out + kLongestDecimal, value).ptr;
}

// A float through to_chars: an exact test of each number of decimals against the float's
// rounding interval, as a double would be written, took twice as long (95 ns a weight against
// 45) for its chains of dependent floating-point steps and the unforeseeable number of them.
char* write_shortest(char* out, float value) { return std::to_chars(out, out + kLongestDecimal, value).ptr; }

}  // namespace tamrel_host
