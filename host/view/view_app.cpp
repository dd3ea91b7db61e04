// tamrel-view's frame: see view_app.h.
#include "view_app.h"

#include <SDL.h>
#include <imgui.h>

#include <utility>

#include "control_panel.h"
#include "view_readouts.h"

namespace tamrel_view {

// Runs the view one frame at a time. Event handlers and widgets do not act while a frame is being
// drawn: they put closures in deferred_, which frame() runs once drawing has ended. An action that
// needs a file name calls run_dialog, which draws further frames with `modal` set, inside that
// action, until there is an answer; in those frames new panel actions are dropped and the panel is
// not refreshed. closing_ is the shared end flag: once set, by a key, the Quit button or a closed
// dialog loop, draw_frame returns false.
ViewApp::ViewApp(tamrel_host::Host& host, SessionRecorder& recorder, const ViewOptions& options)
    : host_(host),
      recorder_(recorder),
      actions_(host, recorder),
      history_(host, actions_, recorder),
      edit_view_(host, actions_),
      scene_panel_(options.scene_path),
      notices_(host),
      layout_(options.layout_path),
      title_(options.title) {
  edit_view_.set_history(&history_);
}

bool ViewApp::open(std::string* error) { return window_.open(title_, error); }

// Three things are compared with the last refresh: the count of actions done, the object whose
// panel is open and the handle of its first control. The remembered count starts at all ones while
// the actions count from 0, so the first call refreshes.
void ViewApp::refresh_panel_when_due() {
  const tamrel_host::ControlSet controls = host_.current_controls();
  const tamrel_host::Handle first = controls.empty() ? nullptr : controls[0].handle;
  if (actions_.generation() == refreshed_generation_ && host_.panel_object() == refreshed_object_ &&
      first == refreshed_first_control_)
    return;
  refresh_panel(host_);
  refreshed_generation_ = actions_.generation();
  refreshed_object_ = host_.panel_object();
  refreshed_first_control_ = first;
}

bool ViewApp::draw_frame(bool modal) {
  const Deferred defer = [this, modal](std::function<void()> action) {
    // While the dialog is up the rest of the window waits, as under a modal dialog.
    if (!modal) deferred_.push_back(std::move(action));
  };
  const bool open = window_.frame(
      [&](const SDL_Event& event) {
        // Tested before the rest so that Ctrl+Q works while the dialog is up and after the
        // recording has failed.
        if (quits(event)) return true;
        // Once the recording has failed, events stop here: none reaches the dialog, the undo keys
        // or the edit view, so they start no action that could not be recorded.
        if (recording_failed()) {
          // Any key ends the view once it has said why.
          if (event.type == SDL_KEYDOWN) closing_ = true;
          return event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN;
        }
        if (modal) return dialog_.event(event);
        // The order is the priority: the first handler that takes the event keeps it from those
        // after it.
        return undoes(event) || notices_.event(event) || edit_view_.event(event);
      },
      [&] { edit_view_.draw(window_.renderer()); },
      [&] {
        // Not while the dialog is up: the plug-in is inside its own call then.
        if (!modal) refresh_panel_when_due();
        layout_.place("view", 0, 0, kViewWidth, kViewHeight);
        if (layout_.wanted()) {
          // Where each handle is drawn, for the handles a pick can take.
          const tamrel_host::Handle shown = edit_view_.object();
          const std::vector<tamrel_host::Handle>& handles = edit_view_.dot_handles();
          // dots() and dot_handles() run in parallel: entry d of each belongs to the same handle.
          for (size_t d = 0; d < handles.size(); ++d) {
            const Dot& dot = edit_view_.dots()[d];
            if (dot.visible) layout_.place("handle/" + actions_.handle_word(shown, handles[d]), dot.x, dot.y, 0, 0);
          }
        }
        draw_readouts(edit_view_, window_.last_frame_ms(), layout_);
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(kWindowWidth - 400), 0));
        ImGui::SetNextWindowSize(ImVec2(400, static_cast<float>(kWindowHeight)));
        ImGui::Begin("Tamrel", nullptr,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBringToFrontOnFocus);
        draw_control_panel(host_, actions_, defer, layout_);
        ImGui::Spacing();
        ImGui::Separator();
        scene_panel_.draw(host_, actions_, defer, layout_);
        // The button is tested first, so it is still drawn while the dialog is up; only its click
        // is ignored then.
        if (ImGui::Button("Export weights...") && !modal) deferred_.push_back([this] { export_weights(); });
        layout_.item("Export_weights");
        ImGui::Text("Undo: %zu, redo: %zu (Ctrl+Z, Ctrl+Shift+Z)", history_.undo_levels(), history_.redo_levels());
        // An entry without size carries state as text for scripts: two undo levels and one redo
        // level give "undo=2/1".
        layout_.place("undo=" + std::to_string(history_.undo_levels()) + "/" + std::to_string(history_.redo_levels()),
                      0, 0, 0, 0);
        // The text goes through "%s" because a percent sign in an error would otherwise be read as
        // a format.
        if (!undo_status_.empty()) ImGui::TextWrapped("%s", undo_status_.c_str());
        if (!export_status_.empty()) {
          ImGui::TextWrapped("%s", export_status_.c_str());
          layout_.place("export=" + export_status_, 0, 0, 0, 0);
        }
        notices_.draw(host_, layout_);
        ImGui::End();
        if (modal) dialog_.draw(layout_);
        if (recording_failed()) draw_recording_failure();
        layout_.end_frame();
      });
  return open && !closing_;
}

