/*
 * Sets up edit mode step by step, keeps the resulting record for the test, and empties the logs
 * last so that the setup leaves no trace.
 */
#include "support/edit_fixture.h"

#include <utility>

#include "support/weight_record.h"

void EditModeTest::enter_edit_mode(const std::string& name, tamrel_host::Mesh mesh) {
  object = host.add_object(name, std::move(mesh));
  host.add_effect(object);
  host.choose_object("Obj", object);
  host.press("Create weightmap");
  host.set_toggle("Edit weightmap", true);
  state = weight_record(host, object);
  ASSERT_NE(state, nullptr);
  ASSERT_NE(state->e_handle, nullptr);
  host.clear_calls();
  host.clear_messages();
}
