// The panel of the view, built from the host's records of the controls the plug-in made: its
// blocks with their controls, each with its label, greyed or enabled as the plug-in set it; the
// summary line; the object popup. A greyed control takes a click only with Ctrl held (as
// `force` does in a session). Operating a control is handed to `defer`: it runs after the
// frame, since it may open the open-file dialog.
#ifndef TAMREL_VIEW_CONTROL_PANEL_H
#define TAMREL_VIEW_CONTROL_PANEL_H

#include <functional>
#include <vector>

#include "tamrel_host/host.h"
#include "user_actions.h"
#include "widget_layout.h"

namespace tamrel_view {

using Deferred = std::function<void(std::function<void()>)>;

// Brings the panel's look up to date as a host redraws it: every control of the set built last
// is called with the refresh event, in creation order, for the panel's object.
void refresh_panel(tamrel_host::Host& host);

// Draws the panel into the current ImGui window.
void draw_control_panel(tamrel_host::Host& host, UserActions& actions, const Deferred& defer, WidgetLayout& layout);

}  // namespace tamrel_view

#endif
