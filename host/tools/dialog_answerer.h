// How the runner answers the open-file dialog that a user action may open. The session queues
// an answer before the action and runs the action through the answerer; each build has one
// implementation: the stand-in host's own dialog, or the system's dialog on Windows.
#ifndef TAMREL_HOST_DIALOG_ANSWERER_H
#define TAMREL_HOST_DIALOG_ANSWERER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_host {

class DialogAnswerer {
 public:
  virtual ~DialogAnswerer() = default;

  // The answer of the next dialog: `file`, or a cancel when none. `meanwhile`, when set, is
  // what the user does while the dialog is up. Gives what was wrong, or an empty string.
  virtual std::string queue(const std::optional<std::string>& file, std::function<void()> meanwhile) = 0;

  // Runs a user action that may open the dialog, and gives its result.
  virtual int32_t operate(const std::function<int32_t()>& action) = 0;
};

// The answerer of this build. `external`: leave the dialog to something outside the process
// (only where the dialog is the system's; see kExternalDialogAvailable).
std::unique_ptr<DialogAnswerer> make_dialog_answerer(Host& host, bool external);

// Whether this build can leave the dialog to something outside the process.
extern const bool kExternalDialogAvailable;

}  // namespace tamrel_host

#endif
