/*
 * Routes host messages by kind and passes the sub-code on for the handlers to test. Effect
 * messages may run several handlers in turn; action messages have one, and an unlisted kind gives
 * 0.
 */
#include "plugin/message_dispatch.h"

#include "editor/drag_action.h"
#include "editor/weight_display.h"
#include "panel/panel_build.h"
#include "plugin/host_slots.h"
#include "weights/state_messages.h"
#include "weights/weight_tool_transfer.h"

int32_t effect_callback(H context, H object, int32_t kind, int64_t subcode) {
  switch (kind) {
    case MSG_STATE:
      state_message(context, object, subcode);
      update_display(context, object, subcode);
      // STATE_CREATE and INTERFACE_BUILD are both 1, so creating an effect also builds the panel,
      // after its state was handled.
      build_interface(context, object, subcode);
      return 0;
    case MSG_UPDATE:
      update_display(context, object, subcode);
      build_interface(context, object, subcode);
      return 0;
    case MSG_INTERFACE:
      build_interface(context, object, subcode);
      return 0;
    case MSG_WEIGHT_TOOL:
      return apply_to_weight_tool(context, object, subcode);
    default:
      return 0;
  }
}

int32_t drag_callback(H context, H action, int32_t kind, int64_t subcode) {
  switch (kind) {
    case MSG_ACTION:
      return drag_event(context, action, subcode);
    case MSG_ACTION_INIT:
      if (subcode == ACTION_INIT_REQUEST) fxInitAction(INIT_ACTION_VALUE);
      return 0;
    default:
      return 0;
  }
}
