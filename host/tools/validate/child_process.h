// Running part of a check in a child process with a timeout: fork on POSIX systems; on Windows
// the validator starts itself with the arguments that name the work.
#ifndef TAMREL_VALIDATE_CHILD_PROCESS_H
#define TAMREL_VALIDATE_CHILD_PROCESS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "case_progress.h"

namespace tamrel_validate {

// How a child ended.
struct ChildEnd {
  bool exited = false;          // it returned or called exit
  int exit_code = 0;            // its exit status, or the signal / exception code
  bool timed_out = false;       // killed after a case ran longer than the timeout
  bool left_processes = false;  // POSIX: processes it started were still there when it ended (killed)
  std::string how;              // "exit code 3", "killed by signal 11 (SIGSEGV)", "timed out after 5 s"
};

struct ChildWork {
  std::function<int()> body;      // POSIX: what the forked child runs; its result is the exit status
  std::vector<std::string> argv;  // Windows: the command line of the child, this program first
  double timeout = 60;            // seconds one case may run (counted from its start in `progress`)
  std::string log;                // where the child's standard output and error go
  std::string temp_dir;           // the child's folder for temporary files, removed when it ends
};

// A child started and not yet waited for: poll tells when it has ended; destroyed before, it is
// killed with everything it started.
class RunningChild {
 public:
  RunningChild(const ChildWork& work, SharedProgress& progress);
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  // How it ended once it has (killed first when its case has run too long); false while it runs.
  bool poll(ChildEnd* end);

 private:
  bool overdue();
  void finish(ChildEnd* end);  // ends what it started and removes its temporary folder

  const ChildWork& work_;
  const Progress* progress_;
  double since_ = 0;  // when the case now running started, in seconds of the steady clock
  uint32_t started_ = 0, finished_ = 0;
  bool done_ = false;
  ChildEnd failed_start_;
#ifdef _WIN32
  void* process_ = nullptr;
  void* job_ = nullptr;
  unsigned long process_id_ = 0;
#else
  int pid_ = -1;
#endif
};

// Starts the work, waits for it and tells how it ended. `progress` is shared with the child. The
// child reads nothing from standard input, runs in a process group of its own (on POSIX systems;
// everything it started is killed when it ends) with a bound on its memory, and finds its
// temporary folder through TMPDIR (TEMP and TMP on Windows).
ChildEnd run_child(const ChildWork& work, SharedProgress& progress);

// The command line of argv as Windows' parser reads it back; a word as this system's shell takes it.
std::string windows_command_line(const std::vector<std::string>& argv);
std::string shell_quoted(const std::string& word);

// How a process ended, as a ChildEnd tells it: "timed out after 5 s"; for a crash, "killed by
// signal 11 (SIGSEGV)" (POSIX) or "crashed with exception 0xC0000005" (Windows).
std::string timeout_text(double seconds);
std::string crash_text(unsigned long code);

// In a child started as a program of its own: a crash ends the process with its exception code at
// once, instead of a crash dialog or a debugger waiting for someone.
void end_quietly_on_crash();

}  // namespace tamrel_validate

#endif
