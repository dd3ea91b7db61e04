// The scene file read as a stream of lines through one buffer, each field checked as it comes.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "scene_file.h"
#include "tamrel_host/regular_file.h"

namespace tamrel_host {

namespace {

// Gives 0 when the size cannot be had. The reader then takes the file to hold next to nothing and
// refuses larger counts. The 64-bit call on Windows is for files of 2 GB and more.
uint64_t size_of(std::FILE* file) {
#if defined(_WIN32)
  struct _stati64 info {};
  return _fstati64(_fileno(file), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
#else
  struct stat info {};
  return fstat(fileno(file), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
#endif
}

// The lines of a file, without their line ends (LF, or CR LF).
class LineReader {
 public:
  // Takes over the open file, which the destructor closes; that is why copying is ruled out. The
  // buffer starts at 1 MiB and grows only for a longer line.
  explicit LineReader(std::FILE* file) : file_(file), size_(size_of(file)), buffer_(size_t{1} << 20) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { std::fclose(file_); }

  // False at the end of the file.
  bool next(std::string_view* line) {
    // Each turn looks for a line end in the unread bytes and, without one, reads more and looks
    // again. The start is worked out anew every time because fill() may move the bytes or
    // reallocate the buffer. For the same reason the view handed out holds only until the next
    // call.
    for (;;) {
      const char* begin = buffer_.data() + begin_;
      const auto* found = static_cast<const char*>(std::memchr(begin, '\n', end_ - begin_));
      // At the end of the file what is left counts as a line without a line end: "a\nb" gives "a",
      // then "b", then false.
      if (found != nullptr || (eof_ && begin_ < end_)) {
        const size_t length = found != nullptr ? static_cast<size_t>(found - begin) : end_ - begin_;
        begin_ += length + (found != nullptr ? 1 : 0);
        consumed_ += length + (found != nullptr ? 1 : 0);
        *line = std::string_view(begin, length);
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        ++number_;
        return true;
      }
      if (eof_) return false;
      fill();
    }
  }
  uint64_t number() const { return number_; }                                       // of the last line
  // The size was taken when the file was opened. Should the file have grown since, the difference
  // would wrap, so it is held at 0.
  uint64_t remaining() const { return size_ > consumed_ ? size_ - consumed_ : 0; }  // bytes after it
  bool failed() const { return failed_; }

 private:
  // Moves the unread bytes to the front before looking at the room left. Growing comes next, since
  // a read into no room would return 0 and pass for the end of the file. A short read is not an
  // end, only one of no bytes is, and ferror then tells a failure from a true end.
  void fill() {
    if (begin_ != 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
    const size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += got;
    if (got == 0) {
      eof_ = true;
      failed_ = std::ferror(file_) != 0;
    }
  }

  std::FILE* file_;
  uint64_t size_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  uint64_t consumed_ = 0, number_ = 0;
  bool eof_ = false, failed_ = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The decimal digits from `p` on, before `end`, appended to *n: the end of them. More digits
// than 64 bits hold wrap around, which a caller that counts them refuses.
const char* decimal_digits(const char* p, const char* end, uint64_t* n) {
  uint64_t value = *n;
  for (; p != end; ++p) {
    // The subtraction is unsigned, so characters below '0' wrap to large numbers and one
    // comparison refuses both sides: '7' gives 7, '/' gives 4294967295.
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
    if (digit > 9) break;
    // Going on from the value passed in lets a caller join two stretches of digits: 12 followed by
    // "5" becomes 125.
    value = value * 10 + digit;
  }
  *n = value;
  return p;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The fields of one line, separated by blanks. Each reader skips the blanks before its field and
// is false when the field is not there or not wholly of its form.
class Fields {
 public:
  explicit Fields(std::string_view line) : rest_(line) {}

  // A word that does not match takes nothing but the blanks before it, so a caller can try one
  // word after another on the same line.
  bool word(std::string_view expected) {
    skip_blanks();
    if (rest_.substr(0, expected.size()) != expected) return false;
    const std::string_view after = rest_.substr(expected.size());
    // The word must end here: "float" is not found at the start of "floats".
    if (!after.empty() && !is_blank(after.front())) return false;
    rest_ = after;
    return true;
  }
  // The field must end at a blank or at the end of the line, so "12x" is refused, though *value
  // may have been set by then. A number out of the range of T is refused by from_chars.
  template <class T>
  bool number(T* value) {
    skip_blanks();
    if constexpr (std::is_floating_point_v<T>) {
      if (short_decimal(value)) return true;
    }
    const std::from_chars_result r = std::from_chars(rest_.data(), rest_.data() + rest_.size(), *value);
    if (r.ec != std::errc() || (r.ptr != rest_.data() + rest_.size() && !is_blank(*r.ptr))) return false;
    rest_.remove_prefix(static_cast<size_t>(r.ptr - rest_.data()));
    return true;
  }
  bool quoted(std::string* out) {
    skip_blanks();
    if (rest_.empty() || rest_.front() != '"') return false;
    out->clear();
    size_t at = 1;
    for (;;) {
      // Plain text up to the next quote or backslash is copied in one piece. Finding neither means
      // the closing quote is missing.
      const size_t stop = rest_.find_first_of("\"\\", at);
      if (stop == std::string_view::npos) return false;
      out->append(rest_.data() + at, stop - at);
      if (rest_[stop] == '"') {
        at = stop + 1;
        break;
      }
      if (stop + 1 >= rest_.size()) return false;
      const char escape = rest_[stop + 1];
      at = stop + 2;
      switch (escape) {
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case '"':
        case '\\':
          *out += escape;
          break;
        case 'x': {
          // Both digits must lie within the line: with the backslash at stop they are at stop + 2
          // and stop + 3. For \x1F they are 1 and 15, which gives 31.
          const int high = stop + 3 < rest_.size() ? hex_digit(rest_[stop + 2]) : -1;
          const int low = high >= 0 ? hex_digit(rest_[stop + 3]) : -1;
          if (low < 0) return false;
          *out += static_cast<char>(high * 16 + low);
          at = stop + 4;
          break;
        }
        default:
          return false;
      }
    }
    // The closing quote must be followed by a blank or the end of the line, so "a"b is not a text.
    if (at < rest_.size() && !is_blank(rest_[at])) return false;
    rest_.remove_prefix(at);
    return true;
  }
  bool done() {
    skip_blanks();
    return rest_.empty();
  }

 private:
  // [-]digits[.digits] with few enough digits that the number and the power of ten are exact in
  // T: one division then rounds as from_chars does. False for anything else, which from_chars
  // reads.
  template <class T>
  bool short_decimal(T* value) {
    // The largest float case, 9999999, is below 2^24, and fifteen nines are below 2^53, so the
    // digits convert to T without rounding. Leading zeros count as digits too, which only sends
    // more numbers to from_chars.
    constexpr int kDigits = std::is_same_v<T, float> ? 7 : 15;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = rest_.data();
    const char* const end = p + rest_.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    const char* const first = p;
    p = decimal_digits(p, end, &digits);
    count = static_cast<int>(p - first);
    // No digit comes first in nan, inf or a number such as .5. As on the other false returns,
    // neither *value nor the line has been touched, so from_chars gets the same field.
    if (p == first) return false;
    if (p != end && *p == '.') {
      const char* const point = ++p;
      p = decimal_digits(p, end, &digits);
      fraction = static_cast<int>(p - point);
      count += fraction;
      if (fraction == 0) return false;
    }
    // The count is tested before the digits are used, so a value that wrapped around in 64 bits
    // goes no further.
    if (count > kDigits || (p != end && !is_blank(*p))) return false;
    // For -12.50 the digits are 1250 and the fraction is 2: 1250 / 100 is 12.5, negated
    // afterwards. Negating the quotient also keeps the sign of -0.
    const T magnitude = static_cast<T>(digits) / static_cast<T>(kPowers[fraction]);  // fraction <= kDigits
    *value = negative ? -magnitude : magnitude;
    rest_.remove_prefix(static_cast<size_t>(p - rest_.data()));
    return true;
  }

  void skip_blanks() {
    while (!rest_.empty() && is_blank(rest_.front())) rest_.remove_prefix(1);
  }
  std::string_view rest_;
};

// Missing is a well-formed index with no such point, kept apart from NotIndices so that the caller
// can give a message of its own.
enum class Indices { Read, NotIndices, Missing };

// A polygon's line: whole numbers of 32 bits separated by blanks, each below `points`. The one
// line of the file read a number at a time, the most there are, so read here without from_chars.
Indices point_indices(std::string_view line, size_t points, std::vector<int32_t>* indices) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    while (p != end && is_blank(*p)) ++p;
    // An empty or blank line ends here at once and is a polygon without points.
    if (p == end) return Indices::Read;
    uint64_t n = 0;
    const char* const first = p;
    // The largest index has 10 digits. A longer number stops after 11 with a digit where a blank
    // must be, and is refused below. A sign is no digit, so -1 is refused as well.
    p = decimal_digits(p, end - p > 11 ? p + 11 : end, &n);  // at most 11 digits: no overflow
    if (p == first || n > 2147483647u || (p != end && !is_blank(*p))) return Indices::NotIndices;
    if (n >= points) return Indices::Missing;
    indices->push_back(static_cast<int32_t>(n));
  }
}

class SceneReader {
 public:
  SceneReader(std::FILE* file, std::string path) : lines_(file), path_(std::move(path)) {}

  bool read(std::vector<SceneObjectData>* objects) {
    if (!next()) return fail("it is empty");
    if (line_.substr(0, 1) == "{")
      return fail("it is a JSON scene of an earlier version, which this host no longer reads");
    if (line_ != "tamrel-host scene 2")
      return fail("it is not a scene file (its first line is not \"tamrel-host scene 2\")");
    if (!next()) return cut_short();
    // The current line is still unread at the top of each turn. Anything but end goes to
    // read_object, which refuses what is not an object line.
    for (;;) {
      if (line_ == "end") break;
      SceneObjectData object;
      if (!read_object(&object)) return false;
      objects->push_back(std::move(object));
    }
    // Blank lines may follow the end line. A read error also makes next() return false, so it has
    // to be asked for afterwards.
    while (next()) {
      if (!Fields(line_).done()) return fail("something follows the end line");
    }
    if (lines_.failed()) return fail("it cannot be read");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // The object on the current line, up to the line after it.
  bool read_object(SceneObjectData* object) {
    Fields head(line_);
    if (!head.word("object") || !head.quoted(&object->name)) return fail("an object line was expected");
    object->effect = head.word("effect");
    if (!head.done()) return fail("an object line is: object \"NAME\" [effect]");
    uint64_t count = 0;
    if (!next()) return cut_short();
    if (!count_line("points", nullptr, 6, &count)) return false;
    object->mesh.reserve(static_cast<size_t>(count), 0, 0);
    for (uint64_t i = 0; i < count; ++i) {
      if (!next()) return cut_short();
      Fields f(line_);
      Point p;
      if (!f.number(&p.x) || !f.number(&p.y) || !f.number(&p.z) || !f.done())
        return fail("a point is three decimal numbers: x y z");
      object->mesh.add_point(p);
    }
    if (!next()) return cut_short();
    if (!count_line("polygons", nullptr, 1, &count)) return false;
    // An empty polygon is an empty line and an index two bytes: no more polygons and indices
    // than that would take are reserved, and four indices a polygon at most, as a grid has.
    const uint64_t room = lines_.remaining() / 2 + 1;
    object->mesh.reserve(object->mesh.point_count(), static_cast<size_t>(std::min<uint64_t>(count, room)),
                         static_cast<size_t>(std::min<uint64_t>(4 * count, room)));
    std::vector<int32_t> polygon;
    for (uint64_t i = 0; i < count; ++i) {
      if (!next()) return cut_short();
      polygon.clear();
      switch (point_indices(line_, object->mesh.point_count(), &polygon)) {
        case Indices::Read:
          break;
        case Indices::NotIndices:
          return fail("a polygon is a list of point indices");
        case Indices::Missing:
          return fail("a polygon of \"" + object->name + "\" uses a missing point");
      }
      object->mesh.add_polygon(polygon);
    }
    for (;;) {
      if (!next()) return cut_short();
      if (Fields(line_).word("object") || line_ == "end") return true;
      std::string name;
      if (!count_line("block", &name, 2, &count)) return false;
      object->blocks.emplace_back(std::move(name));
      if (!read_values(&object->blocks.back(), count)) return false;
    }
  }

  // Each turn takes one line of a single value or a whole run of floats; i counts values, not
  // lines. The add calls return false when the block can take no more.
  bool read_values(StoredBlock* block, uint64_t count) {
    std::string key, text;
    for (uint64_t i = 0; i < count; ++i) {
      if (!next()) return cut_short();
      Fields f(line_);
      bool stored = true;
      if (f.word("floats")) {
        uint64_t run = 0;
        if (!read_float_run(f, block, count - i, &run)) return false;
        // The loop adds the last one itself. With 4 values, i at 1 and a run of 2, i becomes 2
        // here and 3 at the next turn, leaving one value. A run of 0 has been refused, so this
        // does not wrap.
        i += run - 1;
        continue;
      }
      if (f.word("string")) {
        if (!f.quoted(&key) || !f.quoted(&text) || !f.done()) return fail("a string value is: string \"KEY\" \"TEXT\"");
        stored = block->add_string(key, text);
      } else if (f.word("int")) {
        int32_t number = 0;
        if (!f.quoted(&key) || !f.number(&number) || !f.done())
          return fail("an int value is: int \"KEY\" NUMBER, a whole number of 32 bits");
        stored = block->add_int(key, number);
      } else if (f.word("float")) {
        float number = 0;
        int32_t flags = 0;
        if (!f.quoted(&key) || !f.number(&number) || !f.number(&flags) || !f.done())
          return fail("a float value is: float \"KEY\" NUMBER FLAGS, NUMBER within a float's range");
        stored = block->add_float(key, number, flags);
      } else {
        return fail("a value line starts with string, int, float or floats");
      }
      if (!stored) return fail("the block holds more than the host keeps");
    }
    return true;
  }

  // "floats PREFIX FIRST COUNT FLAGS" and its COUNT lines, one float each: the values under the
  // keys PREFIX FIRST, PREFIX FIRST+1, ... (v1, v2, ...), all with those flags. At most `left`
  // values: what the block has yet to hold.
  bool read_float_run(Fields& head, StoredBlock* block, uint64_t left, uint64_t* run) {
    std::string prefix;
    uint64_t first = 0;
    int32_t flags = 0;
    if (!head.quoted(&prefix) || !head.number(&first) || !head.number(run) || !head.number(&flags) || !head.done() ||
        *run == 0)
      return fail("a run of floats is: floats \"PREFIX\" FIRST COUNT FLAGS");
    // Three limits, tested before the block is told of the run: what the block has yet to hold,
    // what the file can hold at 2 bytes a line, and keys that stay within 64 bits. The last line
    // may lack its line end, hence the + 1: 7 bytes left allow 4 values.
    if (*run > left || *run > (lines_.remaining() + 1) / 2 || first > std::numeric_limits<uint64_t>::max() - *run)
      return fail("a run of " + std::to_string(*run) + " floats is more than the block or the file holds");
    // Prefix, first number and flags are given once for the run; the values then follow in order
    // without their keys.
    if (!block->begin_numbered_floats(prefix, first, flags, static_cast<size_t>(*run)))
      return fail("the block holds more than the host keeps");
    for (uint64_t k = 0; k < *run; ++k) {
      float number = 0;
      if (!next()) return cut_short();
      if (Fields f(line_); !f.number(&number) || !f.done())
        return fail("a value of a run of floats is one NUMBER within a float's range");
      block->add_numbered_value(number);
    }
    return true;
  }

  // "WORD [\"NAME\"] COUNT", the count no more than the rest of the file can hold at `shortest`
  // bytes a line.
  bool count_line(std::string_view word, std::string* name, uint64_t shortest, uint64_t* count) {
    Fields f(line_);
    const std::string form = std::string(word) + (name != nullptr ? " \"NAME\"" : "") + " COUNT";
    if (!f.word(word) || (name != nullptr && !f.quoted(name)) || !f.number(count) || !f.done())
      return fail("a line " + form + " was expected");
    // The + 1 allows for a last line without a line end: at 6 bytes a line, 17 bytes left can hold
    // 3 lines, of 6, 6 and 5 bytes.
    if (*count > (lines_.remaining() + 1) / shortest || *count > std::numeric_limits<int32_t>::max())
      return fail(std::string(word) + " declares " + std::to_string(*count) + " lines, more than the file holds");
    return true;
  }

  bool next() { return lines_.next(&line_); }
  bool cut_short() { return fail("the file ends early (no end line)"); }
  // The number is that of the last line read, so for a file cut short it names the last line there
  // is.
  bool fail(const std::string& what) {
    error_ = "scene file " + path_ + ": line " + std::to_string(lines_.number()) + ": " + what;
    return false;
  }

  LineReader lines_;
  std::string path_;
  // Points into the buffer of lines_ and changes with each next(), so what must outlast the line
  // is copied into strings or numbers.
  std::string_view line_;
  std::string error_;
};

}  // namespace

bool read_scene_file(const std::string& path, std::vector<SceneObjectData>* objects, std::string* error) {
  std::string why;
  std::FILE* file = open_regular_file(path, &why);
  if (file == nullptr) {
    if (error) *error = "cannot open scene file " + path + ": " + why;
    return false;
  }
  // The reader owns the file from here on and closes it on each way out.
  SceneReader reader(file, path);
  std::vector<SceneObjectData> out;
  // Objects gather in a local list, so a refused file or a lack of memory leaves the caller's list
  // unchanged. Running out of memory is reported like any other failure instead of leaving as an
  // exception.
  try {
    if (!reader.read(&out)) {
      if (error) *error = reader.error();
      return false;
    }
  } catch (const std::bad_alloc&) {
    if (error) *error = "scene file " + path + ": not enough memory to read it";
    return false;
  }
  *objects = std::move(out);
  return true;
}

}  // namespace tamrel_host
