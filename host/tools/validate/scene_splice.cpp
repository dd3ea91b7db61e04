#include "scene_splice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace tamrel_validate {

namespace {

using tamrel_host::SceneBlock;
using tamrel_host::SceneValue;

// A text as the scene file quotes it: printable ASCII as it is, the other bytes as \xHH.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    }
  }
  return out + "\"";
}

// A float in a form that reads back as the same float: nan and inf as such.
std::string float_text(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string without_cr(const std::string& line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

bool starts(const std::string& line, std::string_view prefix) { return line.compare(0, prefix.size(), prefix) == 0; }

// The last blank-separated word of a line, as a whole number; 0 when it is none.
uint64_t last_number(const std::string& line) {
  const size_t blank = line.find_last_of(' ');
  const std::string word = blank == std::string::npos ? line : line.substr(blank + 1);
  return word.find_first_not_of("0123456789") == std::string::npos && !word.empty() ? std::stoull(word) : 0;
}

// The count of a run's header, "floats PREFIX FIRST COUNT FLAGS": the word before the last.
uint64_t run_count(const std::string& line) {
  const size_t last = line.find_last_of(' ');
  return last == std::string::npos ? 0 : last_number(line.substr(0, last));
}

}  // namespace

std::string block_lines(const SceneBlock& block) {
  std::string text = "block " + quoted(block.name) + " " + std::to_string(block.values.size()) + "\n";
  for (const SceneValue& value : block.values) {
    switch (value.type) {
      case SceneValue::Type::String:
        text += "string " + quoted(value.key) + " " + quoted(value.text) + "\n";
        break;
      case SceneValue::Type::Int:
        text += "int " + quoted(value.key) + " " + std::to_string(value.int_value) + "\n";
        break;
      case SceneValue::Type::Float:
        text += "float " + quoted(value.key) + " " + float_text(value.float_value) + " " + std::to_string(value.flags) +
                "\n";
        break;
    }
  }
  return text;
}

bool write_scene_with_block(const std::string& from, const std::string& to, const std::string& object,
                            const std::string& block_name, const std::optional<SceneBlock>& block, std::string* error) {
  std::ifstream in(from, std::ios::binary);
  std::ostringstream whole;
  whole << in.rdbuf();
  if (!in) {
    *error = "cannot read " + from;
    return false;
  }
  const std::vector<std::string> lines = lines_of(whole.str());
  const std::string head = "object " + quoted(object);
  size_t at = 0;
  while (at < lines.size() && without_cr(lines[at]) != head && without_cr(lines[at]) != head + " effect") ++at;
  const std::string block_head = "block " + quoted(block_name) + " ";
  for (++at; at < lines.size(); ++at) {
    const std::string line = without_cr(lines[at]);
    if (starts(line, "object ") || line == "end") at = lines.size();
    if (at < lines.size() && starts(line, block_head)) break;
  }
  if (at >= lines.size()) {
    *error = from + " holds no block " + quoted(block_name) + " of " + quoted(object);
    return false;
  }
  // The block's lines: its header, then a line a value, a run's lines after its header.
  size_t end = at + 1;
  for (uint64_t value = 0, count = last_number(without_cr(lines[at])); value < count && end < lines.size();) {
    const std::string line = without_cr(lines[end]);
    // No run holds more lines than the file.
    const auto run =
        static_cast<size_t>(std::min<uint64_t>(starts(line, "floats ") ? run_count(line) : 0, lines.size()));
    end += 1 + run;
    value += run == 0 ? 1 : run;
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  for (size_t i = 0; i < at; ++i) out << lines[i] << '\n';
  if (block) out << block_lines(*block);
  for (size_t i = end; i < lines.size(); ++i) out << lines[i] << '\n';
  out.flush();
  if (!out) {
    *error = "cannot write " + to;
    return false;
  }
  return true;
}

}  // namespace tamrel_validate
