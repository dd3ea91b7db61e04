// The panel model: the blocks and controls the plug-in builds, where it places them, how each
// looks now, the refresh it asks for, and the message boxes it shows. A panel is built in one
// plug-in call; the set built last is the panel a user sees and operates.
#ifndef TAMREL_HOST_PANEL_MODEL_H
#define TAMREL_HOST_PANEL_MODEL_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "call_log.h"
#include "call_recorder.h"
#include "host_text.h"
#include "tamrel_host/records.h"

namespace tamrel_host {

class PanelModel {
 public:
  explicit PanelModel(CallLog& log) : log_(log) {}

  std::vector<BlockRecord> blocks;
  std::vector<ControlRecord> controls;
  std::vector<Placement> placements;
  size_t set_blocks_begin = 0, set_controls_begin = 0;  // the set built last
  Handle shown_object = nullptr;                        // the object the panel shows
  std::vector<int32_t> refresh_requests;
  bool refresh_pending = false;

  std::vector<MessageBox> messages;
  std::function<void(const MessageBox&)> message_hook;

  // Starts a new set of blocks and controls when the plug-in call that builds (`serial`) is a
  // new one.
  void begin_set(uint64_t serial);
  // The control of a handle, or null after a failure with the call.
  ControlRecord* control(Handle h, CallRecorder& call);
  // The control of that label in the set built last, or null.
  const ControlRecord* control_named(const std::string& label) const;
  // The control a user operates: null after a failure when there is none or it is greyed
  // (unless `force`). `action` names the user's action in the failure.
  ControlRecord* operated(const std::string& label, bool force, const char* action);
  // What the first text control of the set built last shows now.
  std::string summary_line() const;

 private:
  CallLog& log_;
  uint64_t set_serial_ = 0;  // the plug-in call that built the set
};

}  // namespace tamrel_host

#endif
