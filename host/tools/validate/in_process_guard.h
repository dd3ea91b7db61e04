// A run in process (--in-process) ends with its verdict and its reports even when a case
// crashes or runs past its timeout. A thread of the guard's own watches the work of the run: a
// crash (its handler records the place, hands the end to that thread and waits) or a piece of
// work that runs too long gives `finish` how it ended; `finish` prints the verdict and writes
// the reports of what the run found, and the process ends with the status it gives, without
// going back into the plug-in. The thread that crashed stays where it is: its stack is not to
// be trusted.
#ifndef TAMREL_VALIDATE_IN_PROCESS_GUARD_H
#define TAMREL_VALIDATE_IN_PROCESS_GUARD_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "case_progress.h"

namespace tamrel_validate {

class InProcessGuard {
 public:
  // `finish` runs on the guard's thread with how the work ended ("killed by signal 11
  // (SIGSEGV)", "crashed with exception 0xC0000005", "timed out after 5 s") and gives the exit
  // status. `keep_context` keeps the last host calls into progress() (see record_crashes).
  InProcessGuard(double timeout, void (*keep_context)(), std::function<int(const std::string& how)> finish);
  ~InProcessGuard();
  InProcessGuard(const InProcessGuard&) = delete;
  InProcessGuard& operator=(const InProcessGuard&) = delete;

  // Where a crash's place and the last host calls are kept, as a child keeps them for the
  // validator.
  Progress* progress() { return &progress_; }
  // A piece of work begins (a case, or the listing of a check's cases), whose time the timeout
  // counts, and ends. While the guard ends the run, ended() waits for the process to end.
  void started();
  void ended();

 private:
  void watch();
  [[noreturn]] void end_run(const std::string& how);
  static void on_crash(unsigned long code);  // in the crash handler of the thread that crashed

  const double timeout_;
  void (*keep_context_)();
  std::function<int(const std::string&)> finish_;
  Progress progress_{};
  std::mutex mutex_;  // held while a piece of work begins or ends, and while the run ends
  std::condition_variable wake_;
  bool working_ = false;   // a piece of work runs now
  double work_start_ = 0;  // when it began, in seconds of the steady clock
  bool done_ = false;      // the guard ends
  std::atomic<bool> crashed_{false};
  std::atomic<unsigned long> crash_code_{0};
  std::thread thread_;
};

}  // namespace tamrel_validate

#endif
