// Where the view drew its widgets, for scripts that drive it from outside (tests with xdotool):
// one line a widget, "NAME X Y WIDTH HEIGHT" in window pixels, written to a file whenever it
// changed. Nothing is written without a file.
#ifndef TAMREL_VIEW_WIDGET_LAYOUT_H
#define TAMREL_VIEW_WIDGET_LAYOUT_H

#include <string>

namespace tamrel_view {

class WidgetLayout {
 public:
  // A relative path is taken from the folder current now: the system's open-file dialog may
  // change that folder later.
  explicit WidgetLayout(const std::string& path);
  bool wanted() const { return !path_.empty(); }
  // Notes the ImGui item drawn last under this name.
  void item(const std::string& name);
  // Notes a place by hand.
  void place(const std::string& name, double x, double y, double width, double height);
  // At the end of a frame: writes the frame's lines when they differ from the last written.
  void end_frame();

 private:
  std::string path_;
  std::string frame_, written_;
  bool warned_ = false;
};

}  // namespace tamrel_view

#endif