bool ViewApp::quits(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_q || (event.key.keysym.mod & KMOD_CTRL) == 0)
    return false;
  closing_ = true;
  return true;
}

// Key repeats are ignored, so holding the keys down takes back one step, not a run of them.
bool ViewApp::undoes(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_z || (event.key.keysym.mod & KMOD_CTRL) == 0 ||
      event.key.repeat != 0)
    return false;
  const bool redo = (event.key.keysym.mod & KMOD_SHIFT) != 0;
  // The weights are fetched when the closure runs, after the frame, not when the key is pressed. A
  // step that fails leaves its reason as the status and the pick as it was.
  deferred_.push_back([this, redo] {
    std::string error;
    const bool done = redo ? history_.redo(edit_view_.weights(), &error) : history_.undo(edit_view_.weights(), &error);
    undo_status_ = done ? std::string(redo ? "redone" : "undone") : error;
    if (done) edit_view_.forget_pick();
  });
  return true;
}

void ViewApp::draw_recording_failure() {
  ImGui::SetNextWindowPos(ImVec2(250, 220));
  ImGui::SetNextWindowSize(ImVec2(500, 130));
  ImGui::Begin("The recording stopped", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
  ImGui::TextWrapped(
      "The recording cannot be written on: %s. It ends with the last action written whole; "
      "the view ends now.",
      recorder_.failure().c_str());
  // ImGui shows only "Quit"; what follows ## just sets the button's ID apart.
  if (ImGui::Button("Quit##recording")) closing_ = true;
  layout_.item("recording-failed");
  layout_.place("recording-failed=" + recorder_.failure(), 0, 0, 0, 0);
  ImGui::TextDisabled("Any key quits.");
  ImGui::End();
}

bool ViewApp::frame() {
  const bool open = draw_frame(false);
  std::vector<std::function<void()>> actions;
  // The list is emptied before anything runs: an action can draw whole frames through the dialog,
  // and the loop must walk a list those frames do not touch.
  actions.swap(deferred_);
  for (const std::function<void()>& action : actions) action();
  if (!actions.empty()) window_.forget_mouse_button();
  // This value was taken before the actions ran, so a close during an action's dialog ends the
  // view at the next call.
  return open;
}

std::optional<std::string> ViewApp::run_dialog(const tamrel_host::DialogRecord& request, const std::string& title) {
  dialog_.start(request, title);
  while (!dialog_.done()) {
    if (!draw_frame(true)) {
      // The window itself may have ended the loop without setting closing_; setting it here makes
      // the outer frames end too.
      closing_ = true;
      return std::nullopt;
    }
  }
  return dialog_.answer();
}

// Unlike the export's dialog, this one answers an action under way, so its answer, also a cancel,
// is handed to actions_ to be recorded with it.
std::optional<std::string> ViewApp::ask_file(const tamrel_host::DialogRecord& request) {
  std::optional<std::string> answer = run_dialog(request, "Open");
  // A window closing cancels the dialog (and is so recorded); the view ends after the action.
  actions_.dialog_answered(answer);
  return answer;
}

void ViewApp::export_weights() {
  tamrel_host::DialogRecord request;
  request.filter = {"Weight tables (*.wt)", "*.wt", "All files (*.*)", "*.*"};
  request.filter_index = 1;
  request.file_initial = "weights.wt";
  const std::optional<std::string> path = run_dialog(request, "Export weights");
  // A cancel leaves the status of the last export standing.
  if (!path) return;
  // Only while the weight tool is asked: otherwise the plug-in would warn of the counts.
  if (!edit_view_.weights().known()) {
    export_status_ = "no weights to write: " + edit_view_.weights().why_not();
    return;
  }
  std::string error;
  export_status_ = actions_.export_weights(edit_view_.object(), *path, &error) ? "weights written to " + *path : error;
}

}  // namespace tamrel_view
