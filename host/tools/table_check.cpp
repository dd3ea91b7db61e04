#include "table_check.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "tamrel_host/text.h"
#include "weights/load_report.h"
#include "weights/table_lines.h"
#include "weights/zero_alloc.h"

using tamrel_host::escaped;
using tamrel_host::float_text;

namespace {

// The plug-in's report when its weight table cannot be allocated.
constexpr const char* kNoTableText = "DEBUG: couldn't allocate w_table";

// The largest block a 32-bit host can be sure to give the weight table. A 32-bit program has
// 2 GiB of address space, shared with its libraries, its heap and what it has loaded: the
// stand-in host under Wine, with nothing else loaded, finds a table of 146,900,000 weights
// (560 MiB) in one block and none of 147,000,000. A host application with its own libraries and
// a scene has less, and how much less varies: half of that, to a power of two, 256 MiB
// (67,108,864 weights, far beyond any mesh).
constexpr uint64_t kMeasuredBlockMiB = 560;
constexpr uint64_t kSureBlockBytes = uint64_t{256} << 20;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Where the first Ctrl-Z of a file stands, which ends the table there: its line and what its line
// holds after it.
struct EndOfText {
  bool found = false;
  int line = 1;
  std::string rest;  // up to the line feed, blanks included
};

EndOfText find_end_of_text(const std::string& path) {
  EndOfText eot;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return eot;
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != TABLE_END_OF_TEXT) {
    if (c == '\n') ++eot.line;
  }
  if (c == TABLE_END_OF_TEXT) {
    eot.found = true;
    while ((c = std::fgetc(file)) != EOF && c != '\n') eot.rest += static_cast<char>(c);
  }
  std::fclose(file);
  return eot;
}

// Whether the digits before any exponent in [begin, end) are not all zeros.
bool has_nonzero_digit(const char* begin, const char* end) {
  for (const char* p = begin; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '1' && *p <= '9') return true;
  }
  return false;
}

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The count line as the plug-in's line reader gives it, read on its own: the plug-in keeps only
// the count it converts.
struct CountLine {
  bool over_buffer = false;  // `text` is then the count's short form
  bool rest = false;         // of a line longer than the buffer: something other than blanks after the count
  std::string text;
};

CountLine read_count_line(const std::string& path) {
  CountLine count_line;
  auto reader = std::make_unique<TableLineReader>();
  if (!open_table_lines(reader.get(), path.c_str())) return count_line;
  TableLine line;
  if (next_table_line_view(reader.get(), &line) && next_whole_table_line(reader.get(), &line, 1)) {
    count_line.over_buffer = line.over_buffer != 0;
    count_line.rest = line.rest != 0;
    count_line.text.assign(line.text, static_cast<size_t>(line.length));
  }
  close_table_lines(reader.get());
  return count_line;
}

// Names a count line that is not wholly a count, [sign] digits between blanks: what the plug-in
// read of it and what it ignored. True when it is not.
bool note_count_line(const CountLine& count_line, int line_number, int32_t count, std::ostream& out) {
  if (count_line.over_buffer) {
    if (!count_line.rest) return false;
    out << "line " << line_number << ": a count line of more than " << TABLE_READ_BYTES
        << " characters is not wholly a number: read as " << count << "\n";
    return true;
  }
  const std::string number = trimmed(count_line.text);
  size_t stop = 0;
  if (stop < number.size() && (number[stop] == '+' || number[stop] == '-')) ++stop;
  const size_t digits_begin = stop;
  while (stop < number.size() && number[stop] >= '0' && number[stop] <= '9') ++stop;
  if (stop == digits_begin) stop = 0;
  if (stop == number.size()) return false;
  const std::string ignored = trimmed(number.substr(stop));
  if (stop == 0) {
    out << "line " << line_number << ": no count, read as 0, ignored \"" << escaped(ignored) << "\"\n";
  } else {
    out << "line " << line_number << ": the count \"" << escaped(number) << "\" is not wholly a number: read \""
        << escaped(number.substr(0, stop)) << "\" as " << count << ", ignored \"" << escaped(ignored) << "\"\n";
  }
  return true;
}

