// The arguments that several session commands take: see session_context.h.
#include "session_context.h"

#include "tamrel_host/text.h"

namespace tamrel_host {

namespace {

// A slash of either kind in front or a colon in second place counts as absolute on every platform,
// so a script's "C:\a.txt" is left alone under POSIX too; an empty path is relative.
bool is_absolute(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() >= 2 && path[1] == ':';
}

}  // namespace

std::string SessionContext::path(const std::string& written) const {
  if (is_absolute(written) || options.base_dir.empty()) return written;
  std::string base = options.base_dir;
  // "/work" and "/work/" both turn "a.txt" into "/work/a.txt".
  if (base.back() != '/' && base.back() != '\\') base += '/';
  return base + written;
}

std::string SessionContext::object_arg(const Token& token, Handle* object) const {
  *object = host.find_object(token.text);
  if (*object == nullptr) return "no object named \"" + escaped(token.text) + "\"";
  return {};
}

// Callers must test the returned text before they use *handle: without an edit armature it is
// never written.
std::string SessionContext::handle_arg(Handle object, const Token& which, Handle* handle) const {
  const Handle armature = host.edit_armature_of(object);
  const ArmatureRecord* record = armature != nullptr ? host.armature(armature) : nullptr;
  if (record == nullptr) return "\"" + host.object_name(object) + "\" has no edit armature (edit mode is off)";
  if (which.text == "radius" || which.text == "falloff") {
    // The two control handles are renamed while they are dragged; after the name, go by their
    // place: the interface-positioned handles, radius first.
    *handle = host.handle_named(armature, which.text == "radius" ? "TM_edit_radius" : "TM_edit_falloff");
    if (*handle != nullptr) return {};
    // Counts down the handles of position type 1 in the record's order: falloff starts at 1,
    // passes the first such handle as it drops to 0 and takes the second.
    size_t wanted = which.text == "radius" ? 0 : 1;
    for (Handle h : record->handles) {
      const std::optional<HandleRecord> info = host.handle(h);
      if (!info || info->position_type != 1) continue;
      if (wanted-- == 0) {
        *handle = h;
        return {};
      }
    }
    return "the edit armature has no " + which.text + " handle";
  }
  int32_t index = 0;
  // The whole word must be a number: "+3" is point 3, while "3x", "-1" and a value too large for
  // 32 bits get the message.
  if (!parse_number(which.text, &index) || index < 0)
    return "expected radius, falloff or a point index, not \"" + escaped(which.text) + "\"";
  *handle = host.handle_named(armature, "MT_edit_handle_" + std::to_string(index));
  if (*handle == nullptr) return "the edit armature has no handle for point " + std::to_string(index);
  return {};
}

void SessionContext::show_result(int32_t result) const {
  if (options.trace) out << "result: " << result << '\n';
}

}  // namespace tamrel_host
