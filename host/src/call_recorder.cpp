// Recording one host call: its arguments into the ring of recent calls, its text for a trace or
// the full log, its strictness failures, and whether a test asked for it to fail.
#include "call_recorder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "host_text.h"

namespace tamrel_host {

CallRecorder& CallRecorder::text(std::string arg) {
  record_->add_text(CallArg::Type::Text, arg.data(), arg.size());
  if (on_) extras_->call.args.push_back(std::move(arg));
  return *this;
}

CallRecorder& CallRecorder::f(float value) {
  record_->add_float(value);
  if (on_) extras_->call.args.push_back(float_text(value));
  return *this;
}

CallRecorder& CallRecorder::s(const char* value) {
  if (value == nullptr) {
    record_->add_number(CallArg::Type::Null, 0);
  } else {
    record_->add_text(CallArg::Type::Quoted, value, std::strlen(value));
  }
  if (on_) extras_->call.args.push_back(quoted(value));
  return *this;
}

CallRecorder& CallRecorder::ints(const int32_t* values, size_t n) {
  record_->add_list(CallArg::Type::Int, values, n);
  if (on_) extras_->call.args.push_back(ints_text(values, n));
  return *this;
}

CallRecorder& CallRecorder::pointer(const void* p) {
  if (p == nullptr) return number(CallArg::Type::Null, 0);
  return number(CallArg::Type::Pointer, static_cast<uint64_t>(log_->pointer_id(p)));
}

CallRecorder& CallRecorder::callback(const void* p) {
  if (p == nullptr) return number(CallArg::Type::Null, 0);
  return number(CallArg::Type::Callback, static_cast<uint64_t>(log_->function_id(p)));
}

void CallRecorder::keep_text(CallArg::Type type, uint64_t bits) {
  extras_->call.args.push_back(number_text(type, bits));
}
void CallRecorder::keep_list(const double* values, size_t n) { extras_->call.args.push_back(doubles_text(values, n)); }
void CallRecorder::keep_list(const float* values, size_t n) { extras_->call.args.push_back(floats_text(values, n)); }

CallRecorder::Extras& CallRecorder::extras() {
  if (extras_ == nullptr) extras_ = new Extras();
  slow_ = true;
  return *extras_;
}

void CallRecorder::begin(const char* function) {
  slow_ = true;
  on_ = log_->recording();
  if (log_->recorders_++ == 0) {
    record_ = &log_->recent_.claim(function);
  } else {
    Extras& own = extras();
    own.nested = true;
    own.own.reset(function);
    record_ = &own.own;
  }
  if (on_) extras();
}

void CallRecorder::end() {
  --log_->recorders_;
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
    extras_->call.function = record_->function;
    log_->finish(std::move(extras_->call));
  }
  for (auto& failure : extras_->failures) log_->fail(failure.first, failure.second, record_->function);
}

}  // namespace tamrel_host
