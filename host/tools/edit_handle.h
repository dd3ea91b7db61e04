// The handles of an object's edit armature as a person names them: the radius handle, the
// falloff handle, or the handle of point N. The session language writes them as "radius",
// "falloff" and the point's index; the host finds them by the names and places the plug-in gives
// them. Every program that names an edit handle, or finds the one named, does it here.
#ifndef TAMREL_HOST_EDIT_HANDLE_H
#define TAMREL_HOST_EDIT_HANDLE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tamrel_host/host.h"

namespace tamrel_host {

struct EditHandle {
  enum class Kind { Radius, Falloff, Point };

  Kind kind = Kind::Point;
  int32_t point = 0;  // the point's index, 0 or more, for Kind::Point; 0 for the other two

  static EditHandle radius() { return {Kind::Radius, 0}; }
  static EditHandle falloff() { return {Kind::Falloff, 0}; }
  static EditHandle of_point(int32_t index) { return {Kind::Point, index}; }

  bool operator==(const EditHandle& other) const { return kind == other.kind && point == other.point; }
  bool operator!=(const EditHandle& other) const { return !(*this == other); }
};

// The handle a word of the session language names: "radius", "falloff" or a point index (an
// optional '+', then digits, within 32 bits). None for any other word.
std::optional<EditHandle> parse_edit_handle(std::string_view word);

// The word that names the handle: what parse_edit_handle reads back as the same handle.
std::string edit_handle_word(const EditHandle& handle);

// The handle of `object`'s edit armature that `which` names, or null with `*error` telling why
// (edit mode off, no such handle). `host` is only read.
Handle find_edit_handle(const Host& host, Handle object, const EditHandle& which, std::string* error);

// How a person names `handle`, a handle of `object`'s edit armature: what find_edit_handle finds
// it by. None when it is no handle of that armature, or one the edit armature does not name.
std::optional<EditHandle> name_edit_handle(const Host& host, Handle object, Handle handle);

}  // namespace tamrel_host

#endif
