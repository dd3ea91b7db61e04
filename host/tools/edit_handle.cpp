// The edit armature's handles as a person names them: see edit_handle.h.
#include "edit_handle.h"

#include "script_tokens.h"
#include "tamrel/call_arguments.h"

namespace tamrel_host {

namespace {

// A point's handle is named by this prefix and the point's index, as in MT_edit_handle_12.
// find_edit_handle builds that name and name_edit_handle takes it apart, so both depend on one
// spelling.
constexpr std::string_view kPointHandlePrefix = "MT_edit_handle_";

// The edit armature of the object, or null.
const ArmatureRecord* edit_armature(const Host& host, Handle object, Handle* armature) {
  *armature = host.edit_armature_of(object);
  // `*armature` is set even when the result is null; the null test keeps a missing armature from
  // being looked up.
  return *armature != nullptr ? host.armature(*armature) : nullptr;
}

}  // namespace

std::optional<EditHandle> parse_edit_handle(std::string_view word) {
  if (word == "radius") return EditHandle::radius();
  if (word == "falloff") return EditHandle::falloff();
  int32_t index = 0;
  // A negative index is refused here, so "-1" names no handle and a point made from a word has an
  // index of 0 or more.
  if (!parse_number(std::string(word), &index) || index < 0) return std::nullopt;
  return EditHandle::of_point(index);
}

std::string edit_handle_word(const EditHandle& handle) {
  switch (handle.kind) {
    case EditHandle::Kind::Radius:
      return "radius";
    case EditHandle::Kind::Falloff:
      return "falloff";
    case EditHandle::Kind::Point:
      break;
  }
  return std::to_string(handle.point);
}

Handle find_edit_handle(const Host& host, Handle object, const EditHandle& which, std::string* error) {
  Handle armature = nullptr;
  const ArmatureRecord* record = edit_armature(host, object, &armature);
  if (record == nullptr) {
    *error = "\"" + host.object_name(object) + "\" has no edit armature (edit mode is off)";
    return nullptr;
  }
  // A point is found by its exact name alone; unlike the two control handles it has no second
  // search by place.
  if (which.kind == EditHandle::Kind::Point) {
    const Handle handle = host.handle_named(armature, std::string(kPointHandlePrefix) + std::to_string(which.point));
    if (handle == nullptr) *error = "the edit armature has no handle for point " + std::to_string(which.point);
    return handle;
  }
  // The two control handles are renamed while they are dragged; after the name, go by their
  // place: the interface-positioned handles, radius first.
  const bool radius = which.kind == EditHandle::Kind::Radius;
  const Handle named = host.handle_named(armature, radius ? "TM_edit_radius" : "TM_edit_falloff");
  if (named != nullptr) return named;
  // `wanted` counts the control handles still to pass over. For falloff it starts at 1: the first
  // control handle lowers it to 0, the second finds it 0 and is returned. Handles of another
  // position type use up no place.
  size_t wanted = radius ? 0 : 1;
  for (Handle h : record->handles) {
    const std::optional<HandleRecord> info = host.handle(h);
    if (!info || info->position_type != CONTROL_HANDLE_POS_TYPE) continue;
    if (wanted-- == 0) return h;
  }
  *error = "the edit armature has no " + edit_handle_word(which) + " handle";
  return nullptr;
}

std::optional<EditHandle> name_edit_handle(const Host& host, Handle object, Handle handle) {
  Handle armature = nullptr;
  if (edit_armature(host, object, &armature) == nullptr) return std::nullopt;
  const std::optional<HandleRecord> info = host.handle(handle);
  if (!info || info->armature != armature) return std::nullopt;
  std::optional<EditHandle> named;
  // The position type does not tell radius from falloff, so radius is a first guess: it is tested
  // below, and falloff is tried when it finds another handle.
  if (info->position_type == CONTROL_HANDLE_POS_TYPE) {
    named = EditHandle::radius();
  } else if (info->name.substr(0, kPointHandlePrefix.size()) == kPointHandlePrefix) {
    // A suffix may parse and still not be the handle's own word: "MT_edit_handle_+3" reads as
    // point 3, whose handle is looked up as "MT_edit_handle_3", so the test below turns it down.
    named = parse_edit_handle(info->name.substr(kPointHandlePrefix.size()));
  }
  // A name counts only when it finds this handle again.
  std::string ignored;
  if (named && find_edit_handle(host, object, *named, &ignored) == handle) return named;
  if (named && named->kind == EditHandle::Kind::Radius &&
      find_edit_handle(host, object, EditHandle::falloff(), &ignored) == handle)
    return EditHandle::falloff();
  return std::nullopt;
}

}  // namespace tamrel_host
