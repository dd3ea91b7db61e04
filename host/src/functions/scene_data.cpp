// Host functions of the scene data: the blocks an effect writes when the scene is saved and reads
// when it is loaded, and the keyed values in them.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "current_models.h"
#include "host_function_binding.h"
#include "scene_model.h"

namespace tamrel_host {

namespace {

SceneModel& scene() { return *current_models.scene; }

// Shared by the save functions. Null means that the block or the key was refused and nothing may
// be written; the handle is checked first, so a bad block hides a missing key.
FormatEntry* save_target(CallRecorder& call, H block, const char* key) {
  FormatEntry* entry = scene().format(block, call);
  if (entry != nullptr && key == nullptr) {
    call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without a key");
    return nullptr;
  }
  return entry;
}

// The block and the index of the value to load: none when the key is missing (the destination
// stays as it is) or of another type (a failure).
std::optional<std::pair<StoredBlock*, size_t>> load_source(CallRecorder& call, H block, const char* key,
                                                           void* destination, SceneValue::Type type) {
  FormatEntry* entry = scene().format(block, call);
  if (entry == nullptr) return std::nullopt;
  if (key == nullptr || destination == nullptr) {
    call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without a key or a destination");
    return std::nullopt;
  }
  const size_t value = entry->block.find(key);
  // A missing key is an ordinary outcome and goes unreported, so a plug-in can probe for values
  // that a scene may not hold.
  if (value == StoredBlock::npos) return std::nullopt;
  // Types must match exactly, with no conversion: an Int saved under a key cannot be loaded by
  // fxArgLoadFloat, which then reports a failure and leaves the destination alone.
  if (entry->block.type(value) != type) {
    call.fail(FailureKind::WrongValueType,
              std::string(call.function()) + ": the value under " + quoted(key) + " is of another type");
    return std::nullopt;
  }
  // The pair points into the format's own block and copies no value, so it should be used at once,
  // before anything changes that block.
  return std::make_pair(&entry->block, value);
}

FormatEntry* live_format(H block) { return scene().live_format(block); }

}  // namespace

// The quick paths of the weights, a float a point: saved onto the block's last run while it has
// room, loaded in the order saved. The bodies' common case; anything else takes the body.
template <>
struct QuickPath<names::fxArgSaveFloat> {
  static constexpr bool defined = true;
  // The key arrives as a view, and a null data() stands for a key the caller passed as null. When
  // the block or key is missing, or the last run does not take the value, nullopt sends the call
  // to the body, which can report failures and add the value in the general way.
  static std::optional<int32_t> answer(H block, std::string_view key, float number, int32_t flags) noexcept {
    FormatEntry* entry = key.data() != nullptr ? live_format(block) : nullptr;
    if (entry == nullptr || !entry->block.add_to_last_run(key, number, flags)) return std::nullopt;
    return 1;
  }
};

template <>
struct QuickPath<names::fxArgLoadFloat> {
  static constexpr bool defined = true;
  static std::optional<int32_t> answer(H block, std::string_view key, float* destination) noexcept {
    FormatEntry* entry = key.data() != nullptr && destination != nullptr ? live_format(block) : nullptr;
    if (entry == nullptr) return std::nullopt;
    // Unlike the body, which looks the key up with find(), this asks for the next weight. When
    // there is none, the destination is still unwritten and the body starts its own search.
    const size_t value = entry->block.find_next_weight(key);
    if (value == StoredBlock::npos) return std::nullopt;
    *destination = entry->block.float_value(value);
    return 1;
  }
};

TAMREL_HOST_FUNCTION(fxFormatNew)(CallRecorder& call, H format, const char* name, int32_t /*zero*/) {
  // The handle passed as format is looked up as a scene: it names the scene that the new block is
  // added to.
  SceneEntry* entry = scene().scene(format, call);
  if (entry == nullptr || call.injected()) return nullptr;
  return scene().add_format(*entry, name ? name : "");
}

TAMREL_HOST_FUNCTION(fxFormatGet)(CallRecorder& call, H format, const char* name) {
  SceneEntry* entry = scene().scene(format, call);
  // A null name gives null without a failure, whereas fxFormatNew takes one as an empty name.
  if (entry == nullptr || name == nullptr || call.injected()) return nullptr;
  return scene().format_named(*entry, name);
}

TAMREL_HOST_FUNCTION(fxArgLoadInt)(CallRecorder& call, H block, const char* key, int32_t* destination) {
  // The load functions differ only in the type they ask for and the way they copy; the checks and
  // their failures are in load_source(), so an empty result needs no further report.
  const auto value = load_source(call, block, key, destination, SceneValue::Type::Int);
  if (!value) return 0;
  if (call.injected()) return 0;
  *destination = value->first->int_value(value->second);
  call.i(*destination);
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgLoadFloat)(CallRecorder& call, H block, const char* key, float* destination) {
  const auto value = load_source(call, block, key, destination, SceneValue::Type::Float);
  if (!value) return 0;
  if (call.injected()) return 0;
  *destination = value->first->float_value(value->second);
  call.f(*destination);
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgLoadString)(CallRecorder& call, H block, const char* key, char* destination, int32_t size) {
  const auto value = load_source(call, block, key, destination, SceneValue::Type::String);
  // The size is tested after load_source() has run, so a wrong type is still reported when there
  // is no room. Sizes of 0 or less must not get further, as size - 1 would wrap round below.
  if (!value || size <= 0) return 0;
  if (call.injected()) return 0;
  const std::string& text = value->first->text(value->second);
  // Cuts the text to fit and leaves a byte for the terminator: with a size of 4, "spine" arrives
  // as "spi" and the answer is still 1.
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(destination, text.data(), n);
  destination[n] = '\0';
  call.s(destination);
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgSaveInt)(CallRecorder& call, H block, const char* key, int32_t number, int32_t /*zero*/) {
  FormatEntry* entry = save_target(call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  // The block itself can turn a value down, so 0 may come back even though the handle and the key
  // were good.
  return entry->block.add_int(key, number) ? 1 : 0;
}

TAMREL_HOST_FUNCTION(fxArgSaveFloat)(CallRecorder& call, H block, const char* key, float number, int32_t flags) {
  FormatEntry* entry = save_target(call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  // Flags are stored along with the number. This is also where a weight ends up when the quick
  // path could not add it to the last run.
  return entry->block.add_float(key, number, flags) ? 1 : 0;
}

TAMREL_HOST_FUNCTION(fxArgSaveString)
(CallRecorder& call, H block, const char* key, const char* text, int32_t /*zero*/) {
  FormatEntry* entry = save_target(call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  // Comes after the test for injection, so an injected call does not report a missing text.
  // Otherwise the failure is recorded and an empty text is saved under the key.
  if (text == nullptr) call.fail(FailureKind::MissingArgument, "fxArgSaveString without a text");
  return entry->block.add_string(key, text ? text : "") ? 1 : 0;
}

}  // namespace tamrel_host
