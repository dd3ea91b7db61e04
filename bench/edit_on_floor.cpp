/*
 * Times the least work that switching edit mode on can cost. A plug-in that does nothing keeps the
 * lookup function passed to its entry point, and run_edit_on_floor resolves the host functions
 * through it before starting the clock. The NullHost has to be built before the first
 * host_function call, because its constructor is what runs floor_entry and sets host_lookup.
 */
#include "edit_on_floor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_inputs.h"
#include "null_host.h"
#include "tamrel/host_api.h"

namespace tamrel_bench {

namespace {

host_lookup_fn host_lookup = nullptr;

int32_t TAMREL_CDECL floor_api() { return HOST_API_VERSION; }
int32_t TAMREL_CDECL floor_entry(char* name, host_lookup_fn lookup, uint32_t, uint32_t) {
  name[0] = '\0';
  host_lookup = lookup;
  return 0;
}
void TAMREL_CDECL floor_exit() {}

template <class F>
F host_function(const char* name) {
  // The null host answers an unknown name with a stub, not null, so a misspelt name does not show
  // up as a null pointer.
  return reinterpret_cast<F>(host_lookup(name, 0));
}

}  // namespace

int run_edit_on_floor(long points) {
  uint32_t width = 0, height = 0;
  grid_of(points, &width, &height);
  NullHost n(width, height, PluginEntries{&floor_api, &floor_entry, &floor_exit});
  const auto handle_create = host_function<fxHandleCreate_fn>("fxHandleCreate");
  const auto icon_set = host_function<fxHandleIconSet_fn>("fxHandleIconSet");
  const auto icon_active_set = host_function<fxHandleIconActiveSet_fn>("fxHandleIconActiveSet");
  const auto options_set = host_function<fxHandleOptionsSet_fn>("fxHandleOptionsSet");
  const auto action_create = host_function<fxActionCreate_fn>("fxActionCreate");
  const auto num_points = host_function<fxMeshNumPoints_fn>("fxMeshNumPoints");
  const auto color_set = host_function<fxHandleColorSet_fn>("fxHandleColorSet");
  const auto mesh_point = host_function<fxMeshPoint_fn>("fxMeshPoint");
  const auto pos_set = host_function<fxHandlePosSet_fn>("fxHandlePosSet");
  const H object = n.object();
  std::vector<float> weights(static_cast<size_t>(points));
  for (size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<float>(i % 1000) / 1000.0f;

  // Lookups, host set-up and the weight fill stay outside the timing; the two callocs below are
  // inside it.
  const auto start = std::chrono::steady_clock::now();
  auto* influences = static_cast<double*>(std::calloc(weights.size(), sizeof(double)));
  auto* handles = static_cast<H*>(std::calloc(weights.size(), sizeof(H)));
  if (influences == nullptr || handles == nullptr) return 1;
  const uint32_t count = static_cast<uint32_t>(points);
  for (uint32_t i = 0; i < count; ++i) {
    const H handle = handle_create("MT_edit_handle_0", object, object, 0);
    handles[i] = handle;
    icon_set(handle, 0, "", 0);
    icon_active_set(handle, 0, "", 0);
    options_set(handle, POINT_HANDLE_OPTIONS, 0);
  }
  for (uint32_t i = 0; i < count; ++i) action_create(handles[i], DRAG_ACTION_A, DRAG_ACTION_B, "tamreldrag", 0);
  // The display update: before any brush every point shows its weight.
  uint32_t shown = 0;
  num_points(object, &shown, 0);
  // The host's count can be below points: 100001 points make a 400 x 250 grid, so shown is 100000.
  // The second bound keeps the index inside handles.
  for (uint32_t i = 0; i < shown && i < count; ++i) {
    const float w = weights[i];
    const float col[3] = {w, w, w};
    color_set(handles[i], col, 0);
    double pos[3] = {0.0, 0.0, 0.0};
    mesh_point(object, static_cast<int32_t>(i), pos, MESH_POINT_WORD);
    pos_set(handles[i], pos, 0);
  }
  // The clock is read before the arrays are freed, so freeing them is not part of the figure.
  std::printf("edit_on_floor %.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::free(handles);
  std::free(influences);
  return 0;
}

}  // namespace tamrel_bench
