// Numbers in weight tables and handle names, the same on every build and in every locale:
// decimal digits with a '.' point, no hexadecimal, no "inf" or "nan" words.
#ifndef TAMREL_WEIGHTS_DECIMAL_TEXT_H
#define TAMREL_WEIGHTS_DECIMAL_TEXT_H

#include <stdint.h>

// Leading white space, an optional sign and the digits up to the first other character; no
// digits give 0. Values beyond the 32-bit range are held at its ends.
int32_t parse_decimal_int(const char* text);

// The number at the start of [first, last): leading white space, then
// [sign] digits [. digits] [e [sign] digits]; conversion stops at the first character that does
// not fit, and nothing that fits gives 0. Correctly rounded; values too large for a double give
// an infinity of their sign, values too small a zero of their sign. `stop`, when given, is set
// to the character after the number, or to `first` when nothing fits.
double parse_decimal_double(const char* first, const char* last, const char** stop);

// Every power of ten up to 10^22 is exactly a double; 10^15 is the first number of 16 digits.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kLargestExactPower = 22;
inline constexpr uint64_t kSixteenDigits = 1000000000000000u;

// digits x 10^exponent by one exact operation, which is correctly rounded: 1 with the result in
// `value` when `digits` has at most 15 decimal digits and the power of ten is at most 22, else
// 0 and `value` is untouched. In line: the weight-table reader takes it for every value.
inline int exact_decimal_value(uint64_t digits, int exponent, double* value) {
  if (digits >= kSixteenDigits || exponent < -kLargestExactPower || exponent > kLargestExactPower) return 0;
  // Both operands are exact (digits < 2^53), so the one rounding is that of the operation.
  const double m = static_cast<double>(digits);
  *value = exponent < 0 ? m / kExactPowersOfTen[-exponent] : m * kExactPowersOfTen[exponent];
  return 1;
}

// `value` with six decimals, as "%f" prints it in the C locale. `out` holds at least 32 bytes;
// larger magnitudes than 1e24 are printed in exponent form so that the text always fits.
void format_fixed6(double value, char* out, int size);

#endif
