/*
 * Parses a number one character at a time, so a line of any length needs only the fixed-size
 * LongNumber. long_number_start must come first; long_number_take then moves `part` only forward,
 * while take_digit gathers the digits and the decimal order. long_number_write just reads that
 * state and may follow any character.
 */
#include "weights/long_number.h"

#include <string.h>

#include <charconv>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A count needs no more digits to pass the largest 32-bit value.
constexpr int kKeptCountDigits = 12;
constexpr int64_t kHeldExponent = 1000000000000000;  // far beyond any line
constexpr int64_t kWrittenExponent = 999999;         // what the number parser takes whole

void take_digit(LongNumber* n, char c, int in_integer) {
  n->any_digit = 1;
  if (n->kept == 0 && !n->sticky && c == '0') {
    if (!in_integer) --n->order;  // a zero after the point, before the first significant digit
    return;
  }
  if (n->kept < (n->integer ? kKeptCountDigits : LONG_NUMBER_DIGITS)) {
    n->digits[n->kept++] = c;
  } else if (c != '0') {
    n->sticky = 1;
  }
  // Counted for digits that are not kept too: 0012.5 keeps 125 with order 2 and is written as
  // 0.125e2.
  if (in_integer) ++n->order;
}

}  // namespace

void long_number_start(LongNumber* n, int integer) {
  n->part = LONG_NUMBER_SPACE;
  n->integer = integer;
  n->negative = n->any_digit = n->rest = n->kept = n->sticky = n->exponent_negative = 0;
  n->order = n->exponent = 0;
}

void long_number_take(LongNumber* n, char c) {
  const bool digit = c >= '0' && c <= '9';
  switch (n->part) {
    case LONG_NUMBER_SPACE:
      if (is_blank(c)) return;
      n->part = LONG_NUMBER_START;
      [[fallthrough]];
    case LONG_NUMBER_START:
      // Moving on before the sign test allows one sign only: "+-5" ends at the '-' without a digit
      // and gives an empty text.
      n->part = LONG_NUMBER_INTEGER;
      if (c == '+' || c == '-') {
        n->negative = c == '-';
        return;
      }
      [[fallthrough]];
    case LONG_NUMBER_INTEGER:
      if (digit) {
        take_digit(n, c, 1);
        return;
      }
      if (!n->integer && c == '.') {
        n->part = LONG_NUMBER_FRACTION;
        return;
      }
      if (!n->integer && n->any_digit && (c == 'e' || c == 'E')) {
        n->part = LONG_NUMBER_EXPONENT_MARK;
        return;
      }
      break;
    case LONG_NUMBER_FRACTION:
      if (digit) {
        take_digit(n, c, 0);
        return;
      }
      if (n->any_digit && (c == 'e' || c == 'E')) {
        n->part = LONG_NUMBER_EXPONENT_MARK;
        return;
      }
      break;
    case LONG_NUMBER_EXPONENT_MARK:
      if (c == '+' || c == '-') {
        n->exponent_negative = c == '-';
        n->part = LONG_NUMBER_EXPONENT_SIGN;
        return;
      }
      [[fallthrough]];
    case LONG_NUMBER_EXPONENT_SIGN:
      if (!digit) {
        n->rest = 1;  // an 'e' without digits is no part of the number
        break;
      }
      n->part = LONG_NUMBER_EXPONENT;
      [[fallthrough]];
    case LONG_NUMBER_EXPONENT:
      if (digit) {
        // Testing before the multiplication keeps the exponent below 10^16, far from overflow;
        // further digits are read but dropped.
        if (n->exponent < kHeldExponent) n->exponent = n->exponent * 10 + (c - '0');
        return;
      }
      break;
    case LONG_NUMBER_DONE:
      break;
  }
  // The ending character and those after it come here, so "12 x" sets `rest` and "12 " does not.
  n->part = LONG_NUMBER_DONE;
  if (!is_blank(c)) n->rest = 1;
}

void long_number_write(const LongNumber* n, char* out) {
  char* p = out;
  if (n->any_digit) {
    if (n->negative) *p++ = '-';
    if (n->kept == 0) {
      *p++ = '0';
    } else if (n->integer) {
      memcpy(p, n->digits, static_cast<size_t>(n->kept));
      p += n->kept;
    } else {
      *p++ = '0';
      *p++ = '.';
      memcpy(p, n->digits, static_cast<size_t>(n->kept));
      p += n->kept;
      // One 1 stands for any nonzero tail, so a value just above a halfway point does not round as
      // a tie.
      if (n->sticky) *p++ = '1';
      // Summed before the limits apply, because the two can cancel: 2000000 zeros after the point
      // with e2000001 leave an exponent of 1.
      int64_t e = n->order + (n->exponent_negative ? -n->exponent : n->exponent);
      if (e > kWrittenExponent) e = kWrittenExponent;
      if (e < -kWrittenExponent) e = -kWrittenExponent;
      *p++ = 'e';
      p = std::to_chars(p, out + LONG_NUMBER_TEXT_SIZE - 1, e).ptr;
    }
  }
  *p = '\0';
}
