/*
 * Tells the kind of a tagged handle and turns numbers, strings and arrays into text. The array
 * functions share list_text, which calls the matching number function for each element, and
 * quoted() puts its string through escaped() and write_escape(). Nothing is kept between calls, so
 * the functions can run in any order.
 */
#include "host_text.h"

#include <charconv>
#include <cstdio>

namespace tamrel_host {

// Checks the tag but not the id. The word 0x20000005 shifts down to 2, so it is an Armature with
// id 5; a tag of 0 or above Format gives None.
Kind handle_kind(Handle h) {
  const uintptr_t word = reinterpret_cast<uintptr_t>(h);
  if (word > 0xFFFFFFFFu) return Kind::None;
  const auto kind = static_cast<uint32_t>(word >> kKindShift);
  if (kind == 0 || kind > static_cast<uint32_t>(Kind::Format)) return Kind::None;
  return static_cast<Kind>(kind);
}

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Object:
      return "object";
    case Kind::Armature:
      return "armature";
    case Kind::ArmatureHandle:
      return "handle";
    case Kind::Action:
      return "action";
    case Kind::Control:
      return "control";
    case Kind::Block:
      return "block";
    case Kind::Scene:
      return "scene";
    case Kind::Format:
      return "format";
    case Kind::None:
      break;
  }
  return "none";
}

std::string int_text(int64_t value) { return std::to_string(value); }
std::string uint_text(uint64_t value) { return std::to_string(value); }

std::string float_text(float value) {
  char buffer[32];
  // The float overload finds the shortest text for a float: 0.1f gives 0.1, where widening to
  // double first would give 0.10000000149011612.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string double_text(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The caller's buffer needs room for four bytes. No closing zero is written, so the returned
// length must be used. Byte 0x07 becomes \x07.
size_t write_escape(unsigned char c, char* out) {
  static const char kHex[] = "0123456789ABCDEF";
  out[0] = '\\';
  switch (c) {
    case '"':
    case '\\':
      out[1] = static_cast<char>(c);
      return 2;
    case '\n':
      out[1] = 'n';
      return 2;
    case '\r':
      out[1] = 'r';
      return 2;
    case '\t':
      out[1] = 't';
      return 2;
    default:
      out[1] = 'x';
      out[2] = kHex[c >> 4];
      out[3] = kHex[c & 15];
      return 4;
  }
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (is_plain_byte(c)) {
      out += static_cast<char>(c);
    } else {
      char escape[4];
      out.append(escape, write_escape(c, escape));
    }
  }
  return out;
}

std::string quoted(const char* text) { return text == nullptr ? "null" : "\"" + escaped(text) + "\""; }

namespace {
template <class T, class F>
std::string list_text(const T* values, size_t n, F each) {
  // A null array reads null, an empty one ().
  if (values == nullptr) return "null";
  std::string out = "(";
  for (size_t i = 0; i < n; ++i) {
    if (i != 0) out += ", ";
    out += each(values[i]);
  }
  out += ")";
  return out;
}
}  // namespace

std::string doubles_text(const double* values, size_t n) { return list_text(values, n, double_text); }
std::string floats_text(const float* values, size_t n) { return list_text(values, n, float_text); }
std::string ints_text(const int32_t* values, size_t n) {
  return list_text(values, n, [](int32_t v) { return int_text(v); });
}

}  // namespace tamrel_host
