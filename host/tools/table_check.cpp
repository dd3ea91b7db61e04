#include "table_check.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "tamrel_host/text.h"
#include "weights/decimal_text.h"
#include "weights/load_report.h"
#include "weights/table_lines.h"
#include "weights/zero_alloc.h"

using tamrel_host::escaped;
using tamrel_host::float_text;

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the count line holds digits, or is read as 0 for want of them.
bool holds_count(const char* text) {
  const char* p = text;
  while (is_space(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  return is_digit(*p);
}

void report_cut(std::ostream& out, int line_number) {
  out << "line " << line_number << ": cut after " << TABLE_LINE_CHARS
      << " characters (its line feed and anything after them are not read)\n";
}

// What the value lines tell, line by line, as the plug-in's reading meets them.
struct ValueLines {
  std::ostream& out;
  int line_number;
  int cut_lines = 0;
  int partial = 0;  // lines that are not wholly a number
  int outside = 0;  // weights outside 0 to 1

  static void seen(void* context, uint32_t index, const TableLine* line, const char* stop, float weight) {
    static_cast<ValueLines*>(context)->note(index, *line, stop, weight);
  }

  void note(uint32_t i, const TableLine& value_line, const char* stop, float weight) {
    ++line_number;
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
    } else {
      if (!ignored_text.empty()) {
        ++partial;
        out << "line " << line_number << ": point " << i << ": \"" << escaped(std::string(number, ignored_end))
            << "\" is not wholly a number: read \"" << escaped(std::string(number, stop)) << "\" as "
            << float_text(weight) << ", ignored \"" << escaped(ignored_text) << "\"\n";
      }
      if (!(weight >= 0.0f && weight <= 1.0f)) {
        ++outside;
        out << "line " << line_number << ": point " << i << ": weight " << float_text(weight) << " is outside 0 to 1\n";
      }
    }
    if (value_line.cut) {
      ++cut_lines;
      report_cut(out, line_number);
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
  int cut_lines = 0;

  auto note_cut = [&] {
    if (cut) {
      ++cut_lines;
      report_cut(out, line_number);
    }
  };

  if (next_table_line(reader.get(), line, &cut)) {
    ++line_number;
    out << "name: \"" << escaped(line) << "\"\n";
    note_cut();
  } else {
    out << "name: none, the file is empty (the map keeps the name it had)\n";
  }

  line[0] = '\0';
  if (next_table_line(reader.get(), line, &cut)) {
    ++line_number;
    if (!holds_count(line)) out << "line " << line_number << ": no count, read as 0\n";
    note_cut();
  }
  const auto declared = static_cast<uint32_t>(parse_decimal_int(line));
  out << "declared: " << static_cast<int32_t>(declared);
  if (static_cast<int32_t>(declared) < 0) out << " (taken as " << declared << ")";
  out << "\n";

  uint32_t found = 0;
  bool table = declared != 0;
  if (table && uint64_t{declared} * sizeof(float) >= ALLOC_LIMIT_BYTES) {
    table = false;
    out << "the table of " << declared << " weights is too large: the plug-in would show "
        << "\"DEBUG: couldn't allocate w_table\" and read no value\n";
  }
  ValueLines values{out, line_number};
  if (table) found = read_table_values_seen(reader.get(), nullptr, declared, &ValueLines::seen, &values);
  cut_lines += values.cut_lines;
  const int partial = values.partial;
  const int outside = values.outside;
  int unread = 0;
  while (next_table_line(reader.get(), line, &cut)) ++unread;
  close_table_lines(reader.get());

  out << "found: " << found << "\n";
  if (outside > 0) out << "outside 0 to 1: " << outside << "\n";
  if (partial > 0) out << "not wholly a number: " << partial << "\n";
  if (cut_lines > 0) out << "cut lines: " << cut_lines << "\n";
  if (unread > 0) out << "lines not read: " << unread << "\n";
  char report[LOAD_REPORT_SIZE];
  if (load_report_text(declared, found, report, sizeof report)) {
    out << "the plug-in would show: \"" << report << "\"\n";
    if (partial == 0) return 0;
    out << "but the weights are not what the file says: " << partial << " value lines are not wholly a number\n";
    return 3;
  }
  out << "the plug-in would warn: \"" << report << "\"\n";
  return 1;
}