// 1st, 2nd, 3rd, 4th, 11th, 21st.
std::string ordinal(uint32_t n) {
  const uint32_t tens = n % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// What the value lines tell, line by line, as the plug-in's reading meets them.
struct ValueLines {
  std::ostream& out;
  int line_number;
  int partial = 0;  // lines that are not wholly a number
  int unfit = 0;    // numbers that a 32-bit float cannot hold
  int outside = 0;  // weights outside 0 to 1

  static void seen(void* context, uint32_t index, const TableLine* line, const char* stop, float weight) {
    static_cast<ValueLines*>(context)->note(index, *line, stop, weight);
  }

  void note(uint32_t i, const TableLine& value_line, const char* stop, float weight) {
    ++line_number;
    if (value_line.over_buffer) {
      note_over_buffer(i, value_line, stop, weight);
    } else {
      note_line(i, value_line, stop, weight);
    }
    if (stop == value_line.text) return;
    // A number the float cannot hold is not what the file says: a table holds no infinity, and a
    // number with a nonzero digit is no zero.
    if (std::isinf(weight) || (weight == 0.0f && has_nonzero_digit(value_line.text, stop))) {
      ++unfit;
      out << "line " << line_number << ": point " << i << ": \"" << escaped(number_text(value_line, stop))
          << "\" does not fit a 32-bit float: read as " << float_text(weight) << "\n";
    }
    if (!(weight >= 0.0f && weight <= 1.0f)) {
      ++outside;
      out << "line " << line_number << ": point " << i << ": weight " << float_text(weight) << " is outside 0 to 1\n";
    }
  }

  // The number as the line holds it, without the blanks before it.
  static std::string number_text(const TableLine& value_line, const char* stop) {
    const char* number = value_line.text;
    while (number < stop && is_space(*number)) ++number;
    return std::string(number, stop);
  }

  // A line longer than the read buffer, of which only its number is kept: it is not printed.
  void note_over_buffer(uint32_t i, const TableLine& value_line, const char* stop, float weight) {
    if (stop == value_line.text) {
      ++partial;
      out << "line " << line_number << ": point " << i << ": no number in a line of more than " << TABLE_READ_BYTES
          << " characters, read as 0\n";
    } else if (value_line.rest) {
      ++partial;
      out << "line " << line_number << ": point " << i << ": a line of more than " << TABLE_READ_BYTES
          << " characters is not wholly a number: read as " << float_text(weight) << "\n";
    }
  }

  void note_line(uint32_t i, const TableLine& value_line, const char* stop, float weight) {
    const char* const end = value_line.text + value_line.length;
    // Blanks around the number are no part of it, and nothing is lost with them.
    const char* number = value_line.text;
    while (number < stop && is_space(*number)) ++number;
    const char* ignored = stop;
    while (ignored < end && is_space(*ignored)) ++ignored;
    const char* ignored_end = end;
    while (ignored_end > ignored && is_space(ignored_end[-1])) --ignored_end;
    const std::string ignored_text(ignored, ignored_end);
    if (stop == value_line.text) {
      ++partial;
      out << "line " << line_number << ": point " << i << ": no number, read as 0";
      if (!ignored_text.empty()) out << ", ignored \"" << escaped(ignored_text) << "\"";
      out << "\n";
    } else if (!ignored_text.empty()) {
      ++partial;
      out << "line " << line_number << ": point " << i << ": \"" << escaped(std::string(number, ignored_end))
          << "\" is not wholly a number: read \"" << escaped(std::string(number, stop)) << "\" as "
          << float_text(weight) << ", ignored \"" << escaped(ignored_text) << "\"\n";
    }
  }
};

}  // namespace

