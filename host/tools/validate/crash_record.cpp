#include "crash_record.h"

#include <cstdint>
#include <cstring>

#include "memory_left.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>
#endif

namespace tamrel_validate {

namespace {

Progress* g_progress = nullptr;
void (*g_keep_context)() = nullptr;
void (*g_then)(unsigned long code) = nullptr;

void copy_text(char* to, const char* from) {
  if (from == nullptr) from = "";
  const size_t length = strnlen(from, kCallText - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

#ifdef _WIN32

void record(const void* address) {
  HMODULE module = nullptr;
  char path[MAX_PATH] = "";
  const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (GetModuleHandleExA(flags, static_cast<LPCSTR>(address), &module)) GetModuleFileNameA(module, path, sizeof path);
  g_progress->crash_offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module);
  copy_text(g_progress->crash_module, path);
  copy_text(g_progress->crash_symbol, "");
  g_progress->memory_left = memory_left();
  g_progress->crashed = 1;
}

LPTOP_LEVEL_EXCEPTION_FILTER g_previous = nullptr;

LONG WINAPI on_crash(EXCEPTION_POINTERS* info) {
  if (g_progress == nullptr) return g_previous != nullptr ? g_previous(info) : EXCEPTION_CONTINUE_SEARCH;
  if (g_keep_context != nullptr) g_keep_context();
  record(info->ExceptionRecord->ExceptionAddress);
  if (g_then != nullptr) g_then(info->ExceptionRecord->ExceptionCode);
  return g_previous != nullptr ? g_previous(info) : EXCEPTION_CONTINUE_SEARCH;
}

#else

// The faulting instruction's address, from the registers the signal saved; 0 where unknown.
uintptr_t instruction_address(const void* context) {
  const ucontext_t* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(machine->uc_mcontext.pc);
#else
  (void)machine;
  return 0;
#endif
}

// Its own stack, so that a stack overflow is recorded too.
alignas(16) char g_stack[1 << 16];

// The process is lost: dladdr may not be safe here in theory, but the place is worth the risk.
void on_crash(int signal, siginfo_t* /*info*/, void* context) {
  if (g_progress == nullptr) return;  // no longer recorded: the crash goes on as it would have
  if (g_keep_context != nullptr) g_keep_context();
  const uintptr_t address = instruction_address(context);
  Dl_info found{};
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the saved instruction pointer is an address
  if (address != 0 && dladdr(reinterpret_cast<const void*>(address), &found) != 0 && found.dli_fbase != nullptr) {
    g_progress->crash_offset = address - reinterpret_cast<uintptr_t>(found.dli_fbase);
    copy_text(g_progress->crash_module, found.dli_fname);
    copy_text(g_progress->crash_symbol, found.dli_sname);
  } else {
    g_progress->crash_offset = address;
    copy_text(g_progress->crash_module, "");
    copy_text(g_progress->crash_symbol, "");
  }
  g_progress->memory_left = memory_left();
  g_progress->crashed = 1;
  if (g_then != nullptr) g_then(static_cast<unsigned long>(signal));
  // SA_RESETHAND: on return the instruction runs again and ends the process with the signal.
}

#endif

}  // namespace

void record_crashes(Progress* progress, void (*keep_context)(), void (*then)(unsigned long code)) {
  g_progress = progress;
  g_keep_context = keep_context;
  g_then = then;
  if (progress == nullptr) return;
#ifdef _WIN32
  g_previous = SetUnhandledExceptionFilter(on_crash);
#else
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_crash;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signal, &action, nullptr);
#endif
}

}  // namespace tamrel_validate
