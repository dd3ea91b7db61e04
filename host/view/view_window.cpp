// The window and its frame: see view_window.h.
#include "view_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <chrono>

namespace tamrel_view {

ViewWindow::~ViewWindow() {
  if (imgui_) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool ViewWindow::open(const std::string& title, std::string* error) {
  // The software renderer draws the same pixels everywhere: natively, under Wine, under Xvfb.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // ... into the window's own frame buffer, not through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A drag in relative mode keeps the pointer inside the window rather than warping it to the
  // window's centre: under Wine that warp comes back as a motion. (Wine makes its raw motion from
  // the pointer, so that there a drag stops at the screen's edge.)
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_CENTER, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = SDL_GetError();
    return false;
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                             SDL_WINDOW_SHOWN);
  if (window_ == nullptr) {
    *error = SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    *error = SDL_GetError();
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the same layout at every start
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  imgui_ = true;
  return true;
}

void ViewWindow::track_mouse(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      mouse_x_ = e.motion.x;
      mouse_y_ = e.motion.y;
      mouse_inside_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse_x_ = e.button.x;
      mouse_y_ = e.button.y;
      mouse_inside_ = true;
      if (e.button.button == SDL_BUTTON_LEFT) {
        mouse_held_ = e.type == SDL_MOUSEBUTTONDOWN;
        // A click shorter than a frame still counts as held during that frame.
        if (mouse_held_) mouse_pressed_ = true;
      }
      break;
    default:
      break;
  }
}

double ViewWindow::now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

bool ViewWindow::frame(const std::function<bool(const SDL_Event&)>& event, const std::function<void()>& under,
                       const std::function<void()>& draw) {
  bool open = true;
  SDL_Event e;
  // Waits a little for the first event, so that an idle window costs little. Not with
  // SDL_WaitEventTimeout: on X11 it wakes itself through a second connection, whose message to
  // the window can reach the server after the window is gone at the end, which Xlib answers by
  // ending the process.
  bool any = SDL_PollEvent(&e) != 0;
  for (int waited = 0; !any && waited < 15; ++waited) {
    SDL_Delay(1);
    any = SDL_PollEvent(&e) != 0;
  }
  if (any) {
    do {
      track_mouse(e);
      if (e.type == SDL_QUIT) open = false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      if (!event(e)) ImGui_ImplSDL2_ProcessEvent(&e);
    } while (SDL_PollEvent(&e) != 0);
  }
  const double start = now();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The mouse as the window's own events tell it: the backend's reading of the global mouse
  // state goes astray under Wine once the system's dialog has been up.
  ImGuiIO& io = ImGui::GetIO();
  if (mouse_inside_) io.MousePos = ImVec2(static_cast<float>(mouse_x_), static_cast<float>(mouse_y_));
  io.MouseDown[0] = mouse_pressed_ || mouse_held_;
  mouse_pressed_ = false;
  ImGui::NewFrame();
  draw();
  ImGui::Render();
  SDL_SetRenderDrawColor(renderer_, 34, 36, 42, 255);
  SDL_RenderClear(renderer_);
  under();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_);
  last_shown_ = now();
  last_frame_ms_ = (last_shown_ - start) * 1000;
  return open;
}

}  // namespace tamrel_view
