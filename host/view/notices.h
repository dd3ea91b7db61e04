// What the host tells the user in the view: the plug-in's message boxes (title, text, flags, and
// the buttons the flags ask for) as they come, and the host's strictness failures with their
// last host calls. Neither stops the view: each stays until dismissed. Return presses a box's
// default button and Escape its Cancel (or its only button); the box shows which.
#ifndef TAMREL_VIEW_NOTICES_H
#define TAMREL_VIEW_NOTICES_H

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tamrel_host/host.h"
#include "widget_layout.h"

union SDL_Event;

namespace tamrel_view {

// The buttons of a message box by its flag word, and which of them Return and Escape press
// (an index into the buttons; none for Escape when the box has no way to cancel).
struct BoxButtons {
  std::vector<std::string> names;
  size_t on_return = 0;
  std::optional<size_t> on_escape;
};
BoxButtons box_buttons(int32_t flags);

class Notices {
 public:
  // Takes the host's message boxes as they are shown.
  explicit Notices(tamrel_host::Host& host);
  // Lets go of the host's message boxes: the host outlives the view (it still removes the
  // effects, and the plug-in may show a box then).
  ~Notices();
  Notices(const Notices&) = delete;
  Notices& operator=(const Notices&) = delete;
  // Takes Return and Escape for the message box shown; true for an event it took.
  bool event(const SDL_Event& event);
  // Draws the open message boxes and the failures recorded since the last frame.
  void draw(tamrel_host::Host& host, WidgetLayout& layout);

 private:
  tamrel_host::Host& host_;
  std::deque<tamrel_host::MessageBox> boxes_;
  std::deque<std::string> failures_;
  size_t failures_seen_ = 0;
};

}  // namespace tamrel_view

#endif
