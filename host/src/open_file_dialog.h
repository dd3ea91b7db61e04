// The open-file dialog of native builds: the answers queued for it and what the plug-in handed
// to each dialog shown. Windows builds show the system's dialog and use neither.
#ifndef TAMREL_HOST_OPEN_FILE_DIALOG_H
#define TAMREL_HOST_OPEN_FILE_DIALOG_H

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tamrel_host/records.h"

namespace tamrel_host {

struct DialogModel {
  struct Answer {
    std::optional<std::string> path;  // none for a cancel
    std::function<void()> meanwhile;  // what the user does while the dialog is open, or empty
  };
  std::deque<Answer> queue;
  std::vector<DialogRecord> shown;
  // Asked for the answer when a dialog opens with nothing queued (an interactive host's user);
  // none for a cancel. Empty: such a dialog is a failure and answered as a cancel.
  std::function<std::optional<std::string>(const DialogRecord&)> hook;
};

}  // namespace tamrel_host

#endif
