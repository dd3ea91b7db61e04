// Numbers in weight tables and handle names, the same on every build and in every locale:
// decimal digits with a '.' point, no hexadecimal, no "inf" or "nan" words.
#ifndef TAMREL_WEIGHTS_DECIMAL_TEXT_H
#define TAMREL_WEIGHTS_DECIMAL_TEXT_H

#include <stddef.h>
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

// Appends the decimal digits at `p` to `digits`, each as digits x 10 + digit (modulo 2^64), and
// gives the first character that is not a digit; nothing behind it is read. The leading digits
// of a number (up to nine) are taken two at a time in 32 bits: that halves the chain of
// dependent steps, and on a 32-bit build saves a multiply with carry for each digit. The sum is
// the same.
inline const char* accumulate_digits(const char* p, uint64_t* digits) {
  uint64_t sum = *digits;
  unsigned d = 0;
  unsigned e = 0;
  if (sum < 10000000u) {
    // Below 10^7, a hundred times the sum plus two digits stays below 2^32.
    auto low = static_cast<uint32_t>(sum);
    while ((d = static_cast<unsigned>(p[0] - '0')) <= 9 && (e = static_cast<unsigned>(p[1] - '0')) <= 9 &&
           low < 10000000u) {
      low = low * 100 + d * 10 + e;
      p += 2;
    }
    // An odd digit at the end, still in 32 bits: below 10^8, ten times the sum plus it fits.
    if (low < 100000000u && (d = static_cast<unsigned>(*p - '0')) <= 9) {
      low = low * 10 + d;
      ++p;
    }
    sum = low;
  }
  while ((d = static_cast<unsigned>(*p - '0')) <= 9) {
    sum = sum * 10 + d;
    ++p;
  }
  *digits = sum;
  return p;
}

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
  double m = 0.0;
  if constexpr (sizeof(void*) < sizeof(uint64_t)) {
    // A 32-bit build converts a 64-bit integer through the x87 unit and memory; most values
    // have fewer than ten digits, which convert exactly from 32 bits in one SSE2 instruction.
    m = digits <= 0x7fffffffu ? static_cast<double>(static_cast<int32_t>(digits)) : static_cast<double>(digits);
  } else {
    m = static_cast<double>(digits);
  }
  *value = exponent < 0 ? m / kExactPowersOfTen[-exponent] : m * kExactPowersOfTen[exponent];
  return 1;
}

// Every pair of decimal digits, "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354"
    "555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
static_assert(sizeof kDigitPairs == 201, "every pair from 00 to 99");

// The decimal digits of `value` without leading zeros, as "%u" prints them, written at `out`
// (room for 10); gives the end of the digits. No terminator. In line: a handle name or a scene
// key is made for every point.
inline char* write_decimal_u32(uint32_t value, char* out) {
  int count = 1;
  for (uint32_t bound = 10; count < 10 && value >= bound; bound *= 10) ++count;
  char* const end = out + count;
  char* p = end;
  while (value >= 100) {
    const char* const pair = &kDigitPairs[static_cast<size_t>(value % 100) * 2];
    value /= 100;
    p -= 2;
    p[0] = pair[0];
    p[1] = pair[1];
  }
  if (value >= 10) {
    const char* const pair = &kDigitPairs[static_cast<size_t>(value) * 2];
    p[-2] = pair[0];
    p[-1] = pair[1];
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return end;
}

// As "%d" prints `value`: a '-' before the digits of a negative one (room for 11).
inline char* write_decimal_i32(int32_t value, char* out) {
  if (value >= 0) return write_decimal_u32(static_cast<uint32_t>(value), out);
  *out = '-';
  return write_decimal_u32(0u - static_cast<uint32_t>(value), out + 1);
}

// A number's decimal text in a buffer that is reused for the next number, mostly the one after
// it: a handle name or a scene key for every point, in point order.
struct DecimalCounter {
  char* digits;    // room for 10 digits and the NUL
  uint32_t value;  // the number the digits show
  int length;      // their count; 0 before the first number
};

// Sets the digits to `value` as "%u" prints them, with the NUL. One more than the number shown
// is counted up in place, at the cost of the digits that change; any other is written anew.
inline void set_decimal_counter(DecimalCounter* counter, uint32_t value) {
  char* const d = counter->digits;
  if (counter->length > 0 && value == counter->value + 1u && value != 0) {
    int i = counter->length - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {  // every digit was a 9: a 1 and as many zeros
      d[0] = '1';
      d[counter->length++] = '0';
    }
  } else {
    counter->length = static_cast<int>(write_decimal_u32(value, d) - d);
  }
  d[counter->length] = '\0';
  counter->value = value;
}

// `value` with six decimals, as "%f" prints it in the C locale. `out` holds at least 32 bytes;
// larger magnitudes than 1e24 are printed in exponent form so that the text always fits.
void format_fixed6(double value, char* out, int size);

#endif
