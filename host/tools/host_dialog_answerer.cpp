// The dialog answerer of the builds where the plug-in opens the stand-in host's own dialog:
// the answer and what the user does meanwhile go into the host's dialog queue.
#include <utility>

#include "dialog_answerer.h"

namespace tamrel_host {

namespace {

class HostDialogAnswerer : public DialogAnswerer {
 public:
  explicit HostDialogAnswerer(Host& host) : host_(host) {}

  std::string queue(const std::optional<std::string>& file, std::function<void()> meanwhile) override {
    if (file) {
      host_.queue_dialog_file(*file, std::move(meanwhile));
    } else {
      host_.queue_dialog_cancel(std::move(meanwhile));
    }
    return {};
  }

  int32_t operate(const std::function<int32_t()>& action) override { return action(); }

 private:
  Host& host_;
};

}  // namespace

const bool kExternalDialogAvailable = false;

std::unique_ptr<DialogAnswerer> make_dialog_answerer(Host& host, bool /*external*/) {
  return std::make_unique<HostDialogAnswerer>(host);
}

}  // namespace tamrel_host
