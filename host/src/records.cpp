// The plain records that the host hands to its callers: calls, message boxes, scene blocks.
#include "tamrel_host/records.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "host_text.h"

namespace tamrel_host {

// A value of no known handle kind shows as raw hex, so text can be made for whatever the plug-in
// passed.
std::string handle_text(Handle h) {
  if (h == nullptr) return "null";
  const Kind kind = handle_kind(h);
  if (kind == Kind::None) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
    return buffer;
  }
  return std::string(kind_name(kind)) + "#" + std::to_string(handle_id(h));
}

std::string HostCall::text() const {
  std::string out = function + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i != 0) out += ", ";
    out += args[i];
  }
  return out + ")";
}

// An absent fifth text shows as a bare null, which keeps it apart from an empty one, shown quoted.
std::string MessageBox::line() const {
  return "message(" + handle_text(handle) + ", " + quoted(title.c_str()) + ", " + int_text(flags) + ", " +
         quoted(text.c_str()) + ", " + (has_fifth ? quoted(fifth.c_str()) : std::string("null")) + ")";
}

// With duplicate keys the first value wins. The pointer leads into `values`, so it lasts only
// until that vector changes.
const SceneValue* SceneBlock::find(const std::string& key) const {
  for (const SceneValue& value : values) {
    if (value.key == key) return &value;
  }
  return nullptr;
}

}  // namespace tamrel_host
