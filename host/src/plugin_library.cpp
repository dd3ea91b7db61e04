/*
 * Loads a plug-in from a temporary copy, because the system's loader hands back the library
 * already loaded when the same file is opened twice. Opening first lets go of the earlier library,
 * then checks the source, copies it under a name of its own and loads the copy; symbols are then
 * looked up in that one module. Closing unloads before it deletes, and every failure after the
 * copy is made goes through it too.
 */
#include "plugin_library.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "plugin_copies.h"
#include "tamrel_host/regular_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tamrel_host {

namespace {
// Shared by all instances in the process: the number keeps their copies apart, as the process id
// does between processes.
std::atomic<unsigned> copies{0};
std::once_flag orphans_removed;
}  // namespace

bool PluginLibrary::open(const std::string& path, std::string* error) {
  close();
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path source(path);
  if (const std::string why = regular_file_problem(path); !why.empty()) {
    if (error) *error = "no plug-in file at " + path + " (" + why + ")";
    return false;
  }
  const fs::path folder = fs::temp_directory_path(ec);
  if (!ec) std::call_once(orphans_removed, [&] { remove_orphaned_plugin_copies(folder); });
  const fs::path copy = folder / plugin_copy_name(copies++, source.filename().string());
  // A failure to find the temporary folder is still in ec here and is tested first, since
  // copy_file would overwrite it. An old file of the same name, left by an ended process with the
  // same id, is replaced.
  if (ec || !fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec)) {
    if (error) *error = "cannot copy " + path + " to a temporary file: " + ec.message();
    return false;
  }
  // Set before loading, so that close() removes the copy when the load fails.
  copy_ = copy.string();
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(copy_.c_str());
  if (module == nullptr) {
    // The error number is read before close(), whose own system calls could change it.
    if (error) *error = "LoadLibraryA failed for " + path + " (error " + std::to_string(GetLastError()) + ")";
    close();
    return false;
  }
  module_ = reinterpret_cast<void*>(module);
#else
  module_ = dlopen(copy_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) {
    const char* reason = dlerror();
    if (error) *error = "dlopen failed for " + path + ": " + (reason ? reason : "unknown reason");
    close();
    return false;
  }
  // The mapping outlives the name: removed now, the copy is gone however this process ends.
  std::filesystem::remove(copy_, ec);
  copy_.clear();
#endif
  return true;
}

void PluginLibrary::close() {
  if (module_ != nullptr) {
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(module_));
#else
    dlclose(module_);
#endif
    module_ = nullptr;
  }
  if (!copy_.empty()) {
    std::error_code ec;
    std::filesystem::remove(copy_, ec);
    copy_.clear();
  }
}

void* PluginLibrary::symbol(const char* name) const {
  if (module_ == nullptr) return nullptr;
#if defined(_WIN32)
  FARPROC found = GetProcAddress(reinterpret_cast<HMODULE>(module_), name);
  return reinterpret_cast<void*>(found);
#else
  return dlsym(module_, name);
#endif
}

}  // namespace tamrel_host
