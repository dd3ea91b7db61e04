// Host functions of the scene data: the blocks an effect writes when the scene is saved and reads
// when it is loaded, and the keyed values in them.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "current_models.h"
#include "host_function_binding.h"
#include "scene_model.h"

namespace tamrel_host {

namespace {

SceneModel& scene() { return *current_models.scene; }

FormatEntry* save_target(CallRecorder& call, H block, const char* key) {
  FormatEntry* entry = scene().format(block, call);
  if (entry != nullptr && key == nullptr) {
    call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without a key");
    return nullptr;
  }
  return entry;
}

// The value to load: null when the key is missing (the destination stays as it is) or of
// another type (a failure).
const SceneValue* load_source(CallRecorder& call, H block, const char* key, void* destination, SceneValue::Type type) {
  FormatEntry* entry = scene().format(block, call);
  if (entry == nullptr) return nullptr;
  if (key == nullptr || destination == nullptr) {
    call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without a key or a destination");
    return nullptr;
  }
  const SceneValue* value = entry->find(key);
  if (value != nullptr && value->type != type) {
    call.fail(FailureKind::WrongValueType,
              std::string(call.function()) + ": the value under " + quoted(key) + " is of another type");
    return nullptr;
  }
  return value;
}

}  // namespace

TAMREL_HOST_FUNCTION(fxFormatNew)(CallRecorder& call, H format, const char* name, int32_t zero) {
  call.h(format).s(name).i(zero);
  SceneEntry* entry = scene().scene(format, call);
  if (entry == nullptr || call.injected()) return nullptr;
  FormatEntry block;
  block.block.name = name ? name : "";
  scene().formats.push_back(std::move(block));
  entry->blocks.push_back(static_cast<uint32_t>(scene().formats.size()));
  return make_handle(Kind::Format, scene().formats.size() - 1);
}

TAMREL_HOST_FUNCTION(fxFormatGet)(CallRecorder& call, H format, const char* name) {
  call.h(format).s(name);
  SceneEntry* entry = scene().scene(format, call);
  if (entry == nullptr || name == nullptr || call.injected()) return nullptr;
  for (uint32_t id : entry->blocks) {
    if (scene().formats[id - 1].block.name == name) return make_handle(Kind::Format, id - 1);
  }
  return nullptr;
}

TAMREL_HOST_FUNCTION(fxArgLoadInt)(CallRecorder& call, H block, const char* key, int32_t* destination) {
  call.h(block).s(key);
  const SceneValue* value = load_source(call, block, key, destination, SceneValue::Type::Int);
  if (value == nullptr) {
    call.untouched();
    return 0;
  }
  if (call.injected()) return 0;
  *destination = value->int_value;
  call.i(*destination);
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgLoadFloat)(CallRecorder& call, H block, const char* key, float* destination) {
  call.h(block).s(key);
  const SceneValue* value = load_source(call, block, key, destination, SceneValue::Type::Float);
  if (value == nullptr) {
    call.untouched();
    return 0;
  }
  if (call.injected()) return 0;
  *destination = value->float_value;
  call.f(*destination);
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgLoadString)(CallRecorder& call, H block, const char* key, char* destination, int32_t size) {
  call.h(block).s(key);
  const SceneValue* value = load_source(call, block, key, destination, SceneValue::Type::String);
  if (value == nullptr || size <= 0) {
    call.untouched().i(size);
    return 0;
  }
  if (call.injected()) return 0;
  const size_t n = std::min(value->text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(destination, value->text.data(), n);
  destination[n] = '\0';
  call.s(destination).i(size);
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgSaveInt)(CallRecorder& call, H block, const char* key, int32_t number, int32_t zero) {
  call.h(block).s(key).i(number).i(zero);
  FormatEntry* entry = save_target(call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  SceneValue value;
  value.type = SceneValue::Type::Int;
  value.key = key;
  value.int_value = number;
  entry->block.values.push_back(std::move(value));
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgSaveFloat)(CallRecorder& call, H block, const char* key, float number, int32_t flags) {
  call.h(block).s(key).f(number).i(flags);
  FormatEntry* entry = save_target(call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  SceneValue value;
  value.type = SceneValue::Type::Float;
  value.key = key;
  value.float_value = number;
  value.flags = flags;
  entry->block.values.push_back(std::move(value));
  return 1;
}

TAMREL_HOST_FUNCTION(fxArgSaveString)(CallRecorder& call, H block, const char* key, const char* text, int32_t zero) {
  call.h(block).s(key).s(text).i(zero);
  FormatEntry* entry = save_target(call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  SceneValue value;
  value.type = SceneValue::Type::String;
  value.key = key;
  value.text = text ? text : "";
  if (text == nullptr) call.fail(FailureKind::MissingArgument, "fxArgSaveString without a text");
  entry->block.values.push_back(std::move(value));
  return 1;
}

}  // namespace tamrel_host
