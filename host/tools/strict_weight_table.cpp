#include "strict_weight_table.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "file_lines.h"
#include "tamrel_host/lwo_object.h"
#include "tamrel_host/text.h"

namespace tamrel_host {

namespace {

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// A plain decimal ("0.25", "-3", "12.5") of at most 15 digits at the start of [p, end), read
// exactly as from_chars reads it: the digits as a whole number and a power of ten up to 10^15
// are both exact doubles, so one correctly rounded division gives the nearest double. Returns
// where the number ends, or nullptr for any other text (an exponent, more digits, a bare point,
// inf, nan), which from_chars then reads. Inlined into the table's loop, where a call a line
// costs a tenth of the table's reading.
[[gnu::always_inline]] inline const char* plain_decimal(const char* p, const char* end, double* value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0;
  const auto read_digits = [&]() {
    const char* start = p;
    while (p != end && *p >= '0' && *p <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
      ++p;
    }
    count += static_cast<int>(p - start);
    return p != start && count <= 15;
  };
  if (!read_digits()) return nullptr;
  int fraction = 0;
  if (p != end && *p == '.') {
    ++p;
    const int whole = count;
    if (!read_digits()) return nullptr;
    fraction = count - whole;
  }
  const double magnitude = static_cast<double>(digits) / kPowers[fraction];
  *value = negative ? -magnitude : magnitude;
  return p;
}

// The longest plain decimal line read where it stands: 15 digits, a sign, a point and CR LF.
constexpr size_t kPlainLine = 32;

std::string ctrl_z_error(const std::string& path, size_t line) {
  return path + ": line " + std::to_string(line) + ": a Ctrl-Z, which ends the table for the plug-in";
}

// The line of the file's first Ctrl-Z, if it has one and can be read.
std::optional<size_t> ctrl_z_line(const std::string& path) {
  try {
    FileLines lines(path);
    std::string_view line;
    for (size_t number = 1; lines.next(&line); ++number) {
      if (line.find('\x1a') != std::string_view::npos) return number;
    }
  } catch (const InputError&) {
  }
  return std::nullopt;
}

StrictWeightTable read_table(const std::string& path) {
  FileLines lines(path);
  size_t line_number = 0;
  std::string_view line;
  const auto next_line = [&]() {
    if (!lines.next(&line)) return false;
    ++line_number;
    return true;
  };
  const auto fail = [&](const std::string& what) {
    throw InputError(path + ": line " + std::to_string(line_number) + ": " + what);
  };
  StrictWeightTable table;
  if (!next_line()) throw InputError(path + ": the table is empty");
  if (line.find('\x1a') != std::string_view::npos) throw InputError(ctrl_z_error(path, 1));
  table.name = std::string(line);
  if (!next_line()) fail("no count line after the name");
  const std::string_view count_text = trimmed(line);
  uint64_t count = 0;
  const auto parsed = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (parsed.ec != std::errc() || parsed.ptr != count_text.data() + count_text.size() || count_text.empty())
    fail("the count \"" + escaped(std::string(line)) + "\" is not a whole number");
  // A value line takes at least two bytes: the bytes left bound the count before anything is
  // allocated for it.
  if (count > (lines.size() - std::min(lines.offset(), lines.size()) + 1) / 2)
    fail("the count " + std::to_string(count) + " is more than the rest of the file holds lines");
  table.weights.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    // A line that is a plain decimal alone is read where it stands; any other goes the long way.
    double value = 0;
    const std::string_view ahead = lines.ahead(kPlainLine);
    const char* ahead_end = ahead.data() + ahead.size();
    if (const char* number_end = ahead.empty() ? nullptr : plain_decimal(ahead.data(), ahead_end, &value);
        number_end != nullptr && number_end != ahead_end) {
      const bool crlf = *number_end == '\r' && number_end + 1 != ahead_end && number_end[1] == '\n';
      if (*number_end == '\n' || crlf) {
        lines.take(number_end + (crlf ? 2 : 1));
        ++line_number;
        table.weights.push_back(static_cast<float>(value));
        continue;
      }
    }
    if (!next_line())
      fail("the table ends after " + std::to_string(i) + " of its " + std::to_string(count) + " values");
    const std::string_view value_text = trimmed(line);
    const char* text_end = value_text.data() + value_text.size();
    if (plain_decimal(value_text.data(), text_end, &value) != text_end) {
      const auto read = std::from_chars(value_text.data(), value_text.data() + value_text.size(), value);
      if (read.ec != std::errc() || read.ptr != value_text.data() + value_text.size() || value_text.empty())
        fail("\"" + escaped(std::string(line)) + "\" is not wholly a number");
    }
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
      fail("\"" + escaped(std::string(line)) + "\" is beyond a float");
    table.weights.push_back(static_cast<float>(value));
  }
  while (next_line()) {
    if (!trimmed(line).empty()) fail("a line after the table's " + std::to_string(count) + " values");
  }
  return table;
}

}  // namespace

StrictWeightTable read_strict_weight_table(const std::string& path) {
  try {
    return read_table(path);
  } catch (const InputError&) {
    // A Ctrl-Z anywhere is what the table is refused for, whatever else is wrong with it. Every
    // line but the name (searched at once) is refused with one in it, so a table that has one
    // always comes here, and is read again from its start to find the first.
    if (const std::optional<size_t> line = ctrl_z_line(path)) throw InputError(ctrl_z_error(path, *line));
    throw;
  }
}

}  // namespace tamrel_host
