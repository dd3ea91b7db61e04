#include "support/plugin_fixture.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "support/scratch_file.h"

namespace {

long process_id() {
#if defined(_WIN32)
  return _getpid();
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace

std::string plugin_path() { return TAMREL_TEST_PLUGIN; }

std::string scratch_path(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string stem = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  for (char& c : stem) {
    if (c == '/' || c == '\\') c = '_';
  }
  // The process's number keeps apart the same test run at once by other builds on the machine.
  return ::testing::TempDir() + std::to_string(process_id()) + "." + stem + "." + name;
}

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
