#include "scene_floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench_inputs.h"
#include "tamrel/call_arguments.h"

namespace tamrel_bench {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What the benchmark's scene file holds, in flat arrays.
struct FlatScene {
  std::vector<double> xyz;       // three a point
  std::vector<int32_t> indices;  // every polygon's point indices, one polygon after another
  std::vector<size_t> ends;      // where each polygon's indices end
  std::string weight_name, table;
  int32_t pcount = 0, filetype = 0, flags = 0;
  std::vector<float> weights;
};

// The scene `tamrel_session_bench scene save` makes: a grid of 0.01 between points, the table
// imported from `table`.
FlatScene expected_scene(long points, const std::string& table) {
  uint32_t width = 0, height = 0;
  grid_of(points, &width, &height);
  FlatScene s;
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t col = 0; col < width; ++col) s.xyz.insert(s.xyz.end(), {col * 0.01, row * 0.01, 0.0});
  }
  for (uint32_t row = 0; row + 1 < height; ++row) {
    for (uint32_t col = 0; col + 1 < width; ++col) {
      const auto p = static_cast<int32_t>(row * width + col), w = static_cast<int32_t>(width);
      s.indices.insert(s.indices.end(), {p, p + 1, p + w + 1, p + w});
      s.ends.push_back(s.indices.size());
    }
  }
  s.weight_name = "Grid\n";
  s.table = table;
  s.pcount = static_cast<int32_t>(points);
  s.filetype = 1;
  s.flags = SAVE_FLOAT_FLAGS;
  s.weights = table_weights(points);
  return s;
}

// A file written through a buffer of 1 MiB, written out whenever what comes next may not fit.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd), buffer_(new char[kSize]) {}
  char* room(size_t n) {
    if (kSize - used_ < n) flush();
    return buffer_.get() + used_;
  }
  void done(char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
  void text(std::string_view s) {  // no longer than the buffer
    char* out = room(s.size());
    std::memcpy(out, s.data(), s.size());
    done(out + s.size());
  }
  template <class T>
  void number(T value, char after) {
    char* out = room(32);
    out = std::to_chars(out, out + 31, value).ptr;
    *out++ = after;
    done(out);
  }
  void flush() {
    for (size_t at = 0; at < used_;) {
      const ssize_t n = ::write(fd_, buffer_.get() + at, used_ - at);
      if (n <= 0) {
        ok_ = false;
        break;
      }
      at += static_cast<size_t>(n);
    }
    used_ = 0;
  }
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kSize = size_t{1} << 20;
  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};

// A text as the scene file quotes it, for the texts of this scene: a line end is its one byte
// to escape.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

bool write_scene(const std::string& path, const FlatScene& s) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  Writer out(fd);
  const size_t points = s.xyz.size() / 3, polygons = s.ends.size();
  out.text("tamrel-host scene 2\nobject \"Grid\" effect\npoints ");
  out.number(points, '\n');
  for (size_t i = 0; i < points; ++i) {
    char* p = out.room(3 * 32);
    p = std::to_chars(p, p + 32, s.xyz[3 * i]).ptr;
    *p++ = ' ';
    p = std::to_chars(p, p + 32, s.xyz[3 * i + 1]).ptr;
    *p++ = ' ';
    p = std::to_chars(p, p + 32, s.xyz[3 * i + 2]).ptr;
    *p++ = '\n';
    out.done(p);
  }
  out.text("polygons ");
  out.number(polygons, '\n');
  for (size_t k = 0, first = 0; k < polygons; first = s.ends[k++]) {
    char* p = out.room((s.ends[k] - first) * 12 + 1);
    for (size_t i = first; i < s.ends[k]; ++i) {
      p = std::to_chars(p, p + 11, s.indices[i]).ptr;
      *p++ = ' ';
    }
    if (s.ends[k] != first) --p;  // the blank after the last index
    *p++ = '\n';
    out.done(p);
  }
  out.text("block \"TamrelData\" ");
  out.number(s.weights.size() + 4, '\n');
  out.text("string \"weight_name\" " + quoted(s.weight_name) + "\nint \"pcount\" ");
  out.number(s.pcount, '\n');
  out.text("string \"filename\" " + quoted(s.table) + "\nint \"filetype\" ");
  out.number(s.filetype, '\n');
  out.text("floats \"v\" 1 ");
  out.number(s.weights.size(), ' ');
  out.number(s.flags, '\n');
  for (const float w : s.weights) out.number(w, '\n');
  out.text("end\n");
  out.flush();
  return ::close(fd) == 0 && out.ok();
}

