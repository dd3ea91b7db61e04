// How the tests read the stand-in host's call log: the calls as text or by name, counted and
// found. A handle's text in the log is tamrel_host::handle_text.
#ifndef TAMREL_TESTS_SUPPORT_CALL_LOG_H
#define TAMREL_TESTS_SUPPORT_CALL_LOG_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tamrel_host/host.h"

using tamrel_host::handle_text;

// Each call as the log writes it: "fxName(arg, arg, ...)".
std::vector<std::string> texts(const std::vector<tamrel_host::HostCall>& calls);
// The name of the function of each call.
std::vector<std::string> functions(const std::vector<tamrel_host::HostCall>& calls);
// How many of the calls are of `function`.
int count_calls(const std::vector<tamrel_host::HostCall>& calls, const std::string& function);
// The index of the first call of `function` at or after `from`, or -1.
int index_of(const std::vector<tamrel_host::HostCall>& calls, const std::string& function, size_t from = 0);
// The call that asks for a refresh of this code, as the log writes it.
std::string refresh_call(int32_t code);
// The codes of the refreshes asked for (fxInterfaceUpdate), in order.
std::vector<int32_t> refreshes(const std::vector<tamrel_host::HostCall>& calls);

#endif
