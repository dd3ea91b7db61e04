/*
 * Builds command lines and runs one piece of work in a child process while the parent polls it. On
 * each poll the parent calls on_wait and asks a CaseClock, fed by the counters the child shares,
 * whether the current case has run too long; if so, the child is killed. The way the child ended
 * is then turned into a ChildEnd with a code and a readable text. Windows starts a new process
 * from argv, and other systems fork and run body, so each branch reads a different field of
 * ChildWork.
 */
#include "child_process.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#endif

namespace tamrel_validate {

namespace {

using Clock = std::chrono::steady_clock;

// Watches the cases the child starts: true once the case now running has run too long.
class CaseClock {
 public:
  // Without shared progress both counts stay 0, and the timeout then covers the whole run of the
  // child.
  CaseClock(const Progress* progress, double timeout) : progress_(progress), timeout_(timeout) {}
  // A change in either counter restarts the time, so the limit applies to one case, not to the
  // whole child: with a timeout of 60, a hundred cases of 50 s each pass. Time between two cases
  // is measured in the same way.
  bool overdue() {
    const uint32_t started = progress_ ? progress_->started : 0;
    const uint32_t finished = progress_ ? progress_->finished : 0;
    if (started != started_ || finished != finished_) {
      started_ = started;
      finished_ = finished;
      since_ = Clock::now();
    }
    return std::chrono::duration<double>(Clock::now() - since_).count() > timeout_;
  }

 private:
  const Progress* progress_;
  double timeout_;
  uint32_t started_ = 0, finished_ = 0;
  Clock::time_point since_ = Clock::now();
};

// %g drops trailing zeros: 5.0 becomes "5" and 2.5 stays "2.5".
std::string seconds_text(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", seconds);
  return buffer;
}

}  // namespace

std::string shell_quoted(const std::string& word) {
#ifdef _WIN32
  return windows_command_line({word});  // as cmd.exe takes it
#else
  // An empty word is not plain: unquoted it would vanish from the command line, so it becomes ''.
  bool plain = !word.empty();
  for (char c : word) {
    plain = plain &&
            (std::isalnum(static_cast<unsigned char>(c)) || std::string("/._-:=+,@%").find(c) != std::string::npos);
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

std::string windows_command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    // Backslashes are counted and held back, because their meaning depends on what follows: they
    // are literal unless a double quote comes next.
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Before a quote each backslash is doubled and one more escapes the quote itself, so one
      // backslash and a quote become three backslashes and a quote. Before other characters the
      // count is written unchanged.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    // Trailing backslashes are doubled, or the last one would escape the closing quote and join
    // this argument to the next.
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

#ifdef _WIN32

namespace {
LONG WINAPI end_with_code(EXCEPTION_POINTERS* info) {
  std::fflush(stdout);
  // The exception code becomes the exit code, which is how run_child in the parent recognises a
  // crash.
  TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

void end_quietly_on_crash() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(end_with_code);
}

ChildEnd run_child(const ChildWork& work, SharedProgress& progress) {
  ChildEnd end;
  std::string line = windows_command_line(work.argv);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Writes out the parent's pending text first, so that it comes before the child's.
  std::fflush(stdout);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    end.how = "cannot start " + work.argv[0] + " (error " + std::to_string(GetLastError()) + ")";
    end.exit_code = -1;
    return end;
  }
  CloseHandle(process.hThread);
  CaseClock clock(progress.get(), work.timeout);
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    if (work.on_wait) work.on_wait();
    if (clock.overdue()) {
      TerminateProcess(process.hProcess, 1);
      // TerminateProcess only starts the ending; without this wait the exit code below could still
      // read as "still active".
      WaitForSingleObject(process.hProcess, INFINITE);
      end.timed_out = true;
      break;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  end.exit_code = static_cast<int>(code);
  // Tested first, because the code 1 given to TerminateProcess would otherwise pass for a normal
  // exit.
  if (end.timed_out) {
    end.how = "timed out after " + seconds_text(work.timeout) + " s";
  } else if (code >= 0xC0000000u) {
    char text[48];
    std::snprintf(text, sizeof text, "crashed with exception 0x%08lX", static_cast<unsigned long>(code));
    end.how = text;
  } else {
    end.exited = true;
    end.how = "exit code " + std::to_string(code);
  }
  return end;
}

#else

void end_quietly_on_crash() {}

ChildEnd run_child(const ChildWork& work, SharedProgress& progress) {
  ChildEnd end;
  // fork copies unwritten stdio buffers, so text left in them would be printed by both processes.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    end.how = "cannot fork";
    end.exit_code = -1;
    return end;
  }
  if (child == 0) {
    const int status = work.body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the exit handlers and static destructors inherited from the parent; it also
    // skips stdio, hence the two flushes before it.
    _exit(status);
  }
  CaseClock clock(progress.get(), work.timeout);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0) {
      end.how = "lost the child process";
      end.exit_code = -1;
      return end;
    }
    if (work.on_wait) work.on_wait();
    if (clock.overdue()) {
      kill(child, SIGKILL);
      // Collects the killed child, which would otherwise stay behind as a zombie.
      waitpid(child, &status, 0);
      end.timed_out = true;
      end.exit_code = SIGKILL;
      end.how = "timed out after " + seconds_text(work.timeout) + " s";
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFSIGNALED(status)) {
    end.exit_code = WTERMSIG(status);
    const char* name = sigabbrev_np(end.exit_code);
    end.how = "killed by signal " + std::to_string(end.exit_code) + (name ? std::string(" (SIG") + name + ")" : "");
  } else {
    end.exited = true;
    // Only the low 8 bits of a status survive: a body that returns 256 is seen as 0.
    end.exit_code = WEXITSTATUS(status);
    end.how = "exit code " + std::to_string(end.exit_code);
  }
  return end;
}

#endif

}  // namespace tamrel_validate
