// The scene part of the view's side bar: the objects (each with the effect added or removed, and
// its panel opened), a mesh added from a Wavefront OBJ file, the scene saved and loaded.
#ifndef TAMREL_VIEW_SCENE_PANEL_H
#define TAMREL_VIEW_SCENE_PANEL_H

#include <string>

#include "control_panel.h"
#include "tamrel_host/host.h"
#include "user_actions.h"
#include "widget_layout.h"

namespace tamrel_view {

class ScenePanel {
 public:
  // Relative paths in the fields are taken from the folder current now (the system's open-file
  // dialog may change that folder later).
  explicit ScenePanel(std::string scene_path);
  void draw(tamrel_host::Host& host, UserActions& actions, const Deferred& defer, WidgetLayout& layout);

 private:
  std::string from_start(const std::string& path) const;

  std::string start_folder_, obj_path_, scene_path_, status_;
  std::string lwo_layer_;  // the layer "Add LWO" takes: its number, or empty for the file's only one
};

}  // namespace tamrel_view

#endif
