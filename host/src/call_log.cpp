// The call log: failures with the last calls, the full log, and the calls made to fail on request.
#include "call_log.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tamrel_host {

void CallLog::set_recording(bool on) {
  recording_ = on;
  watch_changed();
}

std::vector<std::string> CallLog::last_calls() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < recent_.size(); ++i) lines.push_back(recent_.line(i));
  return lines;
}

void CallLog::set_call_hook(std::function<void(const HostCall&)> hook) {
  call_hook_ = std::move(hook);
  watch_changed();
}

// Adds one entry to failures_ and one to failure_texts_, so the same index in both is the same
// failure. A null function is stored as an empty name.
void CallLog::fail(FailureKind kind, const std::string& what, const char* function) {
  std::string text = what;
  if (recent_.size() != 0) {
    text += "\n  last host calls:";
    for (size_t i = 0; i < recent_.size(); ++i) text += "\n    " + recent_.line(i);
  }
  // The text is copied here and moved only on the next line; swapping the two would store an
  // emptied text.
  failures_.push_back(Failure{kind, function != nullptr ? function : "", text});
  failure_texts_.push_back(std::move(text));
}

void CallLog::clear_failures() {
  failures_.clear();
  failure_texts_.clear();
}

void CallLog::fail_call(const std::string& function, uint64_t occurrence) {
  counting_ = true;
  planned_.push_back({function, occurrence});
  watch_changed();
}

void CallLog::count_calls() {
  counting_ = true;
  watch_changed();
}

// Drops the plans but neither counts_ nor counting_, so occurrences planned later still include
// calls already counted.
void CallLog::clear_call_failures() {
  planned_.clear();
  watch_changed();
}

// Counts the call before looking for a plan, so occurrences start at 1: a plan for 2 matches the
// second counted call of that function, and a plan for 0 matches every one.
bool CallLog::counted_fails(const char* function) {
  const uint64_t occurrence = ++counts_[function];
  const auto plan = std::find_if(planned_.begin(), planned_.end(), [&](const Planned& p) {
    return p.function == function && (p.occurrence == 0 || p.occurrence == occurrence);
  });
  if (plan == planned_.end()) return false;
  answered_.push_back(std::string(function) + " #" + std::to_string(occurrence));
  return true;
}

void CallLog::finish(HostCall&& call) {
  // The hook must run first, because recording moves the call away.
  if (call_hook_) call_hook_(call);
  if (recording_) calls_.push_back(std::move(call));
}

CallLog::Paused::Paused(CallLog& log)
    : log_(log), recording_(log.recording_), hook_(std::move(log.call_hook_)), capture_(log.capture_) {
  log_.recording_ = false;
  log_.capture_ = nullptr;
  // A moved-from std::function may still hold a target, so it is emptied explicitly.
  log_.call_hook_ = nullptr;
  log_.paused_ = true;
  log_.watch_changed();
}

// Puts back the saved settings, overwriting any hook, capture or recording choice made during the
// pause.
CallLog::Paused::~Paused() {
  log_.recording_ = recording_;
  log_.call_hook_ = std::move(hook_);
  log_.capture_ = capture_;
  log_.paused_ = false;
  log_.watch_changed();
}

}  // namespace tamrel_host
