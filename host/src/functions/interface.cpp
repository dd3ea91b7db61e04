// Host functions of the interface: message boxes, the panel's blocks and controls, where the
// blocks go, how each control looks and what it holds, and the refresh the plug-in asks for.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "current_models.h"
#include "host_function_binding.h"
#include "panel_model.h"
#include "plugin_link.h"
#include "scene_model.h"

namespace tamrel_host {

namespace {

// The panel is looked up through current_models at each use, so a call works on whichever panel is
// set at that moment. The pointer is not checked, so one must be set before these functions run.
PanelModel& panel() { return *current_models.panel; }

// The control functions share this helper, and call.function() puts the name of the one that was
// called into the failure text. A null label and a null callback are checked separately, so a call
// that lacks both yields two failures. Neither ends the call: the control is still made, with an
// empty label or a null callback.
H new_control(CallRecorder& call, ControlKind kind, const char* label, control_callback_fn callback,
              std::vector<int32_t> args) {
  if (label == nullptr)
    call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without a label (null)");
  if (callback == nullptr)
    call.fail(FailureKind::MissingArgument, std::string(call.function()) + " without a callback");
  // Standing after the checks, this lets an injected call still report its missing arguments while
  // adding nothing to the panel.
  if (call.injected()) return nullptr;
  return panel().add_control(current_models.link->plugin_calls(), kind, label ? label : "", callback, std::move(args));
}

}  // namespace

TAMREL_HOST_FUNCTION(fxMessageSend)
(CallRecorder& call, H handle, const char* title, int32_t flags, const char* text, const char* fifth) {
  // A null handle is allowed here. For another one the lookup serves only as a check: its result
  // is dropped, and the box is shown even when no object is found.
  if (handle != nullptr) current_models.scene->object(handle, call);
  if (call.injected()) return 0;
  MessageBox box;
  box.handle = handle;
  box.title = title ? title : "";
  box.flags = flags;
  box.text = text ? text : "";
  // Keeps a null fifth argument apart from an empty one, since both leave box.fifth empty.
  box.has_fifth = fifth != nullptr;
  box.fifth = fifth ? fifth : "";
  if (title == nullptr || text == nullptr)
    call.fail(FailureKind::MissingArgument, "fxMessageSend without a title or a text");
  // The comparison is exact, so "error" in lower case is reported, yet the box is still shown with
  // that text.
  if (fifth != nullptr && std::strcmp(fifth, "Error") != 0)
    call.fail(FailureKind::BadArgument,
              "fxMessageSend: its fifth argument is " + quoted(fifth) + ", not null or \"Error\"");
  panel().show_message(std::move(box));
  return 1;
}

TAMREL_HOST_FUNCTION(fxInterfaceUpdate)(CallRecorder& call, int32_t code, int32_t /*zero*/) {
  if (call.injected()) return 0;
  panel().ask_refresh(code);
  return 1;
}

TAMREL_HOST_FUNCTION(fxInterfaceBlockSet)
(CallRecorder& call, const char* tab, const char* tab_again, const char* block_name, H block, int32_t /*zero*/) {
  // A null block is passed on as a placement without one. A handle the panel does not know ends
  // the call at once, before the tab names are checked, so nothing is placed.
  if (block != nullptr) {
    if (!panel().is_block(block)) {
      call.fail(FailureKind::UnknownHandle, handle_text(block) + " is not a control block the host gave out");
      return 0;
    }
  }
  if (tab == nullptr || tab_again == nullptr)
    call.fail(FailureKind::MissingArgument, "fxInterfaceBlockSet without a tab name");
  if (call.injected()) return 0;
  Placement placement;
  placement.tab = tab ? tab : "";
  placement.tab_again = tab_again ? tab_again : "";
  // Without a name the field keeps its default, whereas a missing tab is reported above and then
  // stored as an empty text.
  if (block_name) placement.block_name = block_name;
  placement.block = block;
  panel().place(std::move(placement));
  return 1;
}

TAMREL_HOST_FUNCTION(fxCC_Block)(CallRecorder& call, const char* name, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (name == nullptr) call.fail(FailureKind::MissingArgument, "fxCC_Block without a name (null)");
  if (call.injected()) return nullptr;
  return panel().add_block(current_models.link->plugin_calls(), name ? name : "", {a, b, c, d});
}

TAMREL_HOST_FUNCTION(fxCC_Button)
(CallRecorder& call, const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width) {
  return new_control(call, ControlKind::Button, label, callback, {a, b, width});
}

TAMREL_HOST_FUNCTION(fxCC_BoolButton)
(CallRecorder& call, const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width) {
  return new_control(call, ControlKind::BoolButton, label, callback, {a, b, width});
}

TAMREL_HOST_FUNCTION(fxCC_String)
(CallRecorder& call, const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width, int32_t e) {
  return new_control(call, ControlKind::String, label, callback, {a, b, width, e});
}

TAMREL_HOST_FUNCTION(fxCC_ObjectPopup)
(CallRecorder& call, const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width, int32_t e,
 int32_t f, int32_t g, int32_t filter) {
  // The values travel as a plain list in parameter order, so their positions carry the meaning:
  // width is at index 2 and filter at index 6.
  return new_control(call, ControlKind::ObjectPopup, label, callback, {a, b, width, e, f, g, filter});
}

TAMREL_HOST_FUNCTION(fxConDisable)(CallRecorder& call, H control) {
  // The lookup comes before the test for injection, so a bad handle is examined in an injected
  // call too. In both cases the answer is 0 and the control stays as it was.
  ControlRecord* record = panel().control(control, call);
  if (record == nullptr || call.injected()) return 0;
  record->enabled = false;
  return 1;
}

TAMREL_HOST_FUNCTION(fxConEnable)(CallRecorder& call, H control) {
  ControlRecord* record = panel().control(control, call);
  if (record == nullptr || call.injected()) return 0;
  record->enabled = true;
  return 1;
}

TAMREL_HOST_FUNCTION(fxConGetInt)(CallRecorder& call, H control, int32_t* value) {
  ControlRecord* record = panel().control(control, call);
  // Two cases share this exit, but only the missing destination is reported here; a null record
  // comes from the lookup, which was given the call to report on.
  if (record == nullptr || value == nullptr) {
    if (record != nullptr) call.fail(FailureKind::MissingArgument, "fxConGetInt without a place for the value");
    return 0;
  }
  if (call.injected()) return 0;
  *value = record->int_value;
  call.i(*value);
  return 1;
}

TAMREL_HOST_FUNCTION(fxConGetObj)(CallRecorder& call, H control, H* object) {
  ControlRecord* record = panel().control(control, call);
  if (record == nullptr || object == nullptr) {
    if (record != nullptr) call.fail(FailureKind::MissingArgument, "fxConGetObj without a place for the object");
    return 0;
  }
  // A control of another kind is reported without ending the call: its object_value is still
  // written and the answer is 1, unless the call is injected.
  if (record->kind != ControlKind::ObjectPopup) {
    call.fail(FailureKind::WrongControlKind, handle_text(control) + " is not an object popup");
  }
  if (call.injected()) return 0;
  *object = record->object_value;
  call.h(*object);
  return 1;
}

TAMREL_HOST_FUNCTION(fxConSetInt)(CallRecorder& call, H control, int32_t value) {
  ControlRecord* record = panel().control(control, call);
  if (record == nullptr || call.injected()) return 0;
  // Only the record changes; the control's callback is not called from here, and its kind is not
  // checked.
  record->int_value = value;
  return 1;
}

TAMREL_HOST_FUNCTION(fxConSetString)(CallRecorder& call, H control, const char* text) {
  ControlRecord* record = panel().control(control, call);
  if (record == nullptr) return 0;
  if (text == nullptr) call.fail(FailureKind::MissingArgument, "fxConSetString without a text");
  if (call.injected()) return 0;
  // A null text has been reported by now and is stored as an empty one, because a string cannot be
  // assigned from a null pointer.
  record->string_value = text ? text : "";
  return 1;
}

}  // namespace tamrel_host
