// Recording one host call: its arguments into the ring of recent calls, its text for a trace or
// the full log, its strictness failures, and whether a test asked for it to fail.
#include "call_recorder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "captured_calls.h"
#include "host_text.h"

namespace tamrel_host {

CallRecorder& CallRecorder::text(std::string arg) {
  record_->add_text(CallArg::Type::Text, arg.data(), arg.size());
  if (on_) extras_->outputs.push_back(std::move(arg));
  return *this;
}

CallRecorder& CallRecorder::f(float value) {
  record_->add_number(CallArg::Type::Float, float_word(value));
  if (on_) extras_->outputs.push_back(float_text(value));
  return *this;
}

CallRecorder& CallRecorder::s(const char* value) {
  if (value == nullptr) {
    record_->add_number(CallArg::Type::Null, 0);
  } else {
    record_->add_text(CallArg::Type::Quoted, value, std::strlen(value));
  }
  if (on_) extras_->outputs.push_back(quoted(value));
  return *this;
}

CallRecorder& CallRecorder::ints(const int32_t* values, size_t n) {
  record_->add_list(CallArg::Type::Int, values, n);
  if (on_) extras_->outputs.push_back(ints_text(values, n));
  return *this;
}

void CallRecorder::keep_text(CallArg::Type type, uint64_t bits) { extras_->outputs.push_back(number_text(type, bits)); }
void CallRecorder::keep_list(const double* values, size_t n) { extras_->outputs.push_back(doubles_text(values, n)); }

CallRecorder::Extras& CallRecorder::extras() {
  if (extras_ == nullptr) extras_ = new Extras();
  slow_ = true;
  return *extras_;
}

namespace {

// When a call came, for the failure of a call after the host let the plug-in go.
const char* goodbye_text(CallLog::Goodbye stage) {
  switch (stage) {
    case CallLog::Goodbye::InExit:
      return "called during messiahExit";
    case CallLog::Goodbye::AfterExit:
      return "called after messiahExit";
    case CallLog::Goodbye::Unloading:
      return "called while the plug-in's library is unloaded (from its static destructors or its unload path)";
    case CallLog::Goodbye::Unloaded:
      return "called after the plug-in's library was unloaded";
    case CallLog::Goodbye::None:
      break;
  }
  return "called";
}

}  // namespace

void CallRecorder::begin(const char* function, const CallPlan& plan) {
  slow_ = true;
  on_ = log_->recording();
  const bool first = log_->busy_ < CallLog::kRecorder;
  log_->busy_ += CallLog::kRecorder;
  if (first) {
    record_ = &log_->recent_.next();
  } else {
    Extras& own = extras();
    own.nested = true;
    record_ = &own.own;
  }
  record_->reset(function, plan);
  if (on_) extras();
  if (log_->refuses_calls()) {
    fail(FailureKind::AfterExit, std::string(function) + ": " + goodbye_text(log_->goodbye()) +
                                     ": the host calls messiahExit as it lets the plug-in go, and answers none of "
                                     "its calls from then on");
  }
}

void CallRecorder::end() {
  log_->busy_ -= CallLog::kRecorder;
  if (log_->capture_ != nullptr) {
    try {
      log_->capture_->add(*record_);
    } catch (...) {
      try {
        log_->note(std::string(record_->function) + ": the host could not capture the call");
      } catch (...) {
        // Nothing is left to report with.
      }
    }
  }
  if (extras_ == nullptr) return;
  const std::unique_ptr<Extras> ended(extras_);
  // Ends in a destructor: what the ring, a call hook or the log throw goes no further.
  try {
    finish();
  } catch (...) {
    try {
      log_->note(std::string(record_->function) + ": the host could not keep the call's record");
    } catch (...) {
      // Nothing is left to report with.
    }
  }
}

void CallRecorder::finish() {
  if (extras_->nested) log_->recent_.push(extras_->own);
  if (on_) {
    // The texts in their arguments' order: each output in its out pointer's place.
    HostCall call;
    call.function = record_->function;
    const CallPlan& plan = *record_->plan;
    size_t input = 0;
    size_t output = 0;
    for (size_t a = 0; a < plan.count; ++a) {
      std::vector<std::string>& from = plan.args[a] == CallArg::Type::Output ? extras_->outputs : extras_->inputs;
      size_t& next = plan.args[a] == CallArg::Type::Output ? output : input;
      call.args.push_back(next < from.size() ? std::move(from[next]) : std::string("untouched"));
      ++next;
    }
    log_->finish(std::move(call));
  }
  for (auto& failure : extras_->failures) log_->fail(failure.first, failure.second, record_->function);
}

}  // namespace tamrel_host
