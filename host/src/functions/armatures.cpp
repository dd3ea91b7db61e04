// Host functions of the armatures group: armatures and their keyed data blocks, the handles on
// them, and how each handle looks and where it stands. Edit mode on makes a million handles and
// sets their icons and options, a display update places and colours them: those calls have a
// quick path of their own.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "current_models.h"
#include "host_function_binding.h"
#include "plugin_link.h"
#include "scene_model.h"

namespace tamrel_host {

namespace {

// The pointer is followed at each call and not kept, so current_models.scene must be set before a
// host function of this group runs. Bodies and quick paths both come through here and so change
// the same scene.
SceneModel& scene() { return *current_models.scene; }

void keep_color(H handle, HandleEntry& entry, const float* rgb) { scene().set_color(handle, entry, rgb); }

void keep_position(H handle, HandleEntry& entry, const double* xyz) { scene().set_position(handle, entry, xyz); }

// fxHandleColorSet and fxHandlePosSet: three values for a live handle, kept by Keep.
template <class T, void (*Keep)(H, HandleEntry&, const T*)>
[[gnu::always_inline]] inline int32_t set_triple(CallRecorder& call, const char* what, H handle, const T* values) {
  HandleEntry* entry = scene().handle(handle, call);
  if (entry == nullptr) return 0;
  if (values == nullptr) {
    call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without " + what);
    return 0;
  }
  if (call.injected()) return 0;
  if (!scene().look_fits()) scene().make_look_room();
  Keep(handle, *entry, values);
  return 1;
}

// Their quick path: the body's common case, a live handle and three values.
template <class T, void (*Keep)(H, HandleEntry&, const T*)>
std::optional<int32_t> set_triple_quick(H handle, const T* values) noexcept {
  HandleEntry* entry = values != nullptr ? scene().live_handle(handle) : nullptr;
  if (entry == nullptr || !scene().look_fits()) return std::nullopt;
  Keep(handle, *entry, values);
  return 1;
}

// A handle's icon or active icon, the id of a kept text.
void keep_icon(H handle, uint16_t id, bool active) {
  scene().update_traits(handle,
                        [id, active](HandleTraits& traits) { (active ? traits.active_icon : traits.icon) = id; });
}

[[gnu::always_inline]] inline int32_t set_icon(CallRecorder& call, H handle, const char* icon, bool active) {
  HandleEntry* entry = scene().handle(handle, call);
  if (entry == nullptr) return 0;
  if (icon == nullptr) call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without an icon");
  if (call.injected()) return 0;
  keep_icon(handle, scene().intern(icon), active);
  return 1;
}

// Its quick path: a live handle and an icon kept before.
[[gnu::always_inline]] inline std::optional<int32_t> set_icon_quick(H handle, std::string_view icon,
                                                                    bool active) noexcept {
  HandleEntry* entry = icon.data() != nullptr ? scene().live_handle(handle) : nullptr;
  if (entry == nullptr || !scene().traits_fit(handle)) return std::nullopt;
  const uint16_t id = scene().interned_id(icon);
  if (id == 0) return std::nullopt;
  keep_icon(handle, id, active);
  return 1;
}

// The failure of a name that could not be kept, when the store is full.
void name_kept(CallRecorder& call, bool kept) {
  if (!kept) {
    call.fail(FailureKind::StoreFull,
              std::string(call.function()) + ": the host's 4 GiB of names are taken; the name is not kept");
  }
}

void set_options(H handle, int32_t options) {
  scene().update_traits(handle, [options](HandleTraits& traits) { traits.options = options; });
}

}  // namespace

template <>
struct QuickPath<names::fxHandleColorSet> {
  static constexpr bool defined = true;
  static std::optional<int32_t> answer(H handle, const float* rgb, int32_t /*zero*/) noexcept {
    return set_triple_quick<float, keep_color>(handle, rgb);
  }
};

template <>
struct QuickPath<names::fxHandlePosSet> {
  static constexpr bool defined = true;
  static std::optional<int32_t> answer(H handle, const double* xyz, int32_t /*zero*/) noexcept {
    return set_triple_quick<double, keep_position>(handle, xyz);
  }
};

template <>
struct QuickPath<names::fxHandleIconSet> {
  static constexpr bool defined = true;
  static std::optional<int32_t> answer(H handle, int32_t /*zero*/, std::string_view icon, int32_t /*zero2*/) noexcept {
    return set_icon_quick(handle, icon, false);
  }
};

template <>
struct QuickPath<names::fxHandleIconActiveSet> {
  static constexpr bool defined = true;
  static std::optional<int32_t> answer(H handle, int32_t /*zero*/, std::string_view icon, int32_t /*zero2*/) noexcept {
    return set_icon_quick(handle, icon, true);
  }
};

// The body's common case: a live handle.
template <>
struct QuickPath<names::fxHandleOptionsSet> {
  static constexpr bool defined = true;
  static std::optional<int32_t> answer(H handle, int32_t options, int32_t /*zero*/) noexcept {
    if (scene().live_handle(handle) == nullptr || !scene().traits_fit(handle)) return std::nullopt;
    set_options(handle, options);
    return 1;
  }
};

// The body's common case, a name that counts on from the last handle's and a live armature that
// is its own parent, when the handle and its armature's run of handles fit where there is room
// already (so that nothing is allocated).
template <>
struct QuickPath<names::fxHandleCreate> {
  static constexpr bool defined = true;
  static std::optional<H> answer(std::string_view name, H armature, H parent, int32_t /*zero*/) noexcept {
    if (name.data() == nullptr || parent != armature) return std::nullopt;
    SceneModel& s = scene();
    ArmatureEntry* entry = s.find_armature(armature);
    if (entry == nullptr || !s.handle_fits(*entry, name)) return std::nullopt;
    return s.add_counted_handle(*entry, armature);
  }
};

TAMREL_HOST_FUNCTION(fxDataCreate)(CallRecorder& call, H owner, const char* key, int32_t /*zero*/, int32_t size) {
  ArmatureEntry* entry = scene().armature(owner, call);
  if (entry == nullptr) return nullptr;
  if (key == nullptr || size <= 0) {
    call.fail(FailureKind::MissingArgument, "fxDataCreate without a key or with size " + int_text(size));
    return nullptr;
  }
  if (call.injected()) return nullptr;
  auto& block = entry->record.data[key];
  block.assign(static_cast<size_t>(size), 0);
  return block.data();
}

TAMREL_HOST_FUNCTION(fxDataGet)(CallRecorder& call, H owner, const char* key, int32_t /*zero*/) {
  ArmatureEntry* entry = scene().armature(owner, call);
  if (entry == nullptr || key == nullptr || call.injected()) return nullptr;
  auto found = entry->record.data.find(key);
  return found == entry->record.data.end() ? nullptr : found->second.data();
}

TAMREL_HOST_FUNCTION(fxArmatureCreate)(CallRecorder& call, const char* name, int32_t flags) {
  if (name == nullptr) call.fail(FailureKind::MissingArgument, "fxArmatureCreate without a name (null)");
  if (call.injected()) return nullptr;
  return scene().add_armature(name ? name : "", flags);
}

TAMREL_HOST_FUNCTION(fxArmatureDelete)(CallRecorder& call, H armature, int32_t /*zero*/) {
  ArmatureEntry* entry = scene().armature(armature, call);
  if (entry == nullptr || call.injected()) return 0;
  scene().delete_armature(*entry);
  return 1;
}

TAMREL_HOST_FUNCTION(fxHandleCreate)(CallRecorder& call, const char* name, H armature, H parent, int32_t /*zero*/) {
  SceneModel& s = scene();
  ArmatureEntry* entry = s.armature(armature, call);
  if (entry == nullptr) return nullptr;
  if (parent != armature) {
    HandleEntry* parent_entry = s.handle(parent, call);
    if (parent_entry == nullptr) return nullptr;
    if (s.armature_of(parent) != armature) {
      call.fail(FailureKind::ForeignParent,
                handle_text(parent) + " belongs to another armature than " + handle_text(armature));
    }
  }
  if (call.injected()) return nullptr;
  bool kept = true;
  const Handle made = s.add_handle(*entry, armature, name ? name : "", &kept);
  name_kept(call, kept);
  return made;
}

TAMREL_HOST_FUNCTION(fxHandleRename)(CallRecorder& call, H handle, const char* name, int32_t /*zero*/) {
  HandleEntry* entry = scene().handle(handle, call);
  if (entry == nullptr || call.injected()) return 0;
  name_kept(call, scene().rename_handle(handle, name ? name : ""));
  return 1;
}

TAMREL_HOST_FUNCTION(fxHandleColorSet)(CallRecorder& call, H handle, const float* rgb, int32_t /*zero*/) {
  return set_triple<float, keep_color>(call, "a colour", handle, rgb);
}

TAMREL_HOST_FUNCTION(fxHandlePosSet)(CallRecorder& call, H handle, const double* xyz, int32_t /*zero*/) {
  return set_triple<double, keep_position>(call, "a position", handle, xyz);
}

TAMREL_HOST_FUNCTION(fxHandleOptionsSet)(CallRecorder& call, H handle, int32_t options, int32_t /*zero*/) {
  HandleEntry* entry = scene().handle(handle, call);
  if (entry == nullptr || call.injected()) return 0;
  set_options(handle, options);
  return 1;
}

TAMREL_HOST_FUNCTION(fxHandlePosTypeSet)(CallRecorder& call, H handle, int32_t type, int32_t /*zero*/) {
  HandleEntry* entry = scene().handle(handle, call);
  if (entry == nullptr || call.injected()) return 0;
  scene().update_traits(handle, [type](HandleTraits& traits) { traits.position_type = type; });
  scene().looks_rearranged();
  return 1;
}

TAMREL_HOST_FUNCTION(fxHandleMouseOffset)(CallRecorder& call, H handle, int32_t* x, int32_t* y, int32_t /*zero*/) {
  HandleEntry* entry = scene().handle(handle, call);
  if (entry == nullptr || x == nullptr || y == nullptr) {
    if (entry != nullptr)
      call.fail(FailureKind::MissingArgument, "fxHandleMouseOffset without a place for the offsets");
    return 0;
  }
  if (call.injected()) return 0;
  const DragRequest* drag = current_models.link->drag();
  if (drag == nullptr) current_models.log->note("fxHandleMouseOffset outside a drag: (0, 0)");
  *x = drag != nullptr ? drag->dx : 0;
  *y = drag != nullptr ? drag->dy : 0;
  call.i(*x).i(*y);
  return 1;
}

TAMREL_HOST_FUNCTION(fxHandleIconSet)
(CallRecorder& call, H handle, int32_t /*zero*/, const char* icon, int32_t /*zero2*/) {
  return set_icon(call, handle, icon, false);
}

TAMREL_HOST_FUNCTION(fxHandleIconActiveSet)
(CallRecorder& call, H handle, int32_t /*zero*/, const char* icon, int32_t /*zero2*/) {
  return set_icon(call, handle, icon, true);
}

TAMREL_HOST_FUNCTION(fxHandleArmature)(CallRecorder& call, H handle, int32_t /*zero*/) {
  HandleEntry* entry = scene().handle(handle, call);
  if (entry == nullptr || call.injected()) return nullptr;
  return scene().armature_of(handle);
}

}  // namespace tamrel_host
