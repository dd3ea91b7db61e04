// The last host calls of a running case and which case runs, kept in memory that the validator
// shares with the child process running the case, so that they outlive a crash or a hang.
#ifndef TAMREL_VALIDATE_CASE_PROGRESS_H
#define TAMREL_VALIDATE_CASE_PROGRESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace tamrel_validate {

constexpr size_t kRingCalls = 12;
constexpr size_t kCallText = 240;

// Plain data: the same layout on both sides of the process boundary.
struct Progress {
  volatile uint32_t started;  // cases started by the child so far
  volatile uint32_t finished;
  volatile uint32_t calls;  // host calls written to the ring so far
  char ring[kRingCalls][kCallText];
  // Where the case now running crashed, written by the child's crash handler: the faulting
  // instruction's offset in its module, the module's file and the name the loader knows there.
  volatile uint32_t crashed;
  uint64_t crash_offset;
  char crash_module[kCallText];
  char crash_symbol[kCallText];
  uint64_t memory_left;  // at the crash, as memory_left() tells it
};

// A Progress block as the child writes it (cases started and finished, each host call into the
// ring) and as the validator reads it back; none when `progress` is null.
class CaseProgress {
 public:
  explicit CaseProgress(Progress* progress) : progress_(progress) {}
  void record(const std::string& call);
  void replace_calls(const std::vector<std::string>& calls);  // the ring holds these now
  void case_started();
  void case_finished();
  std::vector<std::string> last_calls() const;  // oldest first
  uint32_t started() const { return progress_ ? progress_->started : 0; }
  uint32_t finished() const { return progress_ ? progress_->finished : 0; }

 private:
  Progress* progress_;
};

// A Progress block shared with a child: made by the validator (create), found by a child that
// was started as a program of its own (open, by the name it was given).
class SharedProgress {
 public:
  SharedProgress();  // made anew, zeroed
  explicit SharedProgress(const std::string& name);
  ~SharedProgress();
  SharedProgress(const SharedProgress&) = delete;
  SharedProgress& operator=(const SharedProgress&) = delete;

  Progress* get() const { return progress_; }
  const std::string& name() const { return name_; }

 private:
  Progress* progress_ = nullptr;
  std::string name_;
  void* mapping_ = nullptr;
};

}  // namespace tamrel_validate

#endif
