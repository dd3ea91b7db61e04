// Recording one host call: its arguments into the ring of recent calls, its text for a trace or
// the full log, its strictness failures, and whether a test asked for it to fail.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "host_impl.h"

namespace tamrel_host {

CallRecorder& CallRecorder::text(std::string arg) {
  record_->add_text(CallArg::Type::Text, arg.data(), arg.size());
  if (on_) extras_->call.args.push_back(std::move(arg));
  return *this;
}

CallRecorder& CallRecorder::f(float value) {
  if (record_->count == CallRecord::kArgs) {
    record_->cut = true;
  } else {
    CallArg& arg = record_->args[record_->count++];
    arg.type = CallArg::Type::Float;
    arg.f = value;
  }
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
  if (p == nullptr || impl_ == nullptr) return p == nullptr ? number(CallArg::Type::Null, 0) : text("?");
  return number(CallArg::Type::Pointer, static_cast<uint64_t>(impl_->pointer_id(p)));
}

CallRecorder& CallRecorder::callback(const void* p) {
  if (p == nullptr || impl_ == nullptr) return p == nullptr ? number(CallArg::Type::Null, 0) : text("?");
  return number(CallArg::Type::Callback, static_cast<uint64_t>(impl_->function_id(p)));
}

void CallRecorder::keep_text(CallArg::Type type, uint64_t bits) {
  extras_->call.args.push_back(number_text(type, bits));
}
void CallRecorder::keep_list(const double* values, size_t n) { extras_->call.args.push_back(doubles_text(values, n)); }
void CallRecorder::keep_list(const float* values, size_t n) { extras_->call.args.push_back(floats_text(values, n)); }

CallRecorder::Extras::~Extras() = default;

CallRecorder::Extras& CallRecorder::extras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  slow_ = true;
  return *extras_;
}

void CallRecorder::begin(const char* function) {
  slow_ = true;
  on_ = impl_ != nullptr && impl_->recording();
  if (impl_ != nullptr && impl_->recorders++ == 0) {
    record_ = &impl_->recent.claim(function);
  } else {
    own_.reset(function);
    record_ = &own_;
  }
  if (on_) extras();
}

void CallRecorder::end() {
  if (impl_ == nullptr) return;
  --impl_->recorders;
  if (record_ == &own_ || extras_) finish();
}

void CallRecorder::finish() {
  if (record_ == &own_) impl_->recent.push(own_);
  if (!extras_) return;
  if (on_) {
    extras_->call.function = record_->function;
    if (impl_->call_hook) impl_->call_hook(extras_->call);
    if (impl_->record_calls) impl_->calls.push_back(std::move(extras_->call));
  }
  for (const std::string& failure : extras_->failures) impl_->fail(failure);
}

bool CallFailures::counted_fails(const char* function) {
  const uint64_t occurrence = ++counts[function];
  const auto plan = std::find_if(planned.begin(), planned.end(), [&](const Planned& p) {
    return p.function == function && (p.occurrence == 0 || p.occurrence == occurrence);
  });
  if (plan == planned.end()) return false;
  answered.push_back(std::string(function) + " #" + std::to_string(occurrence));
  return true;
}

}  // namespace tamrel_host
