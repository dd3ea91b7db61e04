/*
 * Runs work in a separate process, so that a crash, a hang or runaway memory use in it ends as a
 * described result and not as the end of the caller. The constructor of RunningChild starts the
 * child, poll looks at it without blocking, and the first poll that sees the end fills a ChildEnd
 * and reports it once. The timeout applies to one case: overdue restarts its clock whenever the
 * counters in the shared progress move. Windows starts a new program inside a job object, POSIX
 * forks into a process group, and finish uses that job or group to end whatever the child left
 * running.
 */
#include "child_process.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#endif

#include <filesystem>

namespace tamrel_validate {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock, so that setting the system's time cannot make a child overdue.
double now_seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

std::string seconds_text(double seconds) {
  char buffer[32];
  // %g drops needless zeros: 5.0 gives "5" and 0.5 gives "0.5".
  std::snprintf(buffer, sizeof buffer, "%g", seconds);
  return buffer;
}

}  // namespace

std::string timeout_text(double seconds) { return "timed out after " + seconds_text(seconds) + " s"; }

std::string crash_text(unsigned long code) {
#ifdef _WIN32
  char text[48];
  std::snprintf(text, sizeof text, "crashed with exception 0x%08lX", code);
  return text;
#else
  // Gives the name without its SIG, "SEGV" for 11, or null for a number it does not know; the text
  // then has the number alone.
  const char* name = sigabbrev_np(static_cast<int>(code));
  return "killed by signal " + std::to_string(code) + (name ? std::string(" (SIG") + name + ")" : "");
#endif
}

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
  // Nothing can be escaped within single quotes, so a quote in the word closes them, stands
  // escaped, and opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

std::string windows_command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    // An empty argument is quoted too, as "", or the child would not see it.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    // Backslashes are counted and held back, because their meaning depends on what follows: they
    // are literal unless a double quote comes after them.
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Before a quote each backslash is doubled and one more escapes the quote, so one backslash
      // and a quote become three backslashes and a quote. Before any other character the count is
      // written as it was.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

// True once the case the child now runs has run longer than the timeout.
bool RunningChild::overdue() {
  const uint32_t started = progress_ ? progress_->started : 0;
  const uint32_t finished = progress_ ? progress_->finished : 0;
  // A change in either counter means a case began or ended, and the clock starts anew. With a
  // timeout of 60, ten cases of 50 s each are fine. Without shared progress both stay 0, and the
  // timeout bounds the whole child.
  if (started != started_ || finished != finished_) {
    started_ = started;
    finished_ = finished;
    since_ = now_seconds();
  }
  return now_seconds() - since_ > work_.timeout;
}

