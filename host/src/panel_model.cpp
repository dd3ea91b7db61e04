// The panel: sets of controls, the control a handle or a label names, and the one a user operates.
#include "panel_model.h"

#include <string>
#include <utility>

#include "handle_checks.h"

namespace tamrel_host {

void PanelModel::begin_set(uint64_t serial) {
  // A call with the same serial adds to the set it has begun. Otherwise the new set starts where
  // both vectors end: after 5 blocks and 12 controls it begins at block index 5 and control index
  // 12. Earlier records stay, so their handles still resolve.
  if (set_serial_ == serial && (set_blocks_begin_ < blocks_.size() || set_controls_begin_ < controls_.size())) return;
  set_serial_ = serial;
  set_blocks_begin_ = blocks_.size();
  set_controls_begin_ = controls_.size();
}

Handle PanelModel::add_block(uint64_t serial, std::string name, std::vector<int32_t> args) {
  begin_set(serial);
  BlockRecord block;
  // Made before push_back, while the size is still the index the record will take.
  block.handle = make_handle(Kind::Block, blocks_.size());
  block.name = std::move(name);
  block.args = std::move(args);
  blocks_.push_back(std::move(block));
  return blocks_.back().handle;
}

Handle PanelModel::add_control(uint64_t serial, ControlKind kind, std::string label, control_callback_fn callback,
                               std::vector<int32_t> args) {
  begin_set(serial);
  ControlRecord control;
  control.handle = make_handle(Kind::Control, controls_.size());
  // The latest block of this set; null when the set has none yet, so a control is never tied to a
  // block of an earlier set.
  control.block = blocks_.size() > set_blocks_begin_ ? blocks_.back().handle : nullptr;
  control.kind = kind;
  control.label = std::move(label);
  control.callback = callback;
  control.args = std::move(args);
  controls_.push_back(std::move(control));
  return controls_.back().handle;
}

bool PanelModel::is_block(Handle h) const {
  return handle_kind(h) == Kind::Block && handle_id(h) != 0 && handle_id(h) <= blocks_.size();
}

void PanelModel::place(Placement placement) { placements_.push_back(std::move(placement)); }

ControlRecord* PanelModel::control(Handle h, CallRecorder& call) {
  return checked(controls_, h, Kind::Control, call, always<ControlRecord>);
}

// Ids count from 1, hence the step back by one. The pointer is into controls_, so it holds only
// until the next add_control, which may move the records.
ControlRecord* PanelModel::find_control(Handle h) {
  if (handle_kind(h) != Kind::Control || handle_id(h) == 0 || handle_id(h) > controls_.size()) return nullptr;
  return &controls_[handle_id(h) - 1];
}

void PanelModel::show_message(MessageBox box) {
  messages_.push_back(std::move(box));
  if (message_hook_) message_hook_(messages_.back());
}

// The codes pile up while the flag merges them: three requests leave three codes but a single true
// from take_refresh.
void PanelModel::ask_refresh(int32_t code) {
  refresh_requests_.push_back(code);
  refresh_pending_ = true;
}

ControlSet PanelModel::current_controls() const {
  return ControlSet(controls_.data() + set_controls_begin_, controls_.size() - set_controls_begin_);
}

// Searches the set built last in the order its controls were made. The first match decides: if it
// is greyed and not forced, the search ends there.
ControlRecord* PanelModel::operated(const std::string& label, bool force, const char* action) {
  for (size_t i = set_controls_begin_; i < controls_.size(); ++i) {
    ControlRecord& c = controls_[i];
    if (c.label != label) continue;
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
  for (const ControlRecord& c : current_controls()) {
    // The first text control decides even when its value is empty.
    if (c.kind == ControlKind::String) return c.string_value;
  }
  return {};
}

}  // namespace tamrel_host
