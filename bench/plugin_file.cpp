#include "plugin_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>

#include "tamrel/open_file_name.h"

// The Linux plug-in leaves the open-file dialog to the process that loads it. The null host has
// none: every dialog is cancelled.
extern "C" __attribute__((visibility("default"))) int32_t GetOpenFileNameA(struct OPENFILENAMEA*) { return 0; }
#endif

namespace tamrel_bench {

namespace {

template <class F>
bool look_up(void* module, const char* name, F* function) {
#if defined(_WIN32)
  void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
  void* address = dlsym(module, name);
#endif
  *function = reinterpret_cast<F>(address);
  return address != nullptr;
}

}  // namespace

bool load_plugin_file(const char* path, PluginEntries* entries) {
#if defined(_WIN32)
  void* module = LoadLibraryA(path);
#else
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
  if (module == nullptr) return false;
  return look_up(module, "messiahAPI", &entries->api) && look_up(module, "messiahEntry", &entries->entry) &&
         look_up(module, "messiahExit", &entries->exit);
}

}  // namespace tamrel_bench
