// The scene file written as a stream through one buffer: no document of the scene is built.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>

#include "scene_file.h"
#include "tamrel_host/regular_file.h"

namespace tamrel_host {

namespace {

constexpr size_t kLongestNumber = 32;  // a double takes at most 24 characters here

int decimal_digits(uint64_t n) {
  int count = 1;
  for (; n >= 10; n /= 10) ++count;
  return count;
}

// Whether digits / unit (unit = 10^k) is no longer written as [-]I.F than as the scientific form
// M[.M]e±XX, which to_chars takes when it is shorter.
bool fixed_is_shortest(uint64_t digits, uint64_t unit, int k) {
  const int all = decimal_digits(digits);
  const int fixed = k == 0 ? all : decimal_digits(digits / unit) + 1 + k;
  int significant = all;
  for (uint64_t d = digits; d % 10 == 0; d /= 10) --significant;
  const int exponent = std::abs(all - 1 - k);
  const int scientific = significant + (significant > 1 ? 1 : 0) + 2 + (exponent >= 100 ? 3 : 2);
  return scientific >= fixed;
}

// A double that is a short decimal (most coordinates are) as r / 10^k with the least k, where
// to_chars would write it so too: r and 10^k are exact doubles, so r / 10^k is the double itself,
// and the same text comes out several times faster. Any other through to_chars. Writes at most
// kLongestNumber characters at `out`.
char* write_number(char* out, double value) {
  static constexpr double kPowers[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  if (value == 0 && !std::signbit(value)) {  // the z of every point of a flat mesh
    *out = '0';
    return out + 1;
  }
  const double magnitude = std::fabs(value);
  if (magnitude < 1e15 && magnitude != 0) {
    for (int k = 0; k < static_cast<int>(std::size(kPowers)); ++k) {
      const double product = magnitude * kPowers[k];
      const double scaled = std::nearbyint(product);
      if (scaled >= 9007199254740992.0) break;  // 2^53: no longer exact
      // r / 10^k rounding to the value puts r within a few units in the last place of the
      // product: a product farther from a whole number needs no division to be passed over.
      if (std::fabs(product - scaled) > product * 1e-15 || scaled / kPowers[k] != magnitude) continue;
      const auto digits = static_cast<uint64_t>(scaled);
      uint64_t unit = 1;
      for (int d = 0; d < k; ++d) unit *= 10;
      // From 1 up with a fraction, I.F is always the shorter form.
      if ((k == 0 || digits < unit) && !fixed_is_shortest(digits, unit, k)) break;
      if (std::signbit(value)) *out++ = '-';
      out = std::to_chars(out, out + kLongestNumber, digits / unit).ptr;
      if (k != 0) {
        *out++ = '.';
        uint64_t fraction = digits % unit;
        for (int d = k - 1; d >= 0; --d, fraction /= 10) out[d] = static_cast<char>('0' + fraction % 10);
        out += k;
      }
      return out;
    }
  }
  return std::to_chars(out, out + kLongestNumber, value).ptr;
}
template <class T>
char* write_number(char* out, T value) {
  return std::to_chars(out, out + kLongestNumber, value).ptr;
}

bool is_plain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\';
}

class SceneWriter {
 public:
  explicit SceneWriter(std::FILE* file) : file_(file), buffer_(new char[kSize]) {}
  SceneWriter(const SceneWriter&) = delete;
  SceneWriter& operator=(const SceneWriter&) = delete;
  ~SceneWriter() {
    if (file_ != nullptr) std::fclose(file_);
  }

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
    if (kSize - used_ < kLongestNumber) flush();
    done(write_number(buffer_.get() + used_, value));
  }
  void point(const Point& p) {  // x y z and the line end, through one check of the room
    if (kSize - used_ < 3 * kLongestNumber + 3) flush();
    char* out = write_number(buffer_.get() + used_, p.x);
    *out++ = ' ';
    out = write_number(out, p.y);
    *out++ = ' ';
    out = write_number(out, p.z);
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

  // True when every byte reached the file.
  bool finish() {
    flush();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok_ && closed;
  }

 private:
  static constexpr size_t kSize = size_t{1} << 20;

  void escaped(char c) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    if (is_plain(c)) {
      put(c);
    } else if (c == '"' || c == '\\') {
      put('\\');
      put(c);
    } else if (c == '\n') {
      text("\\n");
    } else if (c == '\r') {
      text("\\r");
    } else if (c == '\t') {
      text("\\t");
    } else {
      const char escape[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
      text(std::string_view(escape, sizeof escape));
    }
  }
  void done(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
  void flush() {
    if (used_ != 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_) ok_ = false;
    used_ = 0;
  }

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};

void write_block(SceneWriter& out, const StoredBlock& block) {
  out.text("block ");
  out.quoted(block.name());
  out.put(' ');
  out.number(block.size());
  out.put('\n');
  for (size_t i = 0; i < block.size(); ++i) {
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
      for (const size_t end = i + run->count; i < end; ++i) {
        out.number(block.float_value(i));
        out.put('\n');
      }
      --i;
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
  out.number(object.mesh->points.size());
  out.put('\n');
  for (const Point& p : object.mesh->points) out.point(p);
  out.text("polygons ");
  out.number(object.mesh->polygons.size());
  out.put('\n');
  for (const std::vector<int32_t>& polygon : object.mesh->polygons) {
    for (size_t k = 0; k < polygon.size(); ++k) {
      if (k != 0) out.put(' ');
      out.number(polygon[k]);
    }
    out.put('\n');
  }
  for (const StoredBlock* block : object.blocks) write_block(out, *block);
}

}  // namespace

bool write_scene_file(const std::string& path, const std::vector<SceneObjectView>& objects, std::string* error) {
  std::string why;
  std::FILE* file = create_regular_file(path, &why);
  if (file == nullptr) {
    if (error) *error = "cannot write scene file " + path + ": " + why;
    return false;
  }
  SceneWriter out(file);
  out.text("tamrel-host scene 2\n");
  for (const SceneObjectView& object : objects) write_object(out, object);
  out.text("end\n");
  if (!out.finish()) {
    if (error) *error = "cannot write scene file " + path;
    return false;
  }
  return true;
}

}  // namespace tamrel_host