int check_weight_table(const std::string& path, std::ostream& out) {
  // The reader's buffer is large; keep it off the stack.
  auto reader = std::make_unique<TableLineReader>();
  if (!open_table_lines(reader.get(), path.c_str())) {
    out << "cannot open " << path << "\n";
    out << "the plug-in would show: \"Error! File not opened.\"\n";
    return 2;
  }
  char line[TABLE_LINE_CHARS + 1] = {0};
  int cut = 0;
  int line_number = 0;

  // Only the name is ever cut: the count and the value lines are read whole.
  if (next_table_line(reader.get(), line, &cut)) {
    ++line_number;
    out << "name: \"" << escaped(line) << "\"\n";
    if (cut) {
      out << "line " << line_number << ": the name is cut after " << TABLE_LINE_CHARS
          << " characters (its line feed and anything after them are not read)\n";
    }
  } else {
    out << "name: none, the file is empty (the map keeps the name it had)\n";
  }

  int32_t count = 0;
  int digits = 0;
  bool count_partial = false;  // the count line is not wholly a number
  int count_line_number = 0;
  if (read_table_count(reader.get(), &count, &digits)) {
    count_line_number = ++line_number;
    count_partial = note_count_line(read_count_line(path), line_number, count, out);
    if (!digits && !count_partial) out << "line " << line_number << ": no count, read as 0\n";
  }
  const auto declared = static_cast<uint32_t>(count);
  out << "declared: " << count;
  if (count < 0) out << " (taken as " << declared << ")";
  out << "\n";

  uint32_t found = 0;
  bool table = declared != 0;
  const uint64_t table_bytes = uint64_t{declared} * sizeof(float);
  if (table && table_bytes >= ALLOC_LIMIT_BYTES) {
    table = false;
    out << "the table of " << declared << " weights is too large: the plug-in would show "
        << "\"" << kNoTableText << "\" and read no value\n";
  }
  const bool unsure = table && table_bytes >= kSureBlockBytes;
  if (unsure) {
    out << "line " << line_number << ": the table of " << declared << " weights takes " << table_bytes
        << " bytes, more than a 32-bit host can be sure to have in one block (" << (kSureBlockBytes >> 20)
        << " MiB, half of the " << kMeasuredBlockMiB
        << " MiB that the stand-in host found free in one block under Wine, rounded down to a power of two): "
        << "the plug-in may show \"" << kNoTableText << "\" and read no value\n";
  }
  ValueLines values{out, line_number};
  if (table) found = read_table_values_seen(reader.get(), nullptr, declared, &ValueLines::seen, &values);
  int unread = 0;
  while (next_table_line(reader.get(), line, &cut)) ++unread;
  close_table_lines(reader.get());
  if (count_partial && unread > 0) {
    out << "line " << count_line_number << ": the count reads as " << count << ": the " << unread
        << (unread == 1 ? " line" : " lines") << " after "
        << (found == 0 ? std::string("it") : "the " + ordinal(found) + " value line") << (unread == 1 ? " is" : " are")
        << " not read\n";
  }

  // A value line that a Ctrl-Z cuts short is read only up to it.
  int changed = values.partial + values.unfit;
  const EndOfText eot = find_end_of_text(path);
  if (eot.found) {
    out << "line " << eot.line << ": a Ctrl-Z (0x1A) ends the table: nothing after it is read\n";
    const std::string rest = trimmed(eot.rest);
    const int point = eot.line - 3;
    if (point >= 0 && static_cast<uint32_t>(point) < found && !rest.empty()) {
      ++changed;
      out << "line " << eot.line << ": point " << point << ": the Ctrl-Z cuts the line short: \"" << escaped(rest)
          << "\" is not read\n";
    }
  }

  out << "found: " << found << "\n";
  if (values.outside > 0) out << "outside 0 to 1: " << values.outside << "\n";
  if (values.partial > 0) out << "not wholly a number: " << values.partial << "\n";
  if (values.unfit > 0) out << "too large or too small for a 32-bit float: " << values.unfit << "\n";
  if (unread > 0) out << "lines not read: " << unread << "\n";
  char report[LOAD_REPORT_SIZE];
  const bool loaded = load_report_text(declared, found, report, sizeof report);
  out << (loaded ? "the plug-in would show: \"" : "the plug-in would warn: \"") << report << "\"\n";
  if (loaded && count_partial) out << "but the count is not what the file says: it reads as " << count << "\n";
  if (loaded && changed > 0) {
    out << "but the weights are not what the file says: " << changed
        << (changed == 1 ? " value line does not read as it stands\n" : " value lines do not read as they stand\n");
  }
  if (unsure) {
    // Warned of whatever the values: in a 32-bit host the table may not be had at all.
    char no_table[LOAD_REPORT_SIZE];
    load_report_text(declared, 0, no_table, sizeof no_table);
    out << "where it cannot allocate the table, it would warn: \"" << no_table << "\"\n";
    return 1;
  }
  if (!loaded) return 1;
  return changed == 0 && !count_partial ? 0 : 3;
}
