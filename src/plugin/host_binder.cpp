#include "plugin/host_binder.h"

#include <string.h>

#include "plugin/entry_values.h"
#include "plugin/host_slots.h"
#include "tamrel/host_function_list.h"

// The typed slots of the functions the plug-in calls.
#define HOST_CALLED(group, name) name##_fn name = nullptr;
#define HOST_UNUSED(group, name)
#include "plugin/binding_table.inc"
#undef HOST_CALLED
#undef HOST_UNUSED

namespace {
// Untyped slots of the functions that are resolved but never called.
#define HOST_CALLED(group, name)
#define HOST_UNUSED(group, name) void* name = nullptr;
#include "plugin/binding_table.inc"
#undef HOST_CALLED
#undef HOST_UNUSED

// The weight tool's group is looked up on every request and never marked as bound.
constexpr uint32_t kUnmarkedGroup = GROUP_WEIGHT_TOOL;

uint32_t bound_groups = 0;   // groups already marked as bound; never cleared
uint32_t current_group = 0;  // the group being resolved, the lookup's second argument
}  // namespace

#define HOST_CALLED(group, name) {group, #name, &name},
#define HOST_UNUSED(group, name) {group, #name, &name},
const BindingRow binding_table[] = {
#include "plugin/binding_table.inc"
};
#undef HOST_CALLED
#undef HOST_UNUSED

const int binding_table_rows = static_cast<int>(sizeof binding_table / sizeof binding_table[0]);

namespace {
// The rows with a typed slot are the host functions of tamrel/host_function_list.h: the same
// names, in the same order, with the same groups. Checked when this file is compiled.
struct NamedRow {
  const char* name;
  uint32_t group;
};

#define HOST_CALLED(group, name) {#name, group},
#define HOST_UNUSED(group, name)
constexpr NamedRow kCalledRows[] = {
#include "plugin/binding_table.inc"
};
#undef HOST_CALLED
#undef HOST_UNUSED

#define X(name, group) {#name, group},
constexpr NamedRow kListedRows[] = {TAMREL_CALLED_HOST_FUNCTIONS(X)};
#undef X

constexpr bool same_name(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr bool called_rows_are_the_list() {
  if (sizeof kCalledRows != sizeof kListedRows) return false;
  for (size_t i = 0; i < sizeof kCalledRows / sizeof kCalledRows[0]; ++i) {
    if (!same_name(kCalledRows[i].name, kListedRows[i].name) || kCalledRows[i].group != kListedRows[i].group) {
      return false;
    }
  }
  return true;
}
static_assert(called_rows_are_the_list(), "the HOST_CALLED rows differ from tamrel/host_function_list.h");
}  // namespace

static void report_missing(const char* name) {
  static char text[96];
  // Names in the table are short; the buffer holds the longest with room to spare.
  strcpy(text, name);
  strcat(text, " could not be found!");
  fxMessageSend(nullptr, plugin_name, MSGBOX_0x500, text, nullptr);
}

int bind_host_api(uint32_t requested) {
  int row = 0;
  while (row < binding_table_rows) {
    const uint32_t group = binding_table[row].group;
    int end = row;
    while (end < binding_table_rows && binding_table[end].group == group) ++end;

    bool resolve = (requested & group) != 0;
    if (resolve && group != kUnmarkedGroup) {
      if (bound_groups & group) {
        resolve = false;
      } else {
        bound_groups |= group;
      }
    }
    if (resolve) {
      current_group = group;
      for (int i = row; i < end; ++i) {
        void* found = host_lookup(binding_table[i].name, static_cast<int32_t>(current_group));
        memcpy(binding_table[i].slot, &found, sizeof found);
        if (found == nullptr) {
          if (fxMessageSend != nullptr) report_missing(binding_table[i].name);
          return 0;
        }
      }
    }
    row = end;
  }
  return 1;
}