// The file's bytes parsed in the order written. Each number is read with from_chars and the one
// byte after it (a blank or a line end) passed over; a line of words is passed over whole.
class Parser {
 public:
  Parser(const char* begin, const char* end) : p_(begin), end_(end) {}
  void skip_line() {
    const void* found = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
    if (found == nullptr) {
      ok_ = false;
      p_ = end_;
      return;
    }
    p_ = static_cast<const char*>(found) + 1;
  }
  void skip(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) ok_ = false;
    p_ += ok_ ? word.size() : 0;
  }
  template <class T>
  T number() {
    T value{};
    const std::from_chars_result r = std::from_chars(p_, end_, value);
    if (r.ec != std::errc() || r.ptr == end_) ok_ = false;
    p_ = ok_ ? r.ptr + 1 : end_;
    return value;
  }
  // A polygon's line: its indices, up to the one followed by the line end.
  void indices(std::vector<int32_t>* out) {
    if (p_ != end_ && *p_ == '\n') {  // an empty polygon
      ++p_;
      return;
    }
    do {
      out->push_back(number<int32_t>());
    } while (ok_ && p_[-1] == ' ');
  }
  // A quoted text and the line end after it, "\n" its one escape.
  std::string text() {
    skip("\"");
    std::string out;
    for (; p_ != end_ && *p_ != '"'; ++p_) {
      if (*p_ == '\\' && p_ + 1 != end_ && p_[1] == 'n') {
        out += '\n';
        ++p_;
      } else {
        out += *p_;
      }
    }
    skip("\"\n");
    return out;
  }
  bool ok() const { return ok_; }

 private:
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

bool read_scene(const std::string& path, FlatScene* s) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return false;
  }
  const auto size = static_cast<size_t>(info.st_size);
  const std::unique_ptr<char[]> bytes(new char[size]);
  size_t got = 0;
  for (ssize_t n = 0; got < size && (n = ::read(fd, bytes.get() + got, size - got)) > 0;) got += static_cast<size_t>(n);
  ::close(fd);
  if (got != size) return false;

  Parser in(bytes.get(), bytes.get() + size);
  in.skip_line();  // tamrel-host scene 2
  in.skip_line();  // object "Grid" effect
  in.skip("points ");
  const auto points = in.number<size_t>();
  s->xyz.resize(3 * points);
  for (double& v : s->xyz) v = in.number<double>();
  in.skip("polygons ");
  const auto polygons = in.number<size_t>();
  s->ends.reserve(polygons);
  s->indices.reserve(4 * polygons);
  for (size_t k = 0; k < polygons && in.ok(); ++k) {
    in.indices(&s->indices);
    s->ends.push_back(s->indices.size());
  }
  in.skip_line();  // block "TamrelData" COUNT
  in.skip("string \"weight_name\" ");
  s->weight_name = in.text();
  in.skip("int \"pcount\" ");
  s->pcount = in.number<int32_t>();
  in.skip("string \"filename\" ");
  s->table = in.text();
  in.skip("int \"filetype\" ");
  s->filetype = in.number<int32_t>();
  in.skip("floats \"v\" 1 ");
  const auto count = in.number<size_t>();
  s->flags = in.number<int32_t>();
  s->weights.resize(in.ok() ? count : 0);
  for (float& w : s->weights) w = in.number<float>();
  in.skip("end\n");
  return in.ok();
}

bool same_bytes(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa != nullptr && fb != nullptr;
  static char ba[1 << 16], bb[1 << 16];
  while (same) {
    const size_t na = std::fread(ba, 1, sizeof ba, fa), nb = std::fread(bb, 1, sizeof bb, fb);
    same = na == nb && std::memcmp(ba, bb, na) == 0;
    if (na == 0) break;
  }
  if (fa != nullptr) std::fclose(fa);
  if (fb != nullptr) std::fclose(fb);
  return same;
}

bool same_scene(const FlatScene& a, const FlatScene& b) {
  return a.xyz == b.xyz && a.indices == b.indices && a.ends == b.ends && a.weight_name == b.weight_name &&
         a.table == b.table && a.pcount == b.pcount && a.filetype == b.filetype && a.flags == b.flags &&
         a.weights == b.weights;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "scene floor: %s\n", what.c_str());
  return 1;
}

}  // namespace

int run_scene_floor(const std::string& step, long points, const std::string& scratch) {
  const std::string base = scratch + "/scene-" + std::to_string(points);
  const std::string stand_in = base + ".scene", floor = base + ".floor.scene";
  const FlatScene expected = expected_scene(points, base + ".wt");
  if (step == "save") {
    const Clock::time_point start = Clock::now();
    if (!write_scene(floor, expected)) return fail("cannot write " + floor);
    const double time = seconds_since(start);
    // Kept for the next round to write over, as the stand-in writes over its own.
    if (!same_bytes(floor, stand_in))
      return fail(floor + " is not the stand-in's " + stand_in + " (run the stand-in's save first)");
    std::printf("floor_save %.6f\n", time);
    return 0;
  }
  if (step == "load") {
    FlatScene read;
    const Clock::time_point start = Clock::now();
    if (!read_scene(stand_in, &read)) return fail("cannot read " + stand_in);
    const double time = seconds_since(start);
    if (!same_scene(read, expected)) return fail(stand_in + " does not hold the grid and the table");
    std::printf("floor_load %.6f\n", time);
    return 0;
  }
  return 2;
}

}  // namespace tamrel_bench
