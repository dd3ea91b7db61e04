// The panel model: the blocks and controls the plug-in builds, where it places them, how each
// looks now, the refresh it asks for, and the message boxes it shows. A panel is built in one
// plug-in call; the set built last is the panel a user sees and operates.
#ifndef TAMREL_HOST_PANEL_MODEL_H
#define TAMREL_HOST_PANEL_MODEL_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "call_log.h"
#include "call_recorder.h"
#include "host_text.h"
#include "tamrel_host/records.h"

namespace tamrel_host {

class PanelModel {
 public:
  explicit PanelModel(CallLog& log) : log_(log) {}

  // ---- what the plug-in builds: a block or a control made in another plug-in call (`serial`)
  // than the set built last starts a new set.
  Handle add_block(uint64_t serial, std::string name, std::vector<int32_t> args);
  Handle add_control(uint64_t serial, ControlKind kind, std::string label, control_callback_fn callback,
                     std::vector<int32_t> args);
  bool is_block(Handle h) const;  // a block the host gave out
  void place(Placement placement);
  // The control of a handle: checked, null after a failure with the call; quiet, null alone.
  ControlRecord* control(Handle h, CallRecorder& call);
  ControlRecord* find_control(Handle h);
  void show_message(MessageBox box);  // kept, and handed to the hook
  void ask_refresh(int32_t code);     // fxInterfaceUpdate
  // Whether a refresh was asked for since the last take; the request is taken.
  bool take_refresh() { return std::exchange(refresh_pending_, false); }

  // ---- what the user sees and operates
  Handle shown_object() const { return shown_object_; }
  void show(Handle object) { shown_object_ = object; }
  ControlSet current_controls() const;  // the set built last
  // The control of that label in the set built last, or null.
  const ControlRecord* control_named(const std::string& label) const { return current_controls().find(label); }
  // The control a user operates: null after a failure when there is none or it is greyed
  // (unless `force`). `action` names the user's action in the failure.
  ControlRecord* operated(const std::string& label, bool force, const char* action);
  // What the first text control of the set built last shows now.
  std::string summary_line() const;

  // ---- what the host saw (see the Host accessors of the same names)
  const std::vector<BlockRecord>& blocks() const { return blocks_; }
  const std::vector<ControlRecord>& controls() const { return controls_; }
  const std::vector<Placement>& placements() const { return placements_; }
  const std::vector<int32_t>& refresh_requests() const { return refresh_requests_; }
  void forget_refresh_requests() { refresh_requests_.clear(); }
  const std::vector<MessageBox>& messages() const { return messages_; }
  void clear_messages() { messages_.clear(); }
  void on_message(std::function<void(const MessageBox&)> hook) { message_hook_ = std::move(hook); }

 private:
  void begin_set(uint64_t serial);

  CallLog& log_;
  std::vector<BlockRecord> blocks_;
  std::vector<ControlRecord> controls_;
  std::vector<Placement> placements_;
  size_t set_blocks_begin_ = 0, set_controls_begin_ = 0;  // the set built last
  uint64_t set_serial_ = 0;                               // the plug-in call that built it
  Handle shown_object_ = nullptr;                         // the object the panel shows
  std::vector<int32_t> refresh_requests_;
  bool refresh_pending_ = false;
  std::vector<MessageBox> messages_;
  std::function<void(const MessageBox&)> message_hook_;
};

}  // namespace tamrel_host

#endif