// Blocks until the end is known, looking every 2 ms. The child object keeps a reference to the
// work, which the caller holds throughout this call.
ChildEnd run_child(const ChildWork& work, SharedProgress& progress) {
  RunningChild child(work, progress);
  ChildEnd end;
  while (!child.poll(&end)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return end;
}

#ifdef _WIN32

namespace {
LONG WINAPI end_with_code(EXCEPTION_POINTERS* info) {
  // TerminateProcess skips the C library's clean-up, so output still in the buffer would be lost
  // without this.
  std::fflush(stdout);
  // The exception code becomes the exit code, from which poll in the parent recognises a crash.
  TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

void end_quietly_on_crash() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(end_with_code);
}

namespace {

constexpr SIZE_T kChildMemory = SIZE_T{1} << 30;  // committed memory: a case needs some MiB

// A handle the child inherits: its standard input (NUL) or output (the log).
HANDLE inherited(const std::string& path, bool output) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Append access puts every write at the end of the log, so children that share one add to it.
  // The log is created when absent; NUL must exist already.
  return CreateFileA(path.c_str(), output ? FILE_APPEND_DATA : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, output ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The job that holds the child and everything it starts, killed with it, its memory bounded.
HANDLE child_job() {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // The first flag is what finish relies on: closing the last handle of the job kills its
  // processes. The memory limit holds for each process, not for their sum.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limits.ProcessMemoryLimit = kChildMemory;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

}  // namespace

RunningChild::RunningChild(const ChildWork& work, SharedProgress& progress)
    : work_(work), progress_(progress.get()), since_(now_seconds()) {
  std::string line = windows_command_line(work.argv);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::fflush(stdout);
  HANDLE input = inherited("NUL", false);
  HANDLE log = work.log.empty() ? INVALID_HANDLE_VALUE : inherited(work.log, true);
  // The flag replaces all three standard handles together, so it is set only when both files
  // opened.
  if (input != INVALID_HANDLE_VALUE && log != INVALID_HANDLE_VALUE) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = log;
    startup.hStdError = log;
  }
  // The child's temporary folder: its environment is this one's, with TEMP and TMP set.
  const char* saved_temp = std::getenv("TEMP");
  // A copy, as the pointer from getenv need not survive the changes to the environment below.
  const std::string temp = saved_temp != nullptr ? saved_temp : "";
  std::error_code ignored;
  if (!work.temp_dir.empty()) {
    std::filesystem::create_directories(work.temp_dir, ignored);
    SetEnvironmentVariableA("TEMP", work.temp_dir.c_str());
    SetEnvironmentVariableA("TMP", work.temp_dir.c_str());
  }
  // The child starts suspended, so it cannot run or start anything before it is in the job. It
  // gets its copy of the environment here, which is why the variables are set before this call and
  // put back after it.
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                                      &startup, &process);
  // Read at once, before a later call can overwrite it.
  const DWORD start_error = GetLastError();
  if (!work.temp_dir.empty()) {
    SetEnvironmentVariableA("TEMP", temp.empty() ? nullptr : temp.c_str());
    SetEnvironmentVariableA("TMP", temp.empty() ? nullptr : temp.c_str());
  }
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
  if (!started) {
    // process_ stays null, and the first poll hands this result over as the child's end.
    failed_start_.how = "cannot start " + work.argv[0] + " (error " + std::to_string(start_error) + ")";
    failed_start_.exit_code = -1;
    return;
  }
  HANDLE job = child_job();
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  process_id_ = process.dwProcessId;
  job_ = job;
}

RunningChild::~RunningChild() {
  if (process_ == nullptr) return;
  if (!done_) {
    TerminateProcess(static_cast<HANDLE>(process_), 1);
    // Termination is not immediate: the wait makes sure the process is gone before finish removes
    // its folder.
    WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    ChildEnd ignored;
    finish(&ignored);
  }
  CloseHandle(static_cast<HANDLE>(process_));
}

void RunningChild::finish(ChildEnd* /*end*/) {
  if (job_ != nullptr) {
    // Whether the plug-in left processes is not told here: in a fresh Wine prefix the first
    // child starts the system's own services, which join its job. Closing the job kills what
    // the plug-in left all the same.
    CloseHandle(static_cast<HANDLE>(job_));  // kills what is left
    job_ = nullptr;
  }
  std::error_code ignored;
  if (!work_.temp_dir.empty()) std::filesystem::remove_all(work_.temp_dir, ignored);
}

bool RunningChild::poll(ChildEnd* end) {
  // The end has been reported already; a caller that polls on gets false, as for a running child.
  if (done_) return false;
  *end = ChildEnd{};
  if (process_ == nullptr) {
    *end = failed_start_;
    done_ = true;
    return true;
  }
  HANDLE process = static_cast<HANDLE>(process_);
  if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    if (!overdue()) return false;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    end->timed_out = true;
  }
  done_ = true;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  finish(end);
  // Codes with the top bit set turn negative: 0xC0000005 is stored as -1073741819.
  end->exit_code = static_cast<int>(code);
  // The timeout comes first, because the exit code is then the 1 given to TerminateProcess above
  // and tells nothing about the child.
  if (end->timed_out) {
    end->how = timeout_text(work_.timeout);
  } else if (code >= 0xC0000000u) {
    end->how = crash_text(code);
  } else {
    end->exited = true;
    end->how = "exit code " + std::to_string(code);
  }
  return true;
}

#else

// Nothing to set up here: the signal that ended a child reaches poll through its wait status.
void end_quietly_on_crash() {}

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kBoundMemory = false;              // the sanitizers reserve terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kBoundMemory = false;
#else
constexpr bool kBoundMemory = true;
#endif
#else
constexpr bool kBoundMemory = true;
#endif
constexpr rlim_t kChildMemory = rlim_t{4} << 30;  // address space: a case needs some MiB

// In the forked child, before its work: a group of its own, no input, its output to the log,
// its temporary folder, its memory bounded.
void isolate(const ChildWork& work) {
  setpgid(0, 0);
  // Close-on-exec applies to this descriptor but not to the copy dup2 makes, so programs the child
  // starts inherit just the standard ones. The log below works the same way.
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input >= 0) dup2(input, STDIN_FILENO);
  if (!work.log.empty()) {
    const int log = open(work.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
  }
  if (!work.temp_dir.empty()) setenv("TMPDIR", work.temp_dir.c_str(), 1);
  if (kBoundMemory) {
    const rlimit memory{kChildMemory, kChildMemory};
    setrlimit(RLIMIT_AS, &memory);
  }
}

}  // namespace

