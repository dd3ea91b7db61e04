// The dialog model: for the open-file dialog of native builds (open_file_dialog.cpp), the answers
// queued for it and what the plug-in handed to each dialog shown. Windows builds show the
// system's dialog and use neither.
#ifndef TAMREL_HOST_DIALOG_MODEL_H
#define TAMREL_HOST_DIALOG_MODEL_H

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tamrel_host/records.h"

namespace tamrel_host {

class DialogModel {
 public:
  struct Answer {
    std::optional<std::string> path;  // none for a cancel
    std::function<void()> meanwhile;  // what the user does while the dialog is open, or empty
  };
  using Hook = std::function<std::optional<std::string>(const DialogRecord&)>;

  void queue(Answer answer) { queue_.push_back(std::move(answer)); }
  // Asked for the answer when a dialog opens with nothing queued (an interactive host's user);
  // none for a cancel. Without one such a dialog is a failure and answered as a cancel.
  void on_dialog(Hook hook) { hook_ = std::move(hook); }

  // A dialog shown: its record kept, and its number among them.
  size_t show(DialogRecord record) {
    shown_.push_back(std::move(record));
    return shown_.size() - 1;
  }
  // The answer queued first, taken; none when nothing is queued.
  std::optional<Answer> take_queued() {
    if (queue_.empty()) return std::nullopt;
    Answer answer = std::move(queue_.front());
    queue_.pop_front();
    return answer;
  }
  bool has_hook() const { return static_cast<bool>(hook_); }
  // The hook's answer for dialog `shown`; the hook gets a copy of its record, which it may not keep.
  std::optional<std::string> ask(size_t shown) const {
    const DialogRecord record = shown_[shown];
    return hook_(record);
  }
  void answered(size_t shown, std::string path) { shown_[shown].answered = std::move(path); }
  const std::vector<DialogRecord>& shown() const { return shown_; }

 private:
  std::deque<Answer> queue_;
  std::vector<DialogRecord> shown_;
  Hook hook_;
};

}  // namespace tamrel_host

#endif
