// The temporary copies a plug-in is loaded from (see plugin_library.h), named after their
// process: "tamrel-host-PID-N-FILE". Copies that outlive their process are removed later.
#ifndef TAMREL_HOST_PLUGIN_COPIES_H
#define TAMREL_HOST_PLUGIN_COPIES_H

#include <filesystem>
#include <string>

namespace tamrel_host {

// The name of this process's copy number `number` of the plug-in file named `file`.
std::string plugin_copy_name(unsigned number, const std::string& file);

// Removes the copies in `folder` whose process has ended: a process that crashed or was killed
// never removes its own (on Windows a loaded library cannot be removed at all). Files of other
// names, folders, links, and the copies of running processes or of processes that cannot be
// told apart from running ones, stay.
void remove_orphaned_plugin_copies(const std::filesystem::path& folder);

}  // namespace tamrel_host

#endif
