// The host's list of functions (host/data/host_functions.tsv), in the order a plug-in binds them.
#ifndef TAMREL_TESTS_SUPPORT_HOST_FUNCTION_LIST_H
#define TAMREL_TESTS_SUPPORT_HOST_FUNCTION_LIST_H

#include <cstdint>
#include <string>
#include <vector>

struct ListedFunction {
  int32_t group = 0;  // the flag of the function's group
  std::string name;
  std::string use;  // "called" or "never"
};

// Every row of the list; none when the file cannot be read.
std::vector<ListedFunction> host_function_list();

#endif