RunningChild::RunningChild(const ChildWork& work, SharedProgress& progress)
    : work_(work), progress_(progress.get()), since_(now_seconds()) {
  std::error_code ignored;
  if (!work.temp_dir.empty()) std::filesystem::create_directories(work.temp_dir, ignored);
  // The forked child gets a copy of unwritten output and would print it a second time when it
  // flushes.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_ = fork();
  if (pid_ < 0) {
    failed_start_.how = "cannot fork";
    failed_start_.exit_code = -1;
    return;
  }
  if (pid_ == 0) {
    isolate(work);
    const int status = work.body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the exit handlers and static destructors copied from the parent, which are not
    // the child's to run. It also skips flushing, hence the two lines above.
    _exit(status);
  }
  setpgid(pid_, pid_);  // as the child does, whichever comes first
}

RunningChild::~RunningChild() {
  if (pid_ <= 0 || done_) return;
  // A negative number addresses the whole group; the second kill reaches the child itself even if
  // it has no group yet.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  ChildEnd ignored;
  finish(&ignored);
}

// Everything the child started goes with it, however it ended.
void RunningChild::finish(ChildEnd* end) {
  // Signal 0 only asks whether the group still has a member. The callers have waited for the child
  // first, so it is not counted itself, and the question must come before the kill that follows.
  end->left_processes = kill(-pid_, 0) == 0;
  kill(-pid_, SIGKILL);
  std::error_code ignored;
  if (!work_.temp_dir.empty()) std::filesystem::remove_all(work_.temp_dir, ignored);
}

bool RunningChild::poll(ChildEnd* end) {
  if (done_) return false;
  *end = ChildEnd{};
  if (pid_ < 0) {
    *end = failed_start_;
    done_ = true;
    return true;
  }
  int status = 0;
  // Returns 0 at once while the child runs; otherwise it collects the status, which can be done
  // only once.
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) {
    if (!overdue()) return false;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    done_ = true;
    finish(end);
    end->timed_out = true;
    end->exit_code = SIGKILL;
    end->how = timeout_text(work_.timeout);
    return true;
  }
  done_ = true;
  if (done < 0) {
    end->how = "lost the child process";
    end->exit_code = -1;
    return true;
  }
  finish(end);
  if (WIFSIGNALED(status)) {
    // The signal's number, with exited left false: that is what tells signal 11 from a return of
    // 11.
    end->exit_code = WTERMSIG(status);
    end->how = crash_text(static_cast<unsigned long>(end->exit_code));
  } else {
    end->exited = true;
    end->exit_code = WEXITSTATUS(status);
    end->how = "exit code " + std::to_string(end->exit_code);
  }
  return true;
}

#endif

}  // namespace tamrel_validate
