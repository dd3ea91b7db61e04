// Running part of a check in a child process with a timeout: fork on POSIX systems; on Windows
// the validator starts itself with the arguments that name the work.
#ifndef TAMREL_VALIDATE_CHILD_PROCESS_H
#define TAMREL_VALIDATE_CHILD_PROCESS_H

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
  bool left_processes = false;  // processes it started were still there when it ended (killed then)
  std::string how;              // "exit code 3", "killed by signal 11 (SIGSEGV)", "timed out after 5 s"
};

struct ChildWork {
  std::function<int()> body;      // POSIX: what the forked child runs; its result is the exit status
  std::vector<std::string> argv;  // Windows: the command line of the child, this program first
  double timeout = 60;            // seconds one case may run (counted from its start in `progress`)
  std::function<void()> on_wait;  // called now and then while the child runs
  std::string log;                // where the child's standard output and error go
  std::string temp_dir;           // the child's folder for temporary files, removed when it ends
};

// Starts the work, waits for it and tells how it ended. `progress` is shared with the child. The
// child reads nothing from standard input, runs in a process group of its own (on POSIX systems;
// everything it started is killed when it ends) with a bound on its memory, and finds its
// temporary folder through TMPDIR (TEMP and TMP on Windows).
ChildEnd run_child(const ChildWork& work, SharedProgress& progress);

// The command line of argv as Windows' parser reads it back; a word as this system's shell takes it.
std::string windows_command_line(const std::vector<std::string>& argv);
std::string shell_quoted(const std::string& word);

// In a child started as a program of its own: a crash ends the process with its exception code at
// once, instead of a crash dialog or a debugger waiting for someone.
void end_quietly_on_crash();

}  // namespace tamrel_validate

#endif
