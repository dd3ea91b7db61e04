#include "support/plugin_fixture.h"

#include <cstdio>
#include <string>

#include "support/scratch_file.h"

std::string plugin_path() { return TAMREL_TEST_PLUGIN; }

std::string write_scratch(const std::string& name, const std::string& bytes) {
  const std::string path = scratch_path(name);
  EXPECT_TRUE(write_file(path, bytes)) << path;
  return path;
}

void PluginTest::SetUp() {
  ASSERT_TRUE(load_plugin(host));  // with the call log on: the tests read the plug-in's host calls
  host.clear_calls();
  host.clear_messages();
}

void PluginTest::TearDown() {
  // The effect leaves every object, as when the scene closes, while failures still count.
  for (tamrel_host::Handle carried : host.objects()) {
    if (host.has_effect(carried)) host.remove_effect(carried);
  }
  expect_no_host_failures(host);
}

tamrel_host::Handle PluginTest::add_grid_with_created_map(const std::string& name, int width, int height) {
  const tamrel_host::Handle grid = host.add_grid_object(name, width, height, 1.0);
  EXPECT_EQ(host.add_effect(grid), 0);
  host.choose_object("Obj", grid);
  host.press("Create weightmap");
  return grid;
}
