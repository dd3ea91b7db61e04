// A plug-in of the test's own, linked in, for the tests of the stand-in host's models: each test
// checks one promise of the host without depending on what Tamrel.mp does. The fixture loads it
// into a fresh Host with the call log on.
#ifndef TAMREL_TESTS_SUPPORT_FAKE_PLUGIN_H
#define TAMREL_TESTS_SUPPORT_FAKE_PLUGIN_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/host_checks.h"
#include "tamrel_host/host.h"

struct FakePlugin {
  host_lookup_fn lookup = nullptr;
  std::vector<std::string> events;  // what the host delivered, in order
  std::function<int32_t(H, H, int32_t, int64_t)> on_effect;
  std::function<int32_t(H, H, int64_t)> on_control;
  std::function<void(char*)> on_entry;  // given the name buffer, after the lookup is kept
  std::function<void()> on_exit;
};
extern FakePlugin fake;

int32_t TAMREL_CDECL fake_api();
int32_t TAMREL_CDECL fake_entry(char*, host_lookup_fn lookup, uint32_t, uint32_t);
void TAMREL_CDECL fake_exit();
// The module callback of the test's effect module, and the callback of its controls: each
// records what it was given in `fake.events` and answers as `fake.on_effect` or
// `fake.on_control` do (0 without them).
int32_t TAMREL_CDECL fake_effect(H context, H target, int32_t kind, int64_t subcode);
int32_t TAMREL_CDECL fake_control(H control, H object, H, int64_t event);

// A panel of one button "Go" whose callback is fake_control.
void build_panel(tamrel_host::Host& host);

class FakePluginTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake = FakePlugin{};
    host.record_calls(true);
    host.use_linked(fake_api, fake_entry, fake_exit);
    ASSERT_EQ(host.initialise(), 0);
    ASSERT_NE(fake.lookup, nullptr);
  }

  // The host function of that name, as the lookup hands it out.
  template <class F>
  F fn(const char* name) {
    void* found = host.lookup_function(name);
    EXPECT_NE(found, nullptr) << name;
    return reinterpret_cast<F>(found);
  }

  // Registers the test's effect module with these (kind, mask) pairs.
  void register_effect(std::vector<std::pair<int32_t, int64_t>> masks) {
    fn<fxModuleDescription_fn>("fxModuleDescription")("fake", 0);
    for (const auto& m : masks) fn<fxModuleAccess_fn>("fxModuleAccess")(m.first, m.second, 0);
    fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_EFFECT, "fake", fake_effect, 0);
  }

  // An object with the effect module registered for the panel, its panel built of one button
  // (build_panel) on every MSG_INTERFACE and opened.
  tamrel_host::Handle open_panel_of_one_button() {
    register_effect({{MSG_INTERFACE, 1}});
    const tamrel_host::Handle object = host.add_grid_object("o", 2, 2, 1.0);
    fake.on_effect = [this](H, H, int32_t, int64_t) {
      build_panel(host);
      return 0;
    };
    host.open_panel(object);
    return object;
  }

  // fxMeshPoint's answer for a point; a point it does not give leaves the place untouched.
  int32_t read_point(H object, int32_t index) {
    double out[3] = {7, 7, 7};
    const int32_t answer = fn<fxMeshPoint_fn>("fxMeshPoint")(object, index, out, 1);
    if (answer == 0) {
      EXPECT_EQ(out[0], 7);
    }
    return answer;
  }

  // One failure was recorded, of this kind; forgets it.
  void expect_one_failure(tamrel_host::FailureKind kind) {
    EXPECT_EQ(host.failure_kinds(), std::vector<tamrel_host::FailureKind>{kind});
    host.clear_failures();
  }

  void TearDown() override { expect_no_host_failures(host); }

  tamrel_host::Host host;
};

#endif
