// The dialog answerer of the Windows build, where the plug-in opens the system's own dialog:
// a helper thread answers it while the action runs (windows_dialog_driver.h), unless the
// dialog is left to something outside the process.
#include <utility>

#include "dialog_answerer.h"
#include "windows_dialog_driver.h"

namespace tamrel_host {

namespace {

class WindowsDialogAnswerer : public DialogAnswerer {
 public:
  explicit WindowsDialogAnswerer(bool external) : external_(external) {}

  std::string queue(const std::optional<std::string>& file, std::function<void()> meanwhile) override {
    if (meanwhile) return "dialog ... during needs the stand-in host's dialog; the system's runs no script";
    queued_ = true;
    answer_.reset();
    if (file) answer_ = windows_dialog_path(*file);
    return {};
  }

  int32_t operate(const std::function<int32_t()>& action) override {
    if (external_) return action();
    std::optional<std::string> answer;
    if (queued_) answer = std::move(answer_);
    queued_ = false;
    answer_.reset();
    const DialogDriver driver(answer);
    return action();
  }

 private:
  bool external_;
  bool queued_ = false;
  std::optional<std::string> answer_;
};

}  // namespace

const bool kExternalDialogAvailable = true;

std::unique_ptr<DialogAnswerer> make_dialog_answerer(Host& /*host*/, bool external) {
  return std::make_unique<WindowsDialogAnswerer>(external);
}

}  // namespace tamrel_host
