// The weight reader's number conversion against std::from_chars and against the conversion it
// replaced, which built a canonical copy of the text for from_chars. Each input is read three
// ways: as the text of a table line; as a decimal built from its bytes (digits, leading zeros,
// point, exponent near the limits of the exact path and of the double range); and as a double
// whose neighbours' midpoint is written out with 15 to 20 significant digits. Every result must
// be the same double, bit for bit. Then all of these texts, one a line, are read back from a file
// by the table reader, whose plain lines take a shorter way than the others.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_choices.h"
#include "support/scratch_path.h"
#include "weights/decimal_text.h"
#include "weights/table_lines.h"

namespace {

using tamrel_fuzz::Choices;
using tamrel_fuzz::require;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The conversion as it was: leading white space and sign, then the number copied into the form
// "0" digits "." digits "e" exponent for from_chars, out-of-range results told apart by order.
double canonical_copy_parse(const char* text) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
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
  while (int_begin < int_end && *int_begin == '0') ++int_begin;
  const int int_digits = static_cast<int>(int_end - int_begin);
  int leading_frac_zeros = 0;
  if (int_digits == 0) {
    while (frac_begin + leading_frac_zeros < frac_end && frac_begin[leading_frac_zeros] == '0') ++leading_frac_zeros;
  }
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
  const std::to_chars_result written = std::to_chars(canon + n, canon + sizeof canon, exponent);
  n = static_cast<int>(written.ptr - canon);
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(canon, canon + n, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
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

std::string bits(double v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", v, static_cast<unsigned long long>(b));
  return text;
}

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The texts checked for one input, to be read back as table lines.
std::vector<std::string> texts;

// The text converted by the reader, by the conversion it replaced, and, when it is a plain
// decimal from its first character, by from_chars itself.
void check_text(const std::string& text, bool plain) {
  texts.push_back(text);
  const char* stop = nullptr;
  const double fast = parse_decimal_double(text.data(), text.data() + text.size(), &stop);
  const double old = canonical_copy_parse(text.c_str());
  require(same(fast, old), "[" + text + "] gives " + bits(fast) + ", the canonical copy " + bits(old));
  require(stop >= text.data() && stop <= text.data() + text.size(), "[" + text + "] stops outside the text");
  require(same(static_cast<float>(fast), static_cast<float>(old)), "[" + text + "] as a float");
  if (plain) {
    double reference = 0.0;
    const std::from_chars_result r =
        std::from_chars(text.data(), text.data() + text.size(), reference, std::chars_format::general);
    if (r.ec == std::errc()) {
      require(same(fast, reference), "[" + text + "] gives " + bits(fast) + ", from_chars " + bits(reference));
      require(r.ptr == stop, "[" + text + "] stops elsewhere than from_chars");
    }
  }
}

// A decimal with the digits of `digits`, `leading` zeros before them, the point after `point`
// of them (none when beyond), and an exponent.
std::string decimal_text(uint64_t digits, int leading, int point, bool with_exponent, int exponent) {
  std::string body = std::string(static_cast<size_t>(leading), '0') + std::to_string(digits);
  if (point >= 0 && point <= static_cast<int>(body.size())) body.insert(static_cast<size_t>(point), ".");
  if (with_exponent) body += "e" + std::to_string(exponent);
  return body;
}

// Exponents where something changes: the exact powers of ten, the double range, its subnormals.
int interesting_exponent(Choices& in) {
  static const int kEdges[] = {0, 15, 16, 22, 23, 37, 38, 290, 308, 309, 310, 320, 323, 324, 325, 340};
  const int edge = kEdges[in.below(sizeof kEdges / sizeof kEdges[0])];
  const int nudge = static_cast<int>(in.below(7)) - 3;
  return (in.byte() & 1 ? -edge : edge) + nudge;
}

uint64_t digits_of(Choices& in, int count) {
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) v = v * 10 + in.below(10);
  return v;
}

}  // namespace

