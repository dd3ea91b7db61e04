// The responsiveness of tamrel-view: the time from a drag's mouse event to the frame that shows
// its result, on a grid of POINTS points in edit mode, with the brush over a good share of them.
// Each sample queues one mouse move of a point handle held down, then runs the view's frame: the
// drag goes to the plug-in, the edit view is drawn anew, the frame is shown. Prints
// "median_ms X" and "p95_ms Y"; scripts/bench.sh runs it on a virtual display.
//
//   tamrel_view_bench PLUGIN POINTS [SAMPLES]
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "session_recorder.h"
#include "tamrel_host/host.h"
#include "view_app.h"

namespace {

int fail(const std::string& what) {
  std::fprintf(stderr, "tamrel_view_bench: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: tamrel_view_bench PLUGIN POINTS [SAMPLES]");
  const long points = std::atol(argv[2]);
  const int samples = argc > 3 ? std::atoi(argv[3]) : 60;
  if (points < 4 || samples < 1) return fail("POINTS at least 4, SAMPLES at least 1");
  // Without a display, SDL's offscreen driver: the same drawing, nothing on a screen.
  if (std::getenv("DISPLAY") == nullptr) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);

  tamrel_host::Host host;
  std::string error;
  if (!host.load(argv[1], &error)) return fail("cannot load " + std::string(argv[1]) + ": " + error);
  if (host.initialise() != 0) return fail("the plug-in did not start");
  int width = 1;
  while (static_cast<long>(width) * width < points) ++width;
  const int height = static_cast<int>((points + width - 1) / width);
  const tamrel_host::Handle grid = host.add_grid_object("Grid", width, height, 1.0 / width);
  host.add_effect(grid);
  host.choose_object("Obj", grid);
  host.press("Create weightmap");
  host.set_toggle("Edit weightmap", true);
  if (host.edit_armature_of(grid) == nullptr) return fail("edit mode did not start");

  tamrel_view::SessionRecorder recorder;  // records nothing
  tamrel_view::ViewApp app(host, recorder, tamrel_view::ViewOptions{});
  if (!app.open(&error)) return fail("cannot open the window: " + error);
  app.frame();

  // A wide brush around the middle point, so that each paint drag changes many weights.
  const tamrel_view::EditView& view = app.edit_view();
  const tamrel_host::Handle middle =
      host.handle_named(host.edit_armature_of(grid), "MT_edit_handle_" + std::to_string(points / 2));
  const tamrel_host::Handle radius = host.handle_named(host.edit_armature_of(grid), "TM_edit_radius");
  host.pick(middle);
  host.drag(radius, 2000, 0);
  app.frame();
  const std::optional<tamrel_view::Dot> mark = view.place_of(middle);
  if (!mark) return fail("the middle point is not drawn");

  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = static_cast<int>(mark->x);
  press.button.y = static_cast<int>(mark->y);
  SDL_PushEvent(&press);
  app.frame();

  std::vector<double> latencies;
  for (int i = 0; i < samples; ++i) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.state = SDL_BUTTON_LMASK;
    move.motion.xrel = i % 2 == 0 ? 1 : -1;  // back and forth: the weights stay inside 0 to 1
    const double sent = tamrel_view::ViewWindow::now();
    SDL_PushEvent(&move);
    app.frame();
    latencies.push_back(app.window().last_shown() - sent);
  }
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double share) {
    return latencies[std::min(latencies.size() - 1,
                              static_cast<size_t>(share * static_cast<double>(latencies.size())))];
  };
  std::printf("median_ms %.3f\np95_ms %.3f\n", at(0.5) * 1000, at(0.95) * 1000);
  return host.failures().empty() ? 0 : fail("the host recorded a failure: " + host.failures().front());
}
