// The dialog answerer of the Windows build, where the plug-in opens the system's own dialog:
// a helper thread answers it while an action with an answer queued runs, and a window hook
// cancels one that opens with nothing queued (windows_dialog_driver.h), unless the dialog is
// left to something outside the process.
#include <memory>
#include <utility>

#include "dialog_answerer.h"
#include "windows_dialog_driver.h"

namespace tamrel_host {

namespace {

class WindowsDialogAnswerer : public DialogAnswerer {
 public:
  explicit WindowsDialogAnswerer(bool external) : external_(external) {
    if (canceller_) canceller_->set_on(true);
  }

  std::string queue(const std::optional<std::string>& file, std::function<void()> meanwhile) override {
    if (meanwhile) return "dialog ... during needs the stand-in host's dialog; the system's runs no script";
    queued_ = true;
    answer_.reset();
    if (file) answer_ = windows_dialog_path(*file);
    return {};
  }

  // Only an action with an answer queued gets the helper thread that answers the dialog; any
  // other action runs as it is, and a dialog it opens anyway is cancelled by the window hook.
  int32_t operate(const std::function<int32_t()>& action) override {
    if (external_) return action();
    if (!queued_) return action();
    const std::optional<std::string> answer = std::move(answer_);
    queued_ = false;
    answer_.reset();
    canceller_->set_on(false);
    int32_t result = 0;
    {
      const DialogDriver driver(answer);
      result = action();
    }
    canceller_->set_on(true);
    return result;
  }

 private:
  bool external_;
  std::unique_ptr<DialogCanceller> canceller_ = external_ ? nullptr : std::make_unique<DialogCanceller>();
  bool queued_ = false;
  std::optional<std::string> answer_;
};

}  // namespace

const bool kExternalDialogAvailable = true;

std::unique_ptr<DialogAnswerer> make_dialog_answerer(Host& /*host*/, bool external) {
  return std::make_unique<WindowsDialogAnswerer>(external);
}

}  // namespace tamrel_host
