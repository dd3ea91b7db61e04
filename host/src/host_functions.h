// The table of host functions: what the lookup answers for each name of the list.
#ifndef TAMREL_HOST_HOST_FUNCTIONS_H
#define TAMREL_HOST_HOST_FUNCTIONS_H

#include <cstdint>
#include <string>

#include "tamrel/host_api.h"

namespace tamrel_host {

void* host_function(const std::string& name);  // null for a name not listed

extern "C" void* TAMREL_CDECL tamrel_host_lookup(const char* name, int32_t group);

}  // namespace tamrel_host

#endif
