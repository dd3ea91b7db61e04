// Recording one host call: its arguments into the ring of recent calls, its text for a trace or
// the full log, its strictness failures, and whether a test asked for it to fail. The recorder
// has two paths in one place: the quick one, in line, of a call nothing watches (its record goes
// straight into the ring), and the full one of every other call.
//
// The function's binding (host_function_binding.h) writes the call's inputs from the function's
// type before the body runs; the body records only its outputs, what it wrote through its out
// pointers, in the order of their arguments (i(), u(), f(), s(), h(), doubles(), ints(),
// text()). An out pointer the body leaves alone needs nothing: the call shows it "untouched".
#ifndef TAMREL_HOST_CALL_RECORDER_H
#define TAMREL_HOST_CALL_RECORDER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "call_log.h"
#include "call_record.h"

namespace tamrel_host {

// One host function call being recorded (never null: a host function is called only while a
// Host lives): the call goes into the ring of recent calls when the recorder ends (and, while a
// trace or the full log wants them, to those as text), followed by the failures found during
// the call.
class CallRecorder {
 public:
  // Whether a call may take the quick path: nothing watches the calls and no other is being
  // recorded.
  static bool quick_path_open(const CallLog& log) { return log.busy_ == 0; }
  // The ring's record of a call that a function's own quick path answered (QuickPath in
  // host_function_binding.h) while quick_path_open(), left for the binding to write: the call is
  // over when it is written.
  static CallRecord& quick_record(CallLog& log) { return log.recent_.next(); }
  // The same in the compact form, for a call that passes no text and whose arguments fit.
  static QuickCall& quick_call(CallLog& log) { return log.recent_.next_quick(); }

  // The common path of every other call, kept in line: when the quick path is open, the call's
  // record goes straight into the ring, and ending it is one store; any other case (a trace,
  // the full log, counted or failing calls, a call made while another is being recorded) takes
  // the full path.
  [[gnu::always_inline]] CallRecorder(CallLog* log, const char* function, const CallPlan& plan)
      : log_(log), extras_(nullptr) {
    if (quick_path_open(*log)) {
      log->busy_ = CallLog::kRecorder;
      on_ = false;
      slow_ = false;
      record_ = &log->recent_.next();
      record_->reset(function, plan);
      return;
    }
    begin(function, plan);
  }
  [[gnu::always_inline]] ~CallRecorder() {
    if (!slow_) {
      log_->busy_ -= CallLog::kRecorder;
      return;
    }
    end();
  }
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // Whether the call is also wanted as text; the record goes into the ring either way.
  bool on() const { return on_; }
  // Counts the call; true when it is to answer as a failing host does (see Host::fail_call).
  bool injected() { return log_->watched() && log_->injected(function()); }
  // Whether the call came after the host let the plug-in go: recorded as a failure, and
  // answered with none or 0 without its body.
  bool refused() const { return slow_ && log_->refuses_calls(); }

  // ---- for the binding: the record whose inputs it writes, and their texts while on()
  CallRecord& record() { return *record_; }
  CallLog& log() { return *log_; }
  void keep_input(std::string text) { extras_->inputs.push_back(std::move(text)); }

  // ---- outputs, in the order of their arguments
  CallRecorder& text(std::string arg);  // already written out
  CallRecorder& i(int64_t value) { return number(CallArg::Type::Int, static_cast<uint64_t>(value)); }
  CallRecorder& u(uint64_t value) { return number(CallArg::Type::Uint, value); }
  CallRecorder& f(float value);
  CallRecorder& s(const char* value);
  CallRecorder& h(Handle value) { return number(CallArg::Type::HandleWord, reinterpret_cast<uintptr_t>(value)); }
  CallRecorder& doubles(const double* values, size_t n) {
    record_->add_list(CallArg::Type::Double, values, n);
    if (on_) keep_list(values, n);
    return *this;
  }
  CallRecorder& ints(const int32_t* values, size_t n);

  void fail(FailureKind kind, std::string what) { extras().failures.push_back({kind, std::move(what)}); }
  const char* function() const { return record_->function; }

 private:
  void begin(const char* function, const CallPlan& plan);  // any other case: a nested call, a watched one
  void end();
  void finish();                                      // the ring, the trace and the full log, and the failures
  void keep_text(CallArg::Type type, uint64_t bits);  // out of line: only for a trace or the full log
  void keep_list(const double* values, size_t n);

  [[gnu::always_inline]] CallRecorder& number(CallArg::Type type, uint64_t bits) {
    record_->add_number(type, bits);
    if (on_) keep_text(type, bits);
    return *this;
  }

  CallLog* log_;
  bool on_;
  bool slow_;  // begun by begin(), or with extras: ended by end()
  // The call's record: its slot in the ring of recent calls, or, for a call made while another
  // is being recorded (the dialog lets the plug-in run), its own in the extras until it ends.
  CallRecord* record_;
  // What a call needs beyond its record: its texts while on (the inputs' and the outputs',
  // put in their arguments' order when it ends), the failures found in it, its own record when
  // nested. Made only then, so that a call that goes well makes and ends nothing more; owned by
  // the recorder, ended by end().
  struct Extras {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<std::pair<FailureKind, std::string>> failures;
    CallRecord own;
    bool nested = false;
  };
  Extras& extras();
  Extras* extras_;
};

}  // namespace tamrel_host

#endif
