#include "plugin_copies.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace tamrel_host {

namespace {
constexpr std::string_view prefix = "tamrel-host-";

uint32_t process_id() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<uint32_t>(getpid());
#endif
}

// Only a process known to be gone counts as ended: one of another user's, or one that cannot be
// asked, is taken as running.
bool process_ended(uint32_t pid) {
#if defined(_WIN32)
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
#else
  if (pid > INT32_MAX) return false;  // not a process's number here; kill would read it as a group
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// The whole number of decimal digits at `at` up to the next '-', moved past the '-'.
std::optional<uint32_t> number_then_dash(const std::string& name, size_t& at) {
  uint64_t value = 0;
  const size_t start = at;
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
    value = value * 10 + static_cast<uint64_t>(name[at] - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (at == start || at >= name.size() || name[at] != '-') return std::nullopt;
  ++at;
  return static_cast<uint32_t>(value);
}

// The process that made the copy named `name`; none when the name is not of a copy.
std::optional<uint32_t> plugin_copy_owner(const std::string& name) {
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  size_t at = prefix.size();
  const std::optional<uint32_t> pid = number_then_dash(name, at);
  if (!pid || *pid == 0 || !number_then_dash(name, at) || at >= name.size()) return std::nullopt;
  return pid;
}
}  // namespace

std::string plugin_copy_name(unsigned number, const std::string& file) {
  return std::string(prefix) + std::to_string(process_id()) + "-" + std::to_string(number) + "-" + file;
}

void remove_orphaned_plugin_copies(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::optional<uint32_t> owner = plugin_copy_owner(entry->path().filename().u8string());
    if (!owner || *owner == process_id() || !process_ended(*owner)) continue;
    std::error_code kind_ec;
    if (entry->symlink_status(kind_ec).type() != fs::file_type::regular) continue;
    std::error_code remove_ec;
    fs::remove(entry->path(), remove_ec);  // in use or not ours to remove: it stays
  }
}

}  // namespace tamrel_host
