// The number at the start of a table line too long for the read buffer, taken character by
// character as the line streams past, and written back as a short text of the same value.
#ifndef TAMREL_WEIGHTS_LONG_NUMBER_H
#define TAMREL_WEIGHTS_LONG_NUMBER_H

#include <stdint.h>

// Digits kept: enough to round any double correctly (the exact decimal of a point halfway
// between two doubles has at most 767 significant digits).
constexpr int LONG_NUMBER_DIGITS = 800;
// The short text: a sign, "0.", the kept digits, one more for what follows them, and "e" with
// the exponent, then the NUL.
constexpr int LONG_NUMBER_TEXT_SIZE = 832;

enum LongNumberPart {
  LONG_NUMBER_SPACE,
  LONG_NUMBER_START,
  LONG_NUMBER_INTEGER,
  LONG_NUMBER_FRACTION,
  LONG_NUMBER_EXPONENT_MARK,
  LONG_NUMBER_EXPONENT_SIGN,
  LONG_NUMBER_EXPONENT,
  LONG_NUMBER_DONE,
};

// The grammar of the number parsers, [sign] digits [. digits] [e [sign] digits] after leading
// blanks, or [sign] digits for a count. What is kept gives the same value as the whole text:
// the significant digits up to LONG_NUMBER_DIGITS, whether a nonzero one follows them, and the
// decimal order.
struct LongNumber {
  LongNumberPart part;
  int integer;  // a count: digits alone
  int negative;
  int any_digit;
  int rest;  // something other than blanks after the number
  int kept;
  int sticky;     // a nonzero digit after the kept ones
  int64_t order;  // the number is 0.<digits> x 10^(order + exponent)
  int64_t exponent;
  int exponent_negative;
  char digits[LONG_NUMBER_DIGITS];
};

// Starts a count (`integer` 1) or a value (0).
void long_number_start(LongNumber* number, int integer);

// Takes the next character of the line; the line end is not given.
void long_number_take(LongNumber* number, char c);

// The number as a short text of the same value into `out` (LONG_NUMBER_TEXT_SIZE bytes): empty
// when the line holds none. A count converts with parse_decimal_int, a value with
// parse_decimal_double.
void long_number_write(const LongNumber* number, char* out);

#endif
