/*
 * Converts decimal text to a 32-bit integer or a double, and a double back to text, without regard
 * to the locale. The integer parser reads up to a terminating zero, while the double parser stays
 * within first and last and reports where it stopped. It gathers digits and exponent in one pass,
 * tries an exact conversion for short numbers and leaves the rest to std::from_chars.
 */
#include "weights/decimal_text.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_space(const char* p) {
  while (is_space(*p)) ++p;
  return p;
}

}  // namespace

int32_t parse_decimal_int(const char* text) {
  const char* p = skip_space(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  const int64_t limit = int64_t{1} << 31;
  for (; is_digit(*p); ++p) {
    // Once past 2^31 the value stops growing, which keeps it far inside 64 bits and still out of
    // range for the clamps below: "99999999999" stops at 9999999999 and gives 2147483647.
    if (value <= limit) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace {

// Digits beyond this many cannot take the exact path; they are counted, not accumulated.
constexpr int kAccumulatedDigits = 19;

}  // namespace

double parse_decimal_double(const char* first, const char* last, const char** stop) {
  const char* p = first;
  while (p < last && is_space(*p)) ++p;
  bool negative = false;
  if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* number = p;

  uint64_t digits = 0;
  int significant = 0;  // digits from the first nonzero one on
  int int_digits = 0;   // integer digits without leading zeros
  int frac_digits = 0;  // every digit after the point
  int leading_frac_zeros = 0;
  bool any_digit = false;
  for (; p < last && is_digit(*p); ++p) {
    any_digit = true;
    const int d = *p - '0';
    if (significant == 0 && d == 0) continue;
    // Nineteen digits always fit 64 bits. For "0.00123" digits is 123 and frac_digits 5, so the
    // value is 123 times 10^-5.
    if (++significant <= kAccumulatedDigits) digits = digits * 10 + static_cast<uint64_t>(d);
    ++int_digits;
  }
  if (p < last && *p == '.') {
    const char* frac = ++p;
    for (; p < last && is_digit(*p); ++p) {
      const int d = *p - '0';
      ++frac_digits;
      if (significant == 0 && d == 0) {
        ++leading_frac_zeros;
        continue;
      }
      if (++significant <= kAccumulatedDigits) digits = digits * 10 + static_cast<uint64_t>(d);
    }
    any_digit = any_digit || p > frac;
  }
  // A lone sign or point is no number: stop goes back to first, before any skipped space.
  if (!any_digit) {
    if (stop != nullptr) *stop = first;
    return 0.0;
  }

  int32_t exponent = 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    bool exp_negative = false;
    if (e < last && (*e == '+' || *e == '-')) exp_negative = *e++ == '-';
    // An exponent counts only if it has a digit; "2e+" gives 2 and stops at the e.
    if (e < last && is_digit(*e)) {
      // Held near a million: far beyond any double, and no overflow.
      for (; e < last && is_digit(*e); ++e) {
        if (exponent < 100000) exponent = exponent * 10 + (*e - '0');
      }
      if (exp_negative) exponent = -exponent;
      p = e;
    }
  }
  if (stop != nullptr) *stop = p;

  double value = 0.0;
  if (significant == 0) {
    // a zero of its sign
  } else if (significant > 15 || !exact_decimal_value(digits, exponent - frac_digits, &value)) {
    // Parsing starts after the sign, since from_chars refuses a leading plus.
    const std::from_chars_result r = std::from_chars(number, p, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
      // Overflow or underflow: tell them apart by the decimal order of the first significant digit.
      const int64_t order =
          int_digits > 0 ? int_digits - 1 + int64_t{exponent} : int64_t{exponent} - leading_frac_zeros - 1;
      // "1e400" has order 400 and becomes infinity; "0.001e-400" has order -403 and becomes zero.
      value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
      value = 0.0;
    }
  }
  return negative ? -value : value;
}

void format_fixed6(double value, char* out, int size) {
  std::to_chars_result r;
  // Fixed notation is kept below 1e24 in magnitude, so it needs at most 32 characters and the
  // terminator. NaN fails both comparisons and takes the other branch. If the text does not fit,
  // out becomes an empty string; size must be at least 1.
  if (value < 1e24 && value > -1e24) {
    r = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, 6);
  } else {
    r = std::to_chars(out, out + size - 1, value, std::chars_format::scientific, 6);
  }
  *(r.ec == std::errc() ? r.ptr : out) = '\0';
}
