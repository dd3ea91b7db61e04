// The floor of tamrel-view's latency: the host calls the plug-in makes for a drag of the view's
// latency rows (tamrel_view_latency), answered by the null host, with no host model and no
// drawing. The same grid as the view's (POINTS points, 1 / width apart), a new map, edit mode
// on, the middle point picked and the brush widened by 2000 pixels; then SAMPLES radius drags of
// 10 pixels back and forth, each with the display update that colours and places every handle,
// and SAMPLES paint drags of 1 pixel on the middle point, each with its display update and the
// weight tool's value for every point (what the shading of the changed weights needs). Prints
// "radius_median_ms", "radius_p95_ms", "paint_median_ms" and "paint_p95_ms".
//
//   tamrel_view_floor PLUGIN POINTS [SAMPLES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "null_host.h"
#include "plugin_file.h"
#include "weights/weight_state.h"

namespace {

using Clock = std::chrono::steady_clock;

int fail(const char* what) {
  std::fprintf(stderr, "tamrel_view_floor: %s\n", what);
  return 1;
}

struct Figures {
  double median = 0, p95 = 0;
};

// The median and 95th percentile of `samples` runs of `step`, in milliseconds.
template <class Step>
Figures time_samples(int samples, Step step) {
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) {
    const Clock::time_point start = Clock::now();
    step(i);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double share) {
    return times[std::min(times.size() - 1, static_cast<size_t>(share * static_cast<double>(times.size())))];
  };
  return Figures{at(0.5), at(0.95)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: tamrel_view_floor PLUGIN POINTS [SAMPLES]");
  const long points = std::atol(argv[2]);
  const int samples = argc > 3 ? std::atoi(argv[3]) : 60;
  if (points < 4 || samples < 1) return fail("POINTS at least 4, SAMPLES at least 1");
  tamrel_bench::PluginEntries plugin{};
  if (!tamrel_bench::load_plugin_file(argv[1], &plugin)) return fail("cannot load the plug-in");
  // The view's grid: rows of width points, 1 / width apart.
  uint32_t width = 1;
  while (static_cast<long>(width) * width < points) ++width;
  const auto height = static_cast<uint32_t>((points + width - 1) / width);

  tamrel_bench::NullHost n(width, height, plugin, 1.0 / width);
  n.add_effect();
  n.choose_object();
  n.press("Create weightmap");
  n.set_toggle("Edit weightmap", true);
  const auto* s = static_cast<const WeightState*>(n.type_data());
  if (s == nullptr || s->e_handle == nullptr) return fail("edit mode did not start");
  H middle = s->e_handle[points / 2];
  n.pick(middle);
  n.drag(s->radius_handle, 2000, 0);

  // Back and forth, as the view's rows drag: each drag changes what is shown.
  const Figures radius = time_samples(samples, [&](int i) { n.drag(s->radius_handle, i % 2 == 0 ? 10 : -10, 0); });
  n.pick(middle);
  const Figures paint = time_samples(samples, [&](int i) {
    n.drag(middle, i % 2 == 0 ? 1 : -1, 0);
    n.weight_tool();
  });
  std::printf("radius_median_ms %.3f\nradius_p95_ms %.3f\npaint_median_ms %.3f\npaint_p95_ms %.3f\n", radius.median,
              radius.p95, paint.median, paint.p95);
  return 0;
}
