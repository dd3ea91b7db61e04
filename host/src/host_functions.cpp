// The table of host functions handed to the plug-in through the lookup: each of the list in
// tamrel/host_function_list.h, bound once through its `name_fn` type to its body, behind a
// barrier that no exception passes; and one loud stub for every other listed name
// (host/data/host_functions.tsv), a function the plug-in must never call.
#include "host_functions.h"

#include <array>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "call_log.h"
#include "current_models.h"
#include "host_function_binding.h"
#include "host_text.h"
#include "plugin_link.h"
#include "tamrel_host/function_entry.h"

namespace tamrel_host {

void answered_after_exception(CallLog& log, const char* function, bool out_of_memory) noexcept {
  try {
    if (out_of_memory) {
      log.note(std::string(function) + ": the host ran out of memory; answered as a failing host does");
    } else {
      log.fail(FailureKind::HostError, std::string(function) + ": the host threw; answered as a failing host does");
    }
  } catch (...) {
    // Nothing is left to report with.
  }
}

// Each Bound<...>::call is made in its body's file (TAMREL_HOST_FUNCTION), where the body is in
// line; here the table only takes its address.
#define X(name, group) extern template struct Bound<name##_fn, &bodies::name, names::name>;
TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X

namespace {

const FunctionEntry kCalled[] = {
#define X(name, group) TAMREL_FUNCTION_ENTRY(name, group, (&Bound<name##_fn, &bodies::name, names::name>::call)),
    TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
};

// ---- the functions the plug-in must never call ----------------------------------------------

struct ListedRow {
  int32_t group;
  const char* name;
  bool called;
};

constexpr ListedRow kRows[] = {
#define HOST_ROW(group, name, called) {group, #name, called != 0},
#include "host_function_rows.inc"
#undef HOST_ROW
};
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

void report_never(size_t row) noexcept {
  CallLog* log = current_models.log;
  if (log == nullptr) return;
  try {
    static constexpr CallPlan kNoArguments;
    CallRecorder call(log, kRows[row].name, kNoArguments);
    call.fail(FailureKind::NeverCalled,
              std::string("plug-in called ") + kRows[row].name + ", which it must never call");
  } catch (...) {
    answered_after_exception(*log, kRows[row].name, true);
  }
}

template <size_t Row>
void TAMREL_CDECL never_called() {
  report_never(Row);
}

template <size_t... Rows>
constexpr std::array<void (*)(), sizeof...(Rows)> never_table(std::index_sequence<Rows...>) {
  return {{&never_called<Rows>...}};
}

constexpr auto kNever = never_table(std::make_index_sequence<kRowCount>());

// ---- the lookup -----------------------------------------------------------------------------

struct Answer {
  int32_t group;
  void* function;
};

// Every listed name with its group and the function the lookup hands out for it.
const std::unordered_map<std::string, Answer>& answers() {
  static const std::unordered_map<std::string, Answer> table = [] {
    std::unordered_map<std::string, Answer> built;
    std::unordered_map<std::string, void*> called;
    for (const FunctionEntry& entry : kCalled) called.emplace(entry.name, entry.function);
    for (size_t row = 0; row < kRowCount; ++row) {
      void* function = reinterpret_cast<void*>(kNever[row]);
      if (kRows[row].called) {
        auto found = called.find(kRows[row].name);
        // A name listed as called without a body here stays a loud stub.
        if (found != called.end()) function = found->second;
      }
      built.emplace(kRows[row].name, Answer{kRows[row].group, function});
    }
    return built;
  }();
  return table;
}

}  // namespace

void* host_function(const std::string& name) {
  auto found = answers().find(name);
  return found == answers().end() ? nullptr : found->second.function;
}

extern "C" void* TAMREL_CDECL tamrel_host_lookup(const char* name, int32_t group) {
  const HostModels& host = current_models;
  try {
    Lookup lookup;
    lookup.name = name ? name : "";
    lookup.group = group;
    void* answer = nullptr;
    auto found = answers().find(lookup.name);
    if (host.link != nullptr && host.link->lacks(lookup.name)) {
      answer = nullptr;
    } else if (found == answers().end()) {
      if (host.log)
        host.log->fail(FailureKind::UnknownName, "lookup of " + quoted(name) + ", a name the host does not know");
    } else if (found->second.group != group) {
      if (host.log) {
        host.log->fail(FailureKind::WrongGroup, "lookup of " + lookup.name + " with group " + int_text(group) +
                                                    "; its group is " + int_text(found->second.group));
      }
    } else {
      answer = found->second.function;
    }
    lookup.answered = answer != nullptr;
    if (host.link) host.link->looked_up(std::move(lookup));
    return answer;
  } catch (...) {
    if (host.log) answered_after_exception(*host.log, "the lookup", true);
    return nullptr;
  }
}

}  // namespace tamrel_host
