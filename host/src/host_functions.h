// The table of host functions: what the lookup answers for each name of the list.
#ifndef TAMREL_HOST_HOST_FUNCTIONS_H
#define TAMREL_HOST_HOST_FUNCTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tamrel/host_api.h"

namespace tamrel_host {

void* host_function(const std::string& name);                         // null for a name not listed
std::optional<int32_t> host_function_group(const std::string& name);  // none for a name not listed
std::vector<std::string> host_function_names();                       // every name, in binding order
bool host_function_called(const std::string& name);                   // listed as called by the plug-in

extern "C" void* TAMREL_CDECL tamrel_host_lookup(const char* name, int32_t group);

}  // namespace tamrel_host

#endif