// Every text as a line of a table file, with LF or CR LF after it, read back by the reader: each
// value is the conversion of the whole line.
void check_table_lines() {
  const std::string path = scratch_path("decimal.wt");
  std::string file;
  std::vector<float> expected;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string content = texts[i];
    for (char& c : content) {
      if (c == '\n' || c == TABLE_END_OF_TEXT) c = ' ';
    }
    file += content + (i % 2 == 0 ? "\n" : "\r\n");
    if (i % 2 == 0 && !content.empty() && content.back() == '\r') content.pop_back();
    expected.push_back(
        static_cast<float>(parse_decimal_double(content.data(), content.data() + content.size(), nullptr)));
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  require(out != nullptr, "cannot write " + path);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  static TableLineReader reader;
  require(open_table_lines(&reader, path.c_str()) == 1, "cannot read " + path);
  std::vector<float> values(expected.size() + 1, -1.0f);
  const uint32_t read = read_table_values(&reader, values.data(), static_cast<uint32_t>(values.size()));
  close_table_lines(&reader);
  std::remove(path.c_str());
  require(read == expected.size(),
          "the table reader read " + std::to_string(read) + " of " + std::to_string(expected.size()) + " lines");
  for (size_t i = 0; i < expected.size(); ++i) {
    require(std::memcmp(&values[i], &expected[i], sizeof(float)) == 0,
            "line [" + texts[i] + "] read as " + bits(values[i]) + ", converted alone " + bits(expected[i]));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  texts.clear();
  // The bytes as a table line: at most 20 characters are ever converted.
  const std::string line(reinterpret_cast<const char*>(data), size < 20 ? size : 20);
  check_text(line, false);

  Choices in(data, size);
  for (int round = 0; round < 8 && !in.empty(); ++round) {
    // The exact path itself: every digit count and power of ten it takes, and the first ones it
    // does not.
    const int count = 1 + static_cast<int>(in.below(20));
    const uint64_t digits = digits_of(in, count < 19 ? count : 19);
    const int exponent = static_cast<int>(in.below(51)) - 25;
    double exact = 0.0;
    if (exact_decimal_value(digits, exponent, &exact)) {
      const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
      double reference = 0.0;
      std::from_chars(text.data(), text.data() + text.size(), reference, std::chars_format::general);
      require(same(exact, reference), text + " by the exact path " + bits(exact) + ", from_chars " + bits(reference));
      require(digits < 1000000000000000u && exponent >= -22 && exponent <= 22, text + " took the exact path");
    } else {
      require(digits >= 1000000000000000u || exponent < -22 || exponent > 22,
              std::to_string(digits) + "e" + std::to_string(exponent) + " refused by the exact path");
    }

    // Whole decimals in the reader's grammar, with leading zeros, a point and an exponent.
    const int leading = static_cast<int>(in.below(4)) * static_cast<int>(in.below(6));
    const int point = static_cast<int>(in.below(24)) - 2;
    const bool with_exponent = in.byte() & 1;
    const int e = in.byte() & 1 ? interesting_exponent(in) : exponent;
    std::string text = decimal_text(digits, leading, point, with_exponent, e);
    check_text(text, true);
    check_text("-" + text, true);
    check_text("  +" + text + "\r", false);

    // Near halfway between two doubles: the midpoint of a double and the next one up, written
    // with 15 to 20 significant digits, and nudged in its last digit.
    uint64_t pattern = 0;
    for (int i = 0; i < 8; ++i) pattern = pattern << 8 | in.byte();
    double low = 0.0;
    std::memcpy(&low, &pattern, sizeof low);
    if (!(low == low) || low < 0 || low == std::numeric_limits<double>::infinity()) continue;
    const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
    // Above the largest double the midpoint is an infinity, which prints as "inf": no decimal.
    if (high == std::numeric_limits<double>::infinity()) continue;
    const long double middle = (static_cast<long double>(low) + static_cast<long double>(high)) / 2;
    const int precision = 15 + static_cast<int>(in.below(6));
    char written[64];
    std::snprintf(written, sizeof written, "%.*Le", precision - 1, middle);
    text = written;
    check_text(text, true);
    const size_t last = text.find('e') - 1;
    if (is_digit(text[last])) {
      std::string nudged = text;
      nudged[last] = static_cast<char>(text[last] == '9' ? '8' : text[last] + 1);
      check_text(nudged, true);
    }
  }
  // Near halfway between two floats, in plain decimals of at most 20 characters: where a
  // conversion that is off by one in the double shows in the weight stored.
  for (int round = 0; round < 8 && !in.empty(); ++round) {
    const float low =
        std::ldexp(1.0f + static_cast<float>(in.i32() & 0x7FFFFF) / 8388608.0f, static_cast<int>(in.below(34)) - 12);
    const float high = std::nextafter(low, 2.0f * low);
    const double middle = (static_cast<double>(low) + static_cast<double>(high)) / 2;  // exact
    const int whole = middle < 1 ? 1 : static_cast<int>(std::floor(std::log10(middle))) + 1;
    const int room = 19 - whole;  // characters after the point
    if (room < 1) continue;
    const int decimals = 1 + static_cast<int>(in.below(static_cast<uint32_t>(room)));
    char written[64];
    std::snprintf(written, sizeof written, "%.*f", decimals, middle);
    std::string text = written;
    if (in.byte() & 1) {
      const size_t last = text.size() - 1;
      text[last] = static_cast<char>(text[last] == '9' ? '8' : text[last] + 1);
    }
    check_text(text, true);
    check_text("-" + text, true);
  }
  check_table_lines();
  return 0;
}
