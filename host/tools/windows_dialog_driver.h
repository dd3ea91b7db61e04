// Answers the Windows open-file dialog from inside the runner. On Windows the plug-in calls the
// system's own GetOpenFileNameA, which blocks the host's thread until the dialog is closed; a
// helper thread finds the dialog window, types the queued path into it and presses OK, or
// presses Cancel.
#ifndef TAMREL_HOST_WINDOWS_DIALOG_DRIVER_H
#define TAMREL_HOST_WINDOWS_DIALOG_DRIVER_H

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace tamrel_host {

// While it lives, answers every open-file dialog of this process: with `path` (typed into the
// file name box, then OK) or, when none, with Cancel. Made before a user action, destroyed after.
class DialogDriver {
 public:
  explicit DialogDriver(std::optional<std::string> path);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

 private:
  void run();

  std::optional<std::string> path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// While it is on, cancels every dialog that the thread that made it opens: the answer to a
// dialog that opens with nothing queued. A window hook of that thread, so that a user action
// with nothing queued costs no thread and no waiting.
class DialogCanceller {
 public:
  DialogCanceller();
  ~DialogCanceller();
  DialogCanceller(const DialogCanceller&) = delete;
  DialogCanceller& operator=(const DialogCanceller&) = delete;

  void set_on(bool on);

 private:
  void* hook_;  // HHOOK
};

// A path as the Windows dialog takes it: a Unix absolute path goes to Wine's drive Z:, and
// forward slashes become backslashes.
std::string windows_dialog_path(const std::string& path);

}  // namespace tamrel_host

#endif
