/*
 * Holds what messiahEntry stores before bind_host_api and report_missing read it.
 */
#include "plugin/entry_values.h"

char plugin_name[256] = {0};
host_lookup_fn host_lookup = nullptr;
