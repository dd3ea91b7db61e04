#include "call_record.h"

#include <cstring>

#include "host_text.h"

namespace tamrel_host {

void CallRecord::add_text(CallArg::Type type, const char* value, size_t size) {
  if (count == kArgs) {
    cut = true;
    return;
  }
  const size_t room = kTextBytes - text_used;
  const size_t kept = size < room ? size : room;
  CallArg& arg = args[count++];
  arg.type = type;
  arg.at = text_used;
  arg.size = static_cast<uint16_t>(kept | (kept < size ? CallArg::kCut : 0));
  if (kept != 0) std::memcpy(text + text_used, value, kept);
  text_used = static_cast<uint16_t>(text_used + kept);
}

void CallRecord::copy_from(const CallRecord& other) {
  function = other.function;
  count = other.count;
  cut = other.cut;
  text_used = other.text_used;
  std::memcpy(args, other.args, sizeof(CallArg) * other.count);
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

std::string value_text(const CallArg& arg) {
  switch (arg.type) {
    case CallArg::Type::Float:
      return float_text(arg.f);
    case CallArg::Type::Double:
      return double_text(arg.d);
    default:
      return number_text(arg.type, arg.u);
  }
}

}  // namespace

std::string CallRecord::line() const {
  std::string out = std::string(function) + "(";
  bool first = true;
  for (size_t k = 0; k < count; ++k) {
    if (!first) out += ", ";
    first = false;
    const CallArg& arg = args[k];
    const auto was_cut = [](uint16_t size) { return (size & CallArg::kCut) != 0; };
    const auto bytes = [&] { return std::string(text + arg.at, arg.size & ~CallArg::kCut); };
    switch (arg.type) {
      case CallArg::Type::Text:
        out += bytes();
        if (was_cut(arg.size)) out += "...";
        break;
      case CallArg::Type::Quoted:
        out += "\"" + escaped(bytes()) + "\"";
        if (was_cut(arg.size)) out += "...";
        break;
      case CallArg::Type::List: {
        const size_t items = arg.count & ~CallArg::kCut;
        out += "(";
        for (size_t e = 0; e < items; ++e) {
          if (e != 0) out += ", ";
          out += value_text(args[k + 1 + e]);
        }
        if (was_cut(arg.count)) out += items != 0 ? ", ..." : "...";
        out += ")";
        k += items;
        break;
      }
      default:
        out += value_text(arg);
    }
  }
  if (cut) out += first ? "..." : ", ...";
  return out + ")";
}

void CallRing::push(const CallRecord& record) {
  records_[count_ % kSlots].copy_from(record);
  ++count_;
}

const CallRecord& CallRing::at(size_t i) const {
  const size_t first = count_ < kSize ? 0 : count_ - kSize;
  return records_[(first + i) % kSlots];
}

}  // namespace tamrel_host
