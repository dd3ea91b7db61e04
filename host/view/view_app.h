// tamrel-view's frame: the edit view at the top left, the side bar with the plug-in's panel, the
// scene and the host's notices, and the open-file dialog while it is up. The user's actions on
// the panel run after the frame that took them.
#ifndef TAMREL_VIEW_VIEW_APP_H
#define TAMREL_VIEW_VIEW_APP_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "edit_view.h"
#include "file_dialog.h"
#include "notices.h"
#include "scene_panel.h"
#include "session_recorder.h"
#include "tamrel_host/host.h"
#include "undo_history.h"
#include "user_actions.h"
#include "view_window.h"
#include "widget_layout.h"

namespace tamrel_view {

struct ViewOptions {
  std::string title = "Tamrel view";
  std::string layout_path;                // --layout: where the widgets are, for scripts
  std::string scene_path = "view.scene";  // what the scene field holds at the start
};

class ViewApp {
 public:
  ViewApp(tamrel_host::Host& host, SessionRecorder& recorder, const ViewOptions& options);

  bool open(std::string* error);
  // One frame, then the actions it took. False once the window is to close.
  bool frame();
  // The in-window dialog: frames with the dialog up until the user answers it.
  std::optional<std::string> ask_file(const tamrel_host::DialogRecord& request);
  // "Export weights...": asks for a file in the window's dialog and writes the shown map there
  // as a weight table (an export-wt action, recorded as such).
  void export_weights();

  EditView& edit_view() { return edit_view_; }
  UserActions& actions() { return actions_; }
  // Whether the view ends because its recording could not be written on.
  bool recording_failed() const { return !recorder_.failure().empty(); }
  ViewWindow& window() { return window_; }

 private:
  bool draw_frame(bool modal);
  // Frames with the dialog up until it is answered; none for a cancel or a closing window.
  std::optional<std::string> run_dialog(const tamrel_host::DialogRecord& request, const std::string& title);
  // The panel redrawn when it is first shown and after every action.
  void refresh_panel_when_due();

  // Ctrl+Q, also while the dialog is up.
  bool quits(const SDL_Event& event);
  // Ctrl+Z and Ctrl+Shift+Z: the undo or redo runs after the frame.
  bool undoes(const SDL_Event& event);
  void draw_recording_failure();

  tamrel_host::Host& host_;
  SessionRecorder& recorder_;
  UserActions actions_;
  UndoHistory history_;
  ViewWindow window_;
  EditView edit_view_;
  ScenePanel scene_panel_;
  Notices notices_;
  FileDialog dialog_;
  WidgetLayout layout_;
  std::string title_;
  std::vector<std::function<void()>> deferred_;
  bool closing_ = false;
  std::string export_status_, undo_status_;
  uint64_t refreshed_generation_ = ~uint64_t{0};
  tamrel_host::Handle refreshed_object_ = nullptr, refreshed_first_control_ = nullptr;
};

}  // namespace tamrel_view

#endif
