// Handles as tagged integers, and the text of host call arguments.
#ifndef TAMREL_HOST_HOST_TEXT_H
#define TAMREL_HOST_HOST_TEXT_H

#include <cstdint>
#include <string>

#include "tamrel/host_api.h"
#include "tamrel_host/text.h"

namespace tamrel_host {

using Handle = H;  // as records.h names it

// A handle is its kind in the top four bits of a 32-bit word and an id (1 and up, never
// reused) below: valid on 32-bit and 64-bit builds alike, and never a real address.
enum class Kind : uint32_t { None = 0, Object, Armature, ArmatureHandle, Action, Control, Block, Scene, Format };
constexpr uint32_t kKindShift = 28;
constexpr uint32_t kMaxId = (1u << kKindShift) - 1;

// The handle of entry `index` of that kind.
inline Handle make_handle(Kind kind, size_t index) {
  const uintptr_t word = (static_cast<uintptr_t>(kind) << kKindShift) | static_cast<uintptr_t>(index + 1);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle is a tagged index; nothing dereferences it
  return reinterpret_cast<Handle>(word);
}
Kind handle_kind(Handle h);  // None when it cannot be one of ours
inline uint32_t handle_id(Handle h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h) & kMaxId); }
const char* kind_name(Kind kind);

std::string int_text(int64_t value);
std::string uint_text(uint64_t value);
std::string double_text(double value);                     // shortest text that reads back to the same double
std::string quoted(const char* text);                      // "text" with escapes, or null
std::string doubles_text(const double* values, size_t n);  // (1, 2, 3)
std::string floats_text(const float* values, size_t n);
std::string ints_text(const int32_t* values, size_t n);

}  // namespace tamrel_host

#endif
