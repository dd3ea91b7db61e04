// The window of tamrel-view: SDL's window with its software renderer, and Dear ImGui on it. One
// frame: the events, the frame's drawing, the picture shown.
#ifndef TAMREL_VIEW_VIEW_WINDOW_H
#define TAMREL_VIEW_VIEW_WINDOW_H

#include <functional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace tamrel_view {

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 640;

class ViewWindow {
 public:
  ViewWindow() = default;
  ~ViewWindow();
  ViewWindow(const ViewWindow&) = delete;
  ViewWindow& operator=(const ViewWindow&) = delete;

  // Opens the window; false with SDL's reason.
  bool open(const std::string& title, std::string* error);

  // One frame. `event` sees every SDL event first and says whether it is consumed (ImGui does
  // not see it then); `draw` runs between the start and the end of ImGui's frame, after `under`
  // (which draws with the renderer, below ImGui's windows). False once the window is to close.
  bool frame(const std::function<bool(const SDL_Event&)>& event, const std::function<void()>& under,
             const std::function<void()>& draw);

  // Forgets that the left button is down: a system dialog that came up meanwhile took its release.
  void forget_mouse_button() { mouse_held_ = false; }

  SDL_Renderer* renderer() const { return renderer_; }
  // Seconds on a steady clock, for the latency of frames.
  static double now();
  // When the last frame was shown (its present returned), on now()'s clock.
  double last_shown() const { return last_shown_; }
  // How long the last frame took from its events taken to its picture shown, in milliseconds.
  double last_frame_ms() const { return last_frame_ms_; }

 private:
  void track_mouse(const SDL_Event& event);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool imgui_ = false;
  double last_shown_ = 0, last_frame_ms_ = 0;
  int mouse_x_ = 0, mouse_y_ = 0;
  bool mouse_inside_ = false, mouse_held_ = false, mouse_pressed_ = false;
};

}  // namespace tamrel_view

#endif
