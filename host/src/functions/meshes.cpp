// Host functions of the meshes group: the points and polygons of an object's mesh.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "call_log.h"
#include "current_models.h"
#include "host_function_binding.h"
#include "scene_model.h"

namespace tamrel_host {

namespace {

// Writes at most `capacity` of `values` to `out` and their true number to `count`.
void write_indices(CallRecorder& call, IndexSpan values, int32_t* out, int32_t capacity, int32_t* count) {
  // A negative capacity has to become 0 before the cast, as -1 would turn into a huge size_t and
  // lift the limit on the copy.
  const size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  // With 6 values and a capacity of 4, four are copied and count receives 6, which tells the
  // caller that the list was cut short. A null out copies nothing but still yields the count, so a
  // caller can ask for the size first.
  const size_t n = out ? std::min(values.size(), room) : 0;
  // The test keeps memcpy from being given a null pointer, which is not allowed even for a length
  // of zero.
  if (n != 0) std::memcpy(out, values.data(), n * sizeof(int32_t));
  if (count) *count = static_cast<int32_t>(values.size());
  // Records the n values actually copied, not the full list; the true number follows separately,
  // or the word null when the caller gave no place for it.
  call.ints(out, n);
  if (count) {
    call.i(*count);
  } else {
    call.text("null");
  }
}

// Valid indices run from 0 to point_count() - 1: in a mesh of 8 points, 7 passes while 8 and -1 do
// not.
bool has_point(const ObjectEntry& entry, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < entry.mesh.point_count();
}

// Does no range check of its own, so callers must have has_point() confirm the index first. It
// writes three doubles, and xyz needs room for them.
void write_point(const ObjectEntry& entry, int32_t index, double* xyz) {
  const Point& p = entry.mesh.point(static_cast<size_t>(index));
  xyz[0] = p.x;
  xyz[1] = p.y;
  xyz[2] = p.z;
}

}  // namespace

// The quick path of a point that is there, as a display update reads a million: the body's
// common case.
template <>
struct QuickPath<names::fxMeshPoint> {
  static constexpr bool defined = true;
  // There is no recorder here, so nothing can be reported: a null destination, an unknown object
  // or an index out of range gives nullopt with xyz untouched, leaving the body to deal with it.
  static std::optional<int32_t> answer(H object, int32_t index, double* xyz, int32_t /*one*/) noexcept {
    const ObjectEntry* entry = xyz != nullptr ? current_models.scene->find_object(object) : nullptr;
    if (entry == nullptr || !has_point(*entry, index)) return std::nullopt;
    write_point(*entry, index, xyz);
    return 1;
  }
};

TAMREL_HOST_FUNCTION(fxMeshNumPoints)(CallRecorder& call, H object, uint32_t* count, int32_t /*zero*/) {
  ObjectEntry* entry = current_models.scene->object(object, call);
  if (entry == nullptr || count == nullptr) {
    // A null entry means the lookup has already failed with this call, so only the missing
    // destination is reported here.
    if (entry != nullptr) call.fail(FailureKind::MissingArgument, "fxMeshNumPoints without a place for the count");
    return 0;
  }
  if (call.injected()) return 0;
  *count = static_cast<uint32_t>(entry->mesh.point_count());
  call.u(*count);
  return 1;
}

TAMREL_HOST_FUNCTION(fxMeshPoint)(CallRecorder& call, H object, int32_t index, double* xyz, int32_t /*one*/) {
  ObjectEntry* entry = current_models.scene->object(object, call);
  if (entry == nullptr || xyz == nullptr) {
    if (entry != nullptr) call.fail(FailureKind::MissingArgument, "fxMeshPoint without a place for the position");
    return 0;
  }
  if (call.injected()) return 0;
  // An index out of range is noted in the log instead of being failed on the call; the answer is 0
  // and xyz keeps its old contents.
  if (!has_point(*entry, index)) {
    current_models.log->note("fxMeshPoint: point " + int_text(index) + " is beyond the " +
                             uint_text(entry->mesh.point_count()) + " points of " + handle_text(object));
    return 0;
  }
  write_point(*entry, index, xyz);
  call.doubles(xyz, 3);
  return 1;
}

TAMREL_HOST_FUNCTION(fxMeshPointPolys)
(CallRecorder& call, H object, int32_t point, int32_t* polys, int32_t capacity, int32_t* count, int32_t /*zero*/) {
  ObjectEntry* entry = current_models.scene->object(object, call);
  if (entry == nullptr) return 0;
  if (call.injected()) return 0;
  // Tested before the mesh is asked for the list, since point_polygons() receives the index as an
  // unsigned size. On this exit neither polys nor count is written, so a caller must look at the
  // answer before using them.
  if (point < 0 || static_cast<size_t>(point) >= entry->mesh.point_count()) {
    current_models.log->note("fxMeshPointPolys: point " + int_text(point) + " is beyond the " +
                             uint_text(entry->mesh.point_count()) + " points of " + handle_text(object));
    return 0;
  }
  write_indices(call, entry->mesh.point_polygons(static_cast<size_t>(point)), polys, capacity, count);
  return 1;
}

TAMREL_HOST_FUNCTION(fxMeshPoly)
(CallRecorder& call, H object, int32_t poly, int32_t* points, int32_t capacity, int32_t* count, int32_t /*zero*/,
 int32_t /*zero2*/) {
  ObjectEntry* entry = current_models.scene->object(object, call);
  if (entry == nullptr) return 0;
  if (call.injected()) return 0;
  // Polygons count from 0, so a mesh with 12 of them accepts 0 to 11. Null points or count are no
  // failure here, as write_indices() copes with both.
  if (poly < 0 || static_cast<size_t>(poly) >= entry->mesh.polygon_count()) {
    current_models.log->note("fxMeshPoly: polygon " + int_text(poly) + " does not exist; " + handle_text(object) +
                             " has " + uint_text(entry->mesh.polygon_count()));
    return 0;
  }
  write_indices(call, entry->mesh.polygon(static_cast<size_t>(poly)), points, capacity, count);
  return 1;
}

}  // namespace tamrel_host
