#include "in_process_guard.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#include <unistd.h>
#endif

#include "child_process.h"
#include "crash_record.h"

namespace tamrel_validate {

namespace {

InProcessGuard* g_guard = nullptr;  // the one guard of the process, for its crash handler

// How long the thread that crashed waits for the guard to end the run before the crash goes on
// to end the process as it would have (the run's end may need a lock the crash left held).
constexpr int kCrashWaitMilliseconds = 20000;

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleep_a_little() {  // safe in a signal handler
#ifdef _WIN32
  Sleep(10);
#else
  const timespec pause{0, 10000000};  // 10 ms
  nanosleep(&pause, nullptr);
#endif
}

}  // namespace

InProcessGuard::InProcessGuard(double timeout, void (*keep_context)(), std::function<int(const std::string&)> finish)
    : timeout_(timeout), keep_context_(keep_context), finish_(std::move(finish)) {
  g_guard = this;
  record_crashes(&progress_, keep_context_, on_crash);
  thread_ = std::thread([this] { watch(); });
}

InProcessGuard::~InProcessGuard() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  thread_.join();
  record_crashes(nullptr);
  g_guard = nullptr;
}

void InProcessGuard::started() {
  const std::lock_guard<std::mutex> lock(mutex_);
  working_ = true;
  work_start_ = now_seconds();
}

void InProcessGuard::ended() {
  const std::lock_guard<std::mutex> lock(mutex_);
  working_ = false;
}

void InProcessGuard::on_crash(unsigned long code) {
  InProcessGuard* guard = g_guard;
  if (guard == nullptr || guard->crashed_.exchange(true)) return;
  guard->crash_code_ = code;
  for (int waited = 0; waited < kCrashWaitMilliseconds; waited += 10) sleep_a_little();
}

void InProcessGuard::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!done_) {
    wake_.wait_for(lock, std::chrono::milliseconds(20));
    if (done_) return;
    if (crashed_) end_run(crash_text(crash_code_));
    if (working_ && now_seconds() - work_start_ > timeout_) {
      if (keep_context_ != nullptr) keep_context_();
      end_run(timeout_text(timeout_));
    }
  }
}

void InProcessGuard::end_run(const std::string& how) {
  // Held from here on: the run's thread, if it goes on, waits in ended().
  const int status = finish_(how);
  std::cout.flush();
  std::fflush(stdout);
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
  _exit(status);
}

}  // namespace tamrel_validate
