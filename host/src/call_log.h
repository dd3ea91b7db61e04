// The call log: what the host keeps of the host calls the plug-in makes. The ring of the last
// calls (always, compactly, for the context of a failure), every call as text while a trace or a
// test asks, the strictness failures by kind and the notes, and the calls made to fail on
// request. A host function reaches it through its CallRecorder (call_recorder.h).
#ifndef TAMREL_HOST_CALL_LOG_H
#define TAMREL_HOST_CALL_LOG_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "call_record.h"
#include "tamrel_host/failure.h"
#include "tamrel_host/records.h"

namespace tamrel_host {

class CapturedCalls;

class CallLog {
 public:
  // ---- recording: every call as text, for the full log and for a call hook
  void set_recording(bool on);
  void set_call_hook(std::function<void(const HostCall&)> hook);
  const std::vector<HostCall>& calls() const { return calls_; }
  std::vector<std::string> last_calls() const;  // the ring's calls as text, oldest first
  void clear_calls() { calls_.clear(); }

  // ---- failures and notes
  // A strictness failure, with the last host calls after its text; `function` is the host
  // function it was found in, if any.
  void fail(FailureKind kind, const std::string& what, const char* function = nullptr);
  void note(const std::string& what) { notes_.push_back(what); }
  const std::vector<std::string>& failure_texts() const { return failure_texts_; }
  const std::vector<Failure>& failures() const { return failures_; }
  void clear_failures();
  const std::vector<std::string>& notes() const { return notes_; }

  // ---- calls made to fail on request (see Host::fail_call)
  void fail_call(const std::string& function, uint64_t occurrence);
  void count_calls();
  void clear_call_failures();
  const std::map<std::string, uint64_t>& call_counts() const { return counts_; }
  const std::vector<std::string>& failed_calls() const { return answered_; }

  // ---- ids of the pointers and callbacks the plug-in hands over, in order of first sight
  int pointer_id(const void* p) {
    return pointer_ids_.emplace(p, static_cast<int>(pointer_ids_.size()) + 1).first->second;
  }
  int function_id(const void* p) {
    return function_ids_.emplace(p, static_cast<int>(function_ids_.size()) + 1).first->second;
  }
  // The pointer or callback given `id`, or null when none was.
  const void* pointer_of(int id) const { return with_id(pointer_ids_, id); }
  const void* function_of(int id) const { return with_id(function_ids_, id); }

  // ---- every call's record into `into` (null stops): the calls take the full path meanwhile
  void set_capture(CapturedCalls* into) {
    capture_ = into;
    watch_changed();
  }
  CapturedCalls* capture() const { return capture_; }

  // ---- the plug-in let go: from messiahExit on, and while its library is unloaded, the host
  // answers none of the plug-in's calls (each a failure of kind AfterExit); a new load or entry
  // welcomes it again.
  enum class Goodbye : uint8_t { None, InExit, AfterExit, Unloading, Unloaded };
  void set_goodbye(Goodbye stage) {
    goodbye_ = stage;
    watch_changed();
  }
  Goodbye goodbye() const { return goodbye_; }
  // Whether a call of the plug-in is refused now: the host's own calls (Paused) never are.
  bool refuses_calls() const { return goodbye_ != Goodbye::None && !paused_; }

  // Whether a call needs more than its record in the ring: its text (the full log or a call
  // hook), a count (failures asked for or counted), or the check of a plug-in let go.
  bool watched() const { return (busy_ & kWatched) != 0; }

  // While one lives, the host's own use of its functions is kept out of the log: no text, no
  // count, no failure on request. The ring still keeps the calls.
  class Paused {
   public:
    explicit Paused(CallLog& log);
    ~Paused();
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;

   private:
    CallLog& log_;
    bool recording_;
    std::function<void(const HostCall&)> hook_;
    CapturedCalls* capture_;
  };

 private:
  friend class CallRecorder;

  bool recording() const { return recording_ || static_cast<bool>(call_hook_); }
  void watch_changed() {
    const bool watched =
        recording() || counting_ || !planned_.empty() || capture_ != nullptr || goodbye_ != Goodbye::None;
    busy_ = (busy_ & ~kWatched) | (watched ? kWatched : 0);
  }
  static const void* with_id(const std::unordered_map<const void*, int>& ids, int id) {
    for (const auto& [pointer, given] : ids) {
      if (given == id) return pointer;
    }
    return nullptr;
  }
  // Counts a call of `function`: true when it is to fail. Asked only while watched().
  bool injected(const char* function) {
    return !paused_ && (counting_ || !planned_.empty()) && counted_fails(function);
  }
  bool counted_fails(const char* function);
  void finish(HostCall&& call);  // a call's text: to the hook and the full log

  // Whether the calls are watched (kWatched), and the host calls being recorded now, in steps of
  // kRecorder: one word, 0 when a call may take the quick path, so that the common call reads
  // one word.
  static constexpr uint32_t kWatched = 1;
  static constexpr uint32_t kRecorder = 2;
  uint32_t busy_ = 0;
  CallRing recent_;  // the last host calls
  bool recording_ = false;
  std::vector<HostCall> calls_;
  std::function<void(const HostCall&)> call_hook_;
  CapturedCalls* capture_ = nullptr;

  std::vector<Failure> failures_;
  std::vector<std::string> failure_texts_;
  std::vector<std::string> notes_;

  struct Planned {
    std::string function;
    uint64_t occurrence = 0;  // counted from 1; 0 for every call
  };
  std::vector<Planned> planned_;
  std::map<std::string, uint64_t> counts_;  // calls of each function since counting began
  bool counting_ = false;
  bool paused_ = false;
  Goodbye goodbye_ = Goodbye::None;
  std::vector<std::string> answered_;  // "fxDataCreate #2" for each call that failed

  std::unordered_map<const void*, int> pointer_ids_;
  std::unordered_map<const void*, int> function_ids_;
};

}  // namespace tamrel_host

#endif
