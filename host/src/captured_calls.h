// The store of a CallCapture: each call's record, copied as compactly as the record itself is
// kept (its used words and text bytes only), in one run of words, one of types and one of text.
#ifndef TAMREL_HOST_CAPTURED_CALLS_H
#define TAMREL_HOST_CAPTURED_CALLS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "call_record.h"

namespace tamrel_host {

class CapturedCalls {
 public:
  // A call as its record holds it: the words from its inputs' on, the text bytes its words
  // point into.
  struct View {
    const char* function;
    const CallPlan* plan;
    const uint64_t* words;
    const char* text;
  };

  void add(const CallRecord& record);
  size_t size() const { return calls_.size(); }
  View at(size_t i) const {
    const Call& c = calls_[i];
    return View{c.function, c.plan, words_.data() + c.first_word, texts_.data() + c.first_text};
  }
  // The calls of the plug-in, each with the host calls it made (those from `first` to `end`).
  struct PluginCall {
    size_t first;
    size_t end;
    int32_t answer;
  };
  void begin_plugin_call() { open_ = calls_.size(); }
  void end_plugin_call(int32_t answer) { plugin_calls_.push_back(PluginCall{open_, calls_.size(), answer}); }
  const std::vector<PluginCall>& plugin_calls() const { return plugin_calls_; }

  // Call `i` rebuilt as its record was.
  void rebuild(size_t i, CallRecord* record) const;
  // Why the calls cannot be made again as they were: the first whose input texts did not fit in
  // its record. "" when they can.
  std::string cut_problem() const;
  void clear();

 private:
  struct Call {
    const char* function;
    const CallPlan* plan;
    size_t first_word;
    size_t first_text;
    uint32_t count;
    uint16_t text_used;
    uint16_t cut;
  };
  std::vector<Call> calls_;
  std::vector<uint64_t> words_;
  std::vector<CallArg::Type> types_;
  std::string texts_;
  std::vector<PluginCall> plugin_calls_;
  size_t open_ = 0;
  static constexpr size_t kNone = ~size_t{0};
  size_t first_cut_ = kNone;
};

class CallLog;

// Makes the host calls of each captured plug-in call again, in place of the plug-in's calls of a
// host: see Host::replay_plugin_calls.
class PluginCallReplay {
 public:
  PluginCallReplay(const CapturedCalls& calls, const CallLog& log);
  ~PluginCallReplay();
  PluginCallReplay(const PluginCallReplay&) = delete;
  PluginCallReplay& operator=(const PluginCallReplay&) = delete;

  // The next plug-in call's host calls, made; its answer.
  int32_t next();
  const std::string& problem() const { return problem_; }

  struct Space;

 private:
  const CapturedCalls& calls_;
  size_t next_ = 0;
  std::string problem_;
  std::unique_ptr<Space> space_;
};

}  // namespace tamrel_host

#endif
