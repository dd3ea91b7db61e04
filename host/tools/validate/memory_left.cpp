#include "memory_left.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
// After windows.h: the process counters from kernel32 itself, with no psapi.dll to load.
#define PSAPI_VERSION 2
#include <psapi.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tamrel_validate {

namespace {

// A case that crashed with less than this left had run out of memory: an allocation of a few
// MiB fails there, and a plug-in that takes none would not have come so near the bound.
constexpr uint64_t kUsedUp = uint64_t{32} << 20;

#ifdef _WIN32

// The free address space, region by region (what the system reports as available virtual
// memory is not this under Wine).
uint64_t free_address_space() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  uint64_t free = 0;
  const char* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
  const char* const end = static_cast<const char*>(system.lpMaximumApplicationAddress);
  MEMORY_BASIC_INFORMATION region{};
  while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region && region.RegionSize != 0) {
    if (region.State == MEM_FREE) free += region.RegionSize;
    at = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
  }
  return free;
}

}  // namespace

uint64_t memory_left() {
  uint64_t left = free_address_space();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job, nullptr) &&
      (job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0 &&
      GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    const uint64_t limit = job.ProcessMemoryLimit;
    const uint64_t used = counters.PagefileUsage;
    left = std::min(left, used < limit ? limit - used : 0);
  }
  return left;
}

#else

}  // namespace

uint64_t memory_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMemoryUnbounded;
  // The first number of statm is the address space taken, in pages.
  const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) return kMemoryUnbounded;
  char text[128];
  const ssize_t length = read(statm, text, sizeof text);
  close(statm);
  uint64_t pages = 0;
  ssize_t i = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + static_cast<uint64_t>(text[i] - '0');
  if (i == 0) return kMemoryUnbounded;
  const uint64_t taken = pages * static_cast<uint64_t>(getpagesize());
  const uint64_t bound = limit.rlim_cur;
  return taken < bound ? bound - taken : 0;
}

#endif

std::string memory_left_line(uint64_t left) {
  if (left >= kUsedUp) return "";
  char text[96];
  std::snprintf(text, sizeof text, "the memory the case may take was used up: %.1f MiB of it was left",
                static_cast<double>(left) / (1 << 20));
  return text;
}

}  // namespace tamrel_validate
