// A host that only answers: every host function the plug-in calls gives a fitting answer at the
// least cost (handles are counters, the mesh is a grid worked out from the index, nothing is
// checked or logged). The baseline that the stand-in host's cost is measured against.
#ifndef TAMREL_BENCH_NULL_HOST_H
#define TAMREL_BENCH_NULL_HOST_H

#include <cstdint>
#include <vector>

#include "tamrel/host_api.h"

namespace tamrel_bench {

// The plug-in's three exports: linked in, or looked up in a loaded plug-in file.
struct PluginEntries {
  messiah_api_fn api;
  messiah_entry_fn entry;
  messiah_exit_fn exit;
};

// Drives the linked plug-in against the null host, as the stand-in host would for one object
// carrying the effect. One exists at a time.
class NullHost {
 public:
  // Initialises the plug-in; the grid, its points `spacing` apart, is the only mesh, and the
  // weight tool's target has as many points.
  NullHost(uint32_t width, uint32_t height, const PluginEntries& plugin, double spacing = 0.01);
  ~NullHost();
  NullHost(const NullHost&) = delete;
  NullHost& operator=(const NullHost&) = delete;

  H object() const;
  void* type_data() const;                      // what the plug-in keeps on the grid
  void add_effect();                            // STATE_CREATE and a panel built
  void choose_object();                         // the "Obj" popup set to the grid
  void press(const char* label);                // a button or on/off button of the panel
  void set_toggle(const char* label, bool on);  // an on/off button
  void pick(H handle);
  void drag(H handle, int32_t dx, int32_t dy);
  void update_display();
  void save();  // STATE_SAVE into the host's one scene block
  void load();  // STATE_LOAD from it
  // The scene block as a scene file would give it: name, count, path, kind, then the weights.
  void set_scene(const char* name, const char* path, int32_t kind, const std::vector<float>& weights);
  const std::vector<float>& scene_weights() const;       // the weights of the scene block
  void weight_tool();                                    // the weight tool asks the effect for its weights
  const std::vector<float>& weight_tool_values() const;  // what the weight tool was given, by index
  void remove_effect();
};

}  // namespace tamrel_bench

#endif
