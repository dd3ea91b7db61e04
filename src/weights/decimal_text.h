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

// digits x 10^exponent by one exact operation, which is correctly rounded: 1 with the result in
// `value` when `digits` has at most 15 decimal digits and the power of ten is at most 22, else
// 0 and `value` is untouched.
int exact_decimal_value(uint64_t digits, int exponent, double* value);

// `value` with six decimals, as "%f" prints it in the C locale. `out` holds at least 32 bytes;
// larger magnitudes than 1e24 are printed in exponent form so that the text always fits.
void format_fixed6(double value, char* out, int size);

#endif
