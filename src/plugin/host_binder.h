// Resolves the host functions by name into their slots.
#ifndef TAMREL_PLUGIN_HOST_BINDER_H
#define TAMREL_PLUGIN_HOST_BINDER_H

#include <stdint.h>

// One row of the binding table.
struct BindingRow {
  uint32_t group;    // the flag of the function's group
  const char* name;  // the name passed to the lookup
  void* slot;        // where the lookup's answer is stored
};

extern const BindingRow binding_table[];
extern const int binding_table_rows;

// Binds every group requested in `requested`: 1 when all are bound, 0 at the first missing one.
int bind_host_api(uint32_t requested);

#endif
