// What the host tells the user in the view: the plug-in's message boxes (title, text, flags) as
// they come, and the host's strictness failures with their last host calls. Neither stops the
// view: each stays until dismissed.
#ifndef TAMREL_VIEW_NOTICES_H
#define TAMREL_VIEW_NOTICES_H

#include <deque>
#include <string>

#include "tamrel_host/host.h"
#include "widget_layout.h"

namespace tamrel_view {

class Notices {
 public:
  // Takes the host's message boxes as they are shown.
  explicit Notices(tamrel_host::Host& host);
  // Lets go of the host's message boxes: the host outlives the view (it still removes the
  // effects, and the plug-in may show a box then).
  ~Notices();
  Notices(const Notices&) = delete;
  Notices& operator=(const Notices&) = delete;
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
