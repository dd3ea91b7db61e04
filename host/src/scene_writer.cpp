// The scene file written as a stream through one buffer: no document of the scene is built.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "scene_file.h"
#include "shortest_decimal.h"
#include "tamrel_host/text.h"
#include "tamrel_host/whole_file.h"

namespace tamrel_host {

namespace {

// Numbers in their shortest form that reads back as the same number (shortest_decimal.h),
// whole numbers as to_chars writes them: at most kLongestDecimal characters at `out`.
char* write_number(char* out, double value) { return write_shortest(out, value); }
// A float needs its own overload: widened to double, 0.1f would come out as 0.10000000149011612,
// the shortest form of that double.
char* write_number(char* out, float value) { return write_shortest(out, value); }
// For a size_t or int32_t the template is the exact match and wins over a conversion to double, so
// counts and indices stay whole numbers.
template <class T>
char* write_number(char* out, T value) {
  static_assert(std::is_integral_v<T>, "a whole number");
  // The error code is not looked at, so kLongestDecimal has to cover the longest whole number
  // passed in, 20 characters for a 64-bit count.
  return std::to_chars(out, out + kLongestDecimal, value).ptr;
}

bool is_plain(char c) { return is_plain_byte(static_cast<unsigned char>(c)); }

class SceneWriter {
 public:
  explicit SceneWriter(WholeFileWriter& file) : file_(file), buffer_(new char[kSize]) {}
  SceneWriter(const SceneWriter&) = delete;
  SceneWriter& operator=(const SceneWriter&) = delete;

  void text(std::string_view s) {
    while (!s.empty()) {
      if (used_ == kSize) flush();
      const size_t n = std::min(s.size(), kSize - used_);
      std::copy(s.data(), s.data() + n, buffer_.get() + used_);
      used_ += n;
      s.remove_prefix(n);
    }
  }
  void put(char c) {
    if (used_ == kSize) flush();
    buffer_[used_++] = c;
  }
  template <class T>
  void number(T value) {
    if (kSize - used_ < kLongestDecimal) flush();
    done(write_number(buffer_.get() + used_, value));
  }
  void value_line(float value) {  // a value of a run and the line end, through one check
    if (kSize - used_ < kLongestDecimal + 1) flush();
    char* out = write_number(buffer_.get() + used_, value);
    *out++ = '\n';
    done(out);
  }
  void point(const Point& p) {  // x y z and the line end, through one check of the room
    if (kSize - used_ < 3 * kLongestDecimal + 3) flush();
    char* out = write_number(buffer_.get() + used_, p.x);
    *out++ = ' ';
    out = write_number(out, p.y);
    *out++ = ' ';
    out = write_number(out, p.z);
    *out++ = '\n';
    done(out);
  }
  // A polygon's point indices separated by blanks and the line end, through one check of the
  // room unless the polygon is longer than the buffer holds.
  void indices(IndexSpan polygon) {
    constexpr size_t kLongestIndex = 12;  // "-2147483648" and a blank
    if (polygon.size() >= kSize / kLongestIndex) {
      for (size_t k = 0; k < polygon.size(); ++k) {
        if (k != 0) put(' ');
        number(polygon[k]);
      }
      put('\n');
      return;
    }
    if (kSize - used_ < polygon.size() * kLongestIndex + 1) flush();
    char* out = buffer_.get() + used_;
    for (size_t k = 0; k < polygon.size(); ++k) {
      if (k != 0) *out++ = ' ';
      out = std::to_chars(out, out + kLongestIndex, polygon[k]).ptr;
    }
    *out++ = '\n';
    done(out);
  }
  void quoted(std::string_view s) {
    put('"');
    if (std::all_of(s.begin(), s.end(), is_plain)) {
      text(s);
    } else {
      for (char c : s) escaped(c);
    }
    put('"');
  }

  // True when every byte reached the file and the file replaced the target; the reason otherwise.
  bool finish(std::string* why) {
    flush();
    return file_.commit(why);
  }

 private:
  static constexpr size_t kSize = size_t{1} << 20;

  void escaped(char c) {
    if (is_plain(c)) {
      put(c);
    } else {
      char escape[4];
      text(std::string_view(escape, write_escape(static_cast<unsigned char>(c), escape)));
    }
  }
  void done(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
  void flush() {
    if (used_ != 0) file_.write(buffer_.get(), used_);
    used_ = 0;
  }

  WholeFileWriter& file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

void write_block(SceneWriter& out, const StoredBlock& block) {
  out.text("block ");
  out.quoted(block.name());
  out.put(' ');
  // This counts values, not lines: a run of 3 counts as 3, though it is written as one "floats"
  // header with 3 lines below it.
  out.number(block.size());
  out.put('\n');
  for (size_t i = 0; i < block.size(); ++i) {
    // A run of a single value falls through to the switch and is written like any lone value.
    if (const StoredBlock::Run* run = block.run_of(i); run != nullptr && run->count > 1) {
      out.text("floats ");
      out.quoted(run->prefix);
      out.put(' ');
      out.number(run->first);
      out.put(' ');
      out.number(run->count);
      out.put(' ');
      out.number(run->flags);
      out.put('\n');
      const float* values = block.run_values(*run);
      for (size_t k = 0; k < run->count; ++k) out.value_line(values[k]);
      // The loop's own ++i takes the last step: a run of 3 at index 4 sets i to 6, and the next
      // value is 7.
      i += run->count - 1;
      continue;
    }
    switch (block.type(i)) {
      case SceneValue::Type::String:
        out.text("string ");
        out.quoted(block.key(i));
        out.put(' ');
        out.quoted(block.text(i));
        break;
      case SceneValue::Type::Int:
        out.text("int ");
        out.quoted(block.key(i));
        out.put(' ');
        out.number(block.int_value(i));
        break;
      case SceneValue::Type::Float:
        out.text("float ");
        out.quoted(block.key(i));
        out.put(' ');
        out.number(block.float_value(i));
        out.put(' ');
        out.number(block.flags(i));
        break;
    }
    out.put('\n');
  }
}

void write_object(SceneWriter& out, const SceneObjectView& object) {
  out.text("object ");
  out.quoted(*object.name);
  if (object.effect) out.text(" effect");
  out.text("\npoints ");
  const Mesh& mesh = *object.mesh;
  out.number(mesh.point_count());
  out.put('\n');
  for (const Point& p : mesh.points()) out.point(p);
  out.text("polygons ");
  out.number(mesh.polygon_count());
  out.put('\n');
  for (size_t i = 0; i < mesh.polygon_count(); ++i) out.indices(mesh.polygon(i));
  for (const StoredBlock* block : object.blocks) write_block(out, *block);
}

}  // namespace

bool write_scene_file(const std::string& path, const std::vector<SceneObjectView>& objects, std::string* error) {
  std::string why;
  WholeFileWriter file;
  if (file.open(path, &why)) {
    SceneWriter out(file);
    out.text("tamrel-host scene 2\n");
    for (const SceneObjectView& object : objects) write_object(out, object);
    out.text("end\n");
    if (out.finish(&why)) return true;
  }
  if (error) *error = "cannot write scene file " + path + ": " + why;
  return false;
}

}  // namespace tamrel_host
