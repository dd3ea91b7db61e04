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
    if (value <= limit) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double parse_decimal_double(const char* text) {
  const char* p = skip_space(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';

  // Copy the part that fits into a canonical form: digits "." digits "e" sign digits.
  char canon[96];
  int n = 0;
  const char* int_begin = p;
  while (is_digit(*p)) ++p;
  const char* int_end = p;
  const char* frac_begin = p;
  const char* frac_end = p;
  if (*p == '.') {
    frac_begin = ++p;
    while (is_digit(*p)) ++p;
    frac_end = p;
  }
  if (int_begin == int_end && frac_begin == frac_end) return 0.0;

  // Significant digits: leading zeros of the integer part dropped, the rest kept in order.
  while (int_begin < int_end && *int_begin == '0') ++int_begin;
  const int int_digits = static_cast<int>(int_end - int_begin);
  int leading_frac_zeros = 0;
  if (int_digits == 0) {
    while (frac_begin + leading_frac_zeros < frac_end && frac_begin[leading_frac_zeros] == '0') ++leading_frac_zeros;
  }
  // Table lines hold at most 20 characters; longer texts keep their first digits, and integer
  // digits beyond those move into the exponent.
  canon[n++] = '0';
  int dropped_int_digits = 0;
  for (const char* q = int_begin; q < int_end; ++q) {
    if (n < 40) {
      canon[n++] = *q;
    } else {
      ++dropped_int_digits;
    }
  }
  canon[n++] = '.';
  for (const char* q = frac_begin; q < frac_end && n < 80 && dropped_int_digits == 0; ++q) canon[n++] = *q;

  int64_t exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    bool exp_negative = false;
    if (*e == '+' || *e == '-') exp_negative = *e++ == '-';
    if (is_digit(*e)) {
      for (; is_digit(*e); ++e) {
        if (exponent < 100000) exponent = exponent * 10 + (*e - '0');
      }
      if (exp_negative) exponent = -exponent;
    }
  }
  exponent += dropped_int_digits;
  canon[n++] = 'e';
  std::to_chars_result written = std::to_chars(canon + n, canon + sizeof canon, exponent);
  n = static_cast<int>(written.ptr - canon);

  double value = 0.0;
  const std::from_chars_result r = std::from_chars(canon, canon + n, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow or underflow: tell them apart by the decimal order of the first significant digit.
    bool all_zero = true;
    for (int i = 0; i < n && canon[i] != 'e'; ++i) {
      if (canon[i] >= '1' && canon[i] <= '9') all_zero = false;
    }
    const int64_t order = int_digits > 0 ? int_digits - 1 + exponent : exponent - leading_frac_zeros - 1;
    value = (!all_zero && order > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

void format_fixed6(double value, char* out, int size) {
  std::to_chars_result r;
  if (value < 1e24 && value > -1e24) {
    r = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, 6);
  } else {
    r = std::to_chars(out, out + size - 1, value, std::chars_format::scientific, 6);
  }
  *(r.ec == std::errc() ? r.ptr : out) = '\0';
}
