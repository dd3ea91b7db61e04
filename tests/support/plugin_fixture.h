// A stand-in host with a fresh instance of the built Tamrel.mp loaded and initialised.
#ifndef TAMREL_TESTS_PLUGIN_FIXTURE_H
#define TAMREL_TESTS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "support/host_checks.h"
#include "support/scratch_path.h"
#include "tamrel_host/host.h"

// Writes `bytes` to the running test's scratch file `name` and gives its path.
std::string write_scratch(const std::string& name, const std::string& bytes);

class PluginTest : public ::testing::Test {
 protected:
  // Loads the plug-in; `initialise` also runs messiahAPI and messiahEntry with passing words.
  void SetUp() override;
  // Removes the effect from every object that still carries it, so that the plug-in frees its
  // records, and fails the test on any strictness failure the host recorded.
  void TearDown() override;
  // A grid of width x height points that carries the effect, is chosen as its own mesh and has a
  // created (all zero) map, made through the panel as a user would.
  tamrel_host::Handle add_grid_with_created_map(const std::string& name, int width, int height);

  tamrel_host::Host host;
};

#endif
