/*
 * Lets a test script a plug-in: the host calls plain functions, which can carry no state, so they
 * record events in one global and take their answers from its hooks.
 */
#include "support/fake_plugin.h"

FakePlugin fake;

int32_t TAMREL_CDECL fake_api() { return HOST_API_VERSION; }
int32_t TAMREL_CDECL fake_entry(char* name_buffer, host_lookup_fn lookup, uint32_t, uint32_t) {
  fake.lookup = lookup;
  if (fake.on_entry) fake.on_entry(name_buffer);
  return 0;
}
void TAMREL_CDECL fake_exit() {
  if (fake.on_exit) fake.on_exit();
}

// The event is recorded before the hook runs, so a hook finds its own event last in the list. Kind
// 3 with subcode 1 reads "effect 3 1".
int32_t TAMREL_CDECL fake_effect(H context, H target, int32_t kind, int64_t subcode) {
  fake.events.push_back("effect " + std::to_string(kind) + " " + std::to_string(subcode));
  return fake.on_effect ? fake.on_effect(context, target, kind, subcode) : 0;
}

int32_t TAMREL_CDECL fake_control(H control, H object, H, int64_t event) {
  fake.events.push_back("control " + std::to_string(event));
  return fake.on_control ? fake.on_control(control, object, event) : 0;
}

void build_panel(tamrel_host::Host& host) {
  auto block = reinterpret_cast<fxCC_Block_fn>(host.lookup_function("fxCC_Block"));
  auto button = reinterpret_cast<fxCC_Button_fn>(host.lookup_function("fxCC_Button"));
  block("B", 0, 0, 0, 32);
  button("Go", fake_control, 1, 0, 150);
}
