// A built plug-in file loaded as a shared library, for measuring the product itself: Tamrel.mp
// of the Linux build, or the Windows DLL under Wine.
#ifndef TAMREL_BENCH_PLUGIN_FILE_H
#define TAMREL_BENCH_PLUGIN_FILE_H

#include "null_host.h"

namespace tamrel_bench {

// Loads `path` for the life of the process and looks up its three exports. False when the
// file does not load or lacks one of them.
bool load_plugin_file(const char* path, PluginEntries* entries);

}  // namespace tamrel_bench

#endif
