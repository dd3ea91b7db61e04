// The weight-table reader on arbitrary bytes, through the panel as a user imports a file, then
// once more with "Refresh weight". Every result is compared with a plain model of the format:
// the bytes up to the first Ctrl-Z, lines after folding CR LF, the name line cut to its first 20
// characters and kept as read, the count and the values read whole and converted as decimal
// text.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/scratch_file.h"

namespace {

using tamrel_fuzz::require;

struct Model {
  bool has_name = false;
  char name[21] = {0};
  uint32_t pcount = 0;
  std::vector<float> values;  // the values read, at most pcount
};

// The bytes as a text-mode read on Windows sees them: a Ctrl-Z ends them, CR LF becomes LF.
std::string fold(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// The name line into 21 bytes: the whole line with its line feed when that is at most 20
// characters, else its first 20 characters, and the rest of that line is not read.
bool read_name(const std::string& text, size_t* pos, char* line) {
  memset(line, 0, 21);
  if (*pos >= text.size()) return false;
  const size_t lf = text.find('\n', *pos);
  const size_t end = lf == std::string::npos ? text.size() : lf + 1;  // after the line feed
  const size_t length = end - *pos;
  memcpy(line, text.data() + *pos, length <= 20 ? length : 20);
  *pos = end;
  return true;
}

// A count or value line, whole, without its line feed.
bool read_line(const std::string& text, size_t* pos, std::string* line) {
  line->clear();
  if (*pos >= text.size()) return false;
  const size_t lf = text.find('\n', *pos);
  const size_t end = lf == std::string::npos ? text.size() : lf;
  *line = text.substr(*pos, end - *pos);
  *pos = end == text.size() ? end : end + 1;
  return true;
}

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

int32_t model_int(const char* p) {
  while (space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  for (; digit(*p); ++p) v = v < (int64_t{1} << 32) ? v * 10 + (*p - '0') : v;
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The longest prefix of decimal number syntax, converted with strtod (hexadecimal and the
// words inf and nan are not part of the format).
double model_double(const char* text) {
  const char* p = text;
  while (space(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (digit(*p)) ++p;
  bool any = p > digits;
  if (*p == '.') {
    ++p;
    const char* frac = p;
    while (digit(*p)) ++p;
    any = any || p > frac;
  }
  if (!any) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (digit(*e)) {
      while (digit(*e)) ++e;
      p = e;
    }
  }
  const std::string number(start, p);
  return strtod(number.c_str(), nullptr);
}

Model model(const std::string& bytes) {
  Model m;
  const std::string text = fold(bytes);
  size_t pos = 0;
  char name[21];
  if (read_name(text, &pos, name)) {
    m.has_name = true;
    memcpy(m.name, name, sizeof name);
  }
  std::string line;
  read_line(text, &pos, &line);
  m.pcount = static_cast<uint32_t>(model_int(line.c_str()));
  // A table of 2 GiB or more cannot be allocated, and no value is read then.
  if (m.pcount != 0 && uint64_t{m.pcount} * 4 < (uint64_t{1} << 31)) {
    for (uint32_t i = 0; i < m.pcount && read_line(text, &pos, &line); ++i) {
      m.values.push_back(static_cast<float>(model_double(line.c_str())));
    }
  }
  return m;
}

bool same_bits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

void compare(const tamrel_fuzz::World& w, tamrel_host::Handle object, const Model& m, const char* step) {
  const std::string where = std::string(" (") + step + ")";
  const WeightState* s = w.state(object);
  require(s != nullptr, "record gone" + where);
  char expected_name[21] = "Previous";
  if (m.has_name) memcpy(expected_name, m.name, sizeof expected_name);
  require(memcmp(s->weight_name, expected_name, sizeof expected_name) == 0, "weight_name" + where);
  require(s->pcount == m.pcount,
          "pcount " + std::to_string(s->pcount) + " expected " + std::to_string(m.pcount) + where);
  const bool table = m.pcount != 0 && uint64_t{m.pcount} * 4 < (uint64_t{1} << 31);
  require((s->w_table != nullptr) == table, "w_table presence" + where);
  for (size_t i = 0; i < m.values.size(); ++i) {
    require(same_bits(s->w_table[i], m.values[i]), "value " + std::to_string(i) + where);
  }
  // Entries that no line filled stay 0 (a few are enough to see it).
  for (size_t i = m.values.size(); table && i < m.pcount && i < m.values.size() + 8; ++i) {
    require(s->w_table[i] == 0.0f, "unread entry not 0" + where);
  }
  const std::vector<tamrel_host::MessageBox>& boxes = w.host.messages();
  require(!boxes.empty(), "no report" + where);
  const std::string& last = boxes.back().text;
  const int read = static_cast<int>(m.values.size());
  const std::string expected = read == static_cast<int>(m.pcount) && read != 0
                                   ? std::to_string(read) + " values loaded succesfully."
                                   : "WARNING! " + std::to_string(static_cast<int32_t>(m.pcount)) +
                                         " values declared in file, found  " + std::to_string(read) + " values";
  require(last == expected, "report [" + last + "] expected [" + expected + "]" + where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratch_path("table.wt");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tamrel_fuzz::require(write_file(path, bytes), "cannot write " + path);
  const Model m = model(bytes);

  tamrel_fuzz::World w;
  tamrel_host::Handle object = w.host.add_grid_object("Grid", 2, 2, 1.0);
  w.host.add_effect(object);
  snprintf(w.state(object)->weight_name, WEIGHT_NAME_SIZE, "Previous");

  w.host.queue_dialog_file(path);
  w.host.press("Load from ASCII");
  compare(w, object, m, "Load from ASCII");
  tamrel_fuzz::check_invariants(w, "Load from ASCII");

  snprintf(w.state(object)->weight_name, WEIGHT_NAME_SIZE, "Previous");
  w.host.press("Refresh weight");
  compare(w, object, m, "Refresh weight");
  tamrel_fuzz::check_invariants(w, "Refresh weight");

  w.host.remove_effect(object);
  tamrel_fuzz::check_invariants(w, "remove");
  remove(path.c_str());
  return 0;
}
