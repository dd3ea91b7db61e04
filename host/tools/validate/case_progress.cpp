// The shared block of a child's progress: anonymous shared memory inherited through fork on
// POSIX systems, a named mapping that the child opens on Windows.
#include "case_progress.h"

#include <atomic>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tamrel_validate {

void CaseProgress::record(const std::string& call) {
  if (progress_ == nullptr) return;
  // The count never wraps to the slot number itself: with kRingCalls at 12, the call counted as 14
  // goes into slot 2, over call 2.
  const uint32_t n = progress_->calls;
  char* slot = progress_->ring[n % kRingCalls];
  // Text over 239 bytes is cut, leaving the slot's last byte for the terminator.
  const size_t length = call.size() < kCallText - 1 ? call.size() : kCallText - 1;
  std::memcpy(slot, call.data(), length);
  slot[length] = '\0';
  // Keeps the text's writes ahead of the raised count, so a process stopped between them leaves
  // the new call uncounted.
  std::atomic_thread_fence(std::memory_order_release);
  progress_->calls = n + 1;
}

void CaseProgress::replace_calls(const std::vector<std::string>& calls) {
  if (progress_ == nullptr) return;
  // Old texts stay in the ring, but last_calls() reads only what the count covers.
  progress_->calls = 0;
  for (const std::string& call : calls) record(call);
}

void CaseProgress::case_started() {
  if (progress_ == nullptr) return;
  progress_->calls = 0;
  progress_->crashed = 0;
  progress_->started = progress_->started + 1;
}

void CaseProgress::case_finished() {
  if (progress_ != nullptr) progress_->finished = progress_->finished + 1;
}

std::vector<std::string> CaseProgress::last_calls() const {
  std::vector<std::string> calls;
  if (progress_ == nullptr) return calls;
  const uint32_t n = progress_->calls;
  // After 15 calls this is 3, so slots 3 to 11 and then 0 to 2 are read, oldest first.
  const uint32_t first = n > kRingCalls ? n - static_cast<uint32_t>(kRingCalls) : 0;
  for (uint32_t i = first; i < n; ++i) {
    const char* slot = progress_->ring[i % kRingCalls];
    calls.emplace_back(slot, strnlen(slot, kCallText));
  }
  return calls;
}

#ifdef _WIN32

SharedProgress::SharedProgress() {
  // The serial tells apart the blocks of one process, the process id those of different ones.
  static unsigned serial = 0;
  name_ = "Local\\tamrel-validate-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Progress), name_.c_str());
  if (mapping == nullptr) return;
  mapping_ = mapping;
  progress_ = static_cast<Progress*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Progress)));
  if (progress_ != nullptr) std::memset(progress_, 0, sizeof(Progress));
}

// Does not zero the block, which would wipe what its maker has already put there.
SharedProgress::SharedProgress(const std::string& name) : name_(name) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
  if (mapping == nullptr) return;
  mapping_ = mapping;
  progress_ = static_cast<Progress*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Progress)));
}

SharedProgress::~SharedProgress() {
  if (progress_ != nullptr) UnmapViewOfFile(progress_);
  if (mapping_ != nullptr) CloseHandle(static_cast<HANDLE>(mapping_));
}

#else

SharedProgress::SharedProgress() {
  // Must be made before the fork: only a child forked afterwards shares these pages.
  void* block = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return;
  progress_ = static_cast<Progress*>(block);
  std::memset(block, 0, sizeof(Progress));
}

// An anonymous mapping cannot be opened by name, so get() stays null here.
SharedProgress::SharedProgress(const std::string& name) : name_(name) {}

SharedProgress::~SharedProgress() {
  if (progress_ != nullptr) munmap(progress_, sizeof(Progress));
}

#endif

}  // namespace tamrel_validate
