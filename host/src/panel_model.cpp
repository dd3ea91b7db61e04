// The panel: sets of controls, the control a handle or a label names, and the one a user operates.
#include "panel_model.h"

#include <string>

#include "handle_checks.h"

namespace tamrel_host {

void PanelModel::begin_set(uint64_t serial) {
  // The same serial keeps its set once that holds a block or a control; while it is empty, the
  // marks are simply taken again. With 2 blocks and 5 controls present, a new serial sets the
  // marks to 2 and 5, and older entries stay in the vectors.
  if (set_serial_ == serial && (set_blocks_begin < blocks.size() || set_controls_begin < controls.size())) return;
  set_serial_ = serial;
  set_blocks_begin = blocks.size();
  set_controls_begin = controls.size();
}

// Hands over all of `controls`, older sets included, whereas lookups by label start at
// set_controls_begin.
ControlRecord* PanelModel::control(Handle h, CallRecorder& call) {
  return checked(controls, h, Kind::Control, call, always<ControlRecord>);
}

const ControlRecord* PanelModel::control_named(const std::string& label) const {
  for (size_t i = set_controls_begin; i < controls.size(); ++i) {
    if (controls[i].label == label) return &controls[i];
  }
  return nullptr;
}

ControlRecord* PanelModel::operated(const std::string& label, bool force, const char* action) {
  for (size_t i = set_controls_begin; i < controls.size(); ++i) {
    ControlRecord& c = controls[i];
    if (c.label != label) continue;
    // The first control with the label decides: if it is greyed, a later one with the same label
    // is not tried.
    if (!c.enabled && !force) {
      log_.fail(FailureKind::GreyedControl, std::string(action) + " \"" + label + "\": the control is greyed");
      return nullptr;
    }
    return &c;
  }
  log_.fail(FailureKind::NoSuchControl,
            std::string(action) + " \"" + label + "\": the panel built last has no such control");
  return nullptr;
}

std::string PanelModel::summary_line() const {
  for (size_t i = set_controls_begin; i < controls.size(); ++i) {
    if (controls[i].kind == ControlKind::String) return controls[i].string_value;
  }
  return {};
}

}  // namespace tamrel_host
