// A private copy of a plug-in file, loaded as a shared library.
#ifndef TAMREL_HOST_PLUGIN_LIBRARY_H
#define TAMREL_HOST_PLUGIN_LIBRARY_H

#include <string>

namespace tamrel_host {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary() { close(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Copies `path` to a temporary file of its own and loads that: every open is a fresh
  // instance with fresh static state. False with a reason otherwise. On Linux the copy is
  // removed as soon as it is loaded; on Windows, where a loaded library cannot be removed, at
  // close, or by a later process when this one ends without closing (plugin_copies.h).
  bool open(const std::string& path, std::string* error);
  void close();                          // unloads, and removes the copy still there
  void* symbol(const char* name) const;  // null when missing

 private:
  void* module_ = nullptr;
  std::string copy_;
};

}  // namespace tamrel_host

#endif
