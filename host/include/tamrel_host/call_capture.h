// Every host call of a stretch of a session, kept whole as the host records it: each call's
// function, its arguments and what it wrote through its out pointers, grouped by the call of
// the plug-in that made them, with its answer. Another host can make the same calls again in
// place of the plug-in's calls (Host::replay_plugin_calls), with no plug-in code between them:
// what the same calls cost a host on their own.
#ifndef TAMREL_HOST_CALL_CAPTURE_H
#define TAMREL_HOST_CALL_CAPTURE_H

#include <cstddef>
#include <memory>
#include <string>

namespace tamrel_host {

class Host;
class CapturedCalls;  // host/src/captured_calls.h

class CallCapture {
 public:
  CallCapture();
  ~CallCapture();
  CallCapture(const CallCapture&) = delete;
  CallCapture& operator=(const CallCapture&) = delete;

  size_t size() const;          // host calls
  size_t plugin_calls() const;  // calls of the plug-in that made them
  // Call `i` as the ring of last calls shows it: "fxName(arg, ...)", each out pointer with what
  // the host wrote through it.
  std::string line(size_t i) const;
  // Why the calls cannot be made again as they were ("" when they can): a text longer than a
  // record keeps.
  std::string why_not_replayable() const;
  void clear();

  CapturedCalls& calls() { return *calls_; }
  const CapturedCalls& calls() const { return *calls_; }

 private:
  std::unique_ptr<CapturedCalls> calls_;
};

}  // namespace tamrel_host

#endif
