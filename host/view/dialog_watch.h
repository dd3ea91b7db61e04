// On Windows the plug-in opens the system's open-file dialog itself: the recording learns the
// user's answer by standing between the plug-in and comdlg32's GetOpenFileNameA (the entry of
// the plug-in's import table is pointed at a function that calls the system's and passes the
// answer on). Elsewhere the stand-in host's dialog hook gives the answer and this does nothing.
#ifndef TAMREL_VIEW_DIALOG_WATCH_H
#define TAMREL_VIEW_DIALOG_WATCH_H

#include <functional>
#include <optional>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_view {

using DialogAnswered = std::function<void(const std::optional<std::string>&)>;

// Watches the dialog of the plug-in loaded in `host`; false with the reason when it cannot.
bool watch_system_dialog(const tamrel_host::Host& host, const DialogAnswered& answered, std::string* error);

}  // namespace tamrel_view

#endif
