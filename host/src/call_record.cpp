/*
 * Copies packed call records and writes them out as text. A record keeps a type and a 64-bit word
 * per slot in parallel arrays, and a text's word points into the record's own byte buffer. line()
 * walks the slots and passes single values to value_text(), which handles floating-point words and
 * leaves the rest to number_text(). CallRing derives its slots from a running count of calls.
 */
#include "call_record.h"

#include <cstring>

#include "host_text.h"

namespace tamrel_host {

void CallRecord::add_text(CallArg::Type type, const char* value, size_t size) {
  if (count == kArgs) {
    cut = 1;
    return;
  }
  add_number(type, text_word(value, size));
}

void CallRecord::copy_from(const CallRecord& other) {
  function = other.function;
  count = other.count;
  cut = other.cut;
  text_used = other.text_used;
  // A types pointer into the other record's own array must not be shared, as it would follow that
  // record's later changes; an outside array is shared and has to outlive this copy.
  if (other.types == other.own_types) {
    std::memcpy(own_types, other.own_types, sizeof(CallArg::Type) * other.count);
    types = own_types;
  } else {
    types = other.types;
  }
  std::memcpy(words, other.words, sizeof(uint64_t) * other.count);
  std::memcpy(text, other.text, other.text_used);
}

std::string number_text(CallArg::Type type, uint64_t bits) {
  switch (type) {
    case CallArg::Type::Int:
      return int_text(static_cast<int64_t>(bits));
    case CallArg::Type::Uint:
      return uint_text(bits);
    case CallArg::Type::HandleWord: {
      const auto word = static_cast<uintptr_t>(bits);
      Handle handle = nullptr;
      std::memcpy(&handle, &word, sizeof handle);
      return handle_text(handle);
    }
    case CallArg::Type::Untouched:
      return "untouched";
    case CallArg::Type::Pointer:
      return "ptr#" + uint_text(bits);
    case CallArg::Type::Callback:
      return "fn#" + uint_text(bits);
    default:
      return "null";
  }
}

namespace {

std::string value_text(CallArg::Type type, uint64_t word) {
  switch (type) {
    case CallArg::Type::Float:
      return float_text(word_float(word));
    case CallArg::Type::Double:
      return double_text(word_double(word));
    default:
      return number_text(type, word);
  }
}

}  // namespace

std::string CallRecord::line() const {
  std::string out = std::string(function) + "(";
  bool first = true;
  for (size_t k = 0; k < count; ++k) {
    if (!first) out += ", ";
    first = false;
    const uint64_t word = words[k];
    // A text's word holds its offset in bits 0-15 and its size above, with kCut as the size's top
    // bit: 0x80050010 is 5 bytes at offset 16, cut short.
    const auto size = static_cast<uint16_t>(word >> 16);  // of a text
    const auto was_cut = [](uint64_t bits) { return (bits & CallArg::kCut) != 0; };
    const auto bytes = [&] { return std::string(text + (word & 0xFFFF), size & ~CallArg::kCut); };
    switch (types[k]) {
      case CallArg::Type::Text:
        out += bytes();
        if (was_cut(size)) out += "...";
        break;
      case CallArg::Type::Quoted:
        out += "\"" + escaped(bytes()) + "\"";
        if (was_cut(size)) out += "...";
        break;
      case CallArg::Type::List: {
        const auto items = static_cast<size_t>(word & ~uint64_t{CallArg::kCut});
        out += "(";
        for (size_t e = 0; e < items; ++e) {
          if (e != 0) out += ", ";
          out += value_text(types[k + 1 + e], words[k + 1 + e]);
        }
        if (was_cut(word)) out += items != 0 ? ", ..." : "...";
        out += ")";
        // Skips the elements just written; the loop's own step passes the list's head.
        k += items;
        break;
      }
      default:
        out += value_text(types[k], word);
    }
  }
  if (cut) out += first ? "..." : ", ...";
  return out + ")";
}

void CallRing::push(const CallRecord& record) {
  // With 32 slots and 20 readable calls, the slot overwritten is already out of reach of at().
  records_[count_ % kSlots].copy_from(record);
  ++count_;
}

const CallRecord& CallRing::at(size_t i) const {
  // After 45 calls first is 25, so at(0) reads slot 25 and at(19) slot 44 % 32 = 12; i must be
  // below size().
  const size_t first = count_ < kSize ? 0 : count_ - kSize;
  return records_[(first + i) % kSlots];
}

}  // namespace tamrel_host
