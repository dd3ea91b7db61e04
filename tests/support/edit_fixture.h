// A plug-in test with one object in edit mode: it carries the effect, is its own edited mesh and
// has a created (all zero) weight map.
#ifndef TAMREL_TESTS_EDIT_FIXTURE_H
#define TAMREL_TESTS_EDIT_FIXTURE_H

#include <string>

#include "support/plugin_fixture.h"
#include "weights/weight_state.h"

class EditModeTest : public PluginTest {
 protected:
  // Adds `mesh` as the object `name` and switches edit mode on for it through the panel; the
  // host's call log and message boxes start empty afterwards.
  void enter_edit_mode(const std::string& name, tamrel_host::Mesh mesh);

  tamrel_host::Handle object = nullptr;
  WeightState* state = nullptr;
};

#endif
