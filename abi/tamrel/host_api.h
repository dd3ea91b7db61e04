// The host interface: the C types at every point where a plug-in and its host meet. The
// plug-in, the stand-in host, the tests and the benchmarks all include this folder, so both
// sides agree on every width and every calling convention.
#ifndef TAMREL_ABI_HOST_API_H
#define TAMREL_ABI_HOST_API_H

#include "tamrel/call_arguments.h"
#include "tamrel/entry.h"
#include "tamrel/function_types.h"
#include "tamrel/handles.h"
#include "tamrel/messages.h"

#endif
