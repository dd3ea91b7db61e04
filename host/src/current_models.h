// The models of the current Host, which the host functions act on: the Host made last that
// still lives sets them, and a Host that ends hands them back to the one before it. All null
// while no Host lives.
#ifndef TAMREL_HOST_CURRENT_MODELS_H
#define TAMREL_HOST_CURRENT_MODELS_H

namespace tamrel_host {

class CallLog;
class SceneModel;
class PanelModel;
class PluginLink;
class DialogModel;

struct HostModels {
  CallLog* log = nullptr;
  SceneModel* scene = nullptr;
  PanelModel* panel = nullptr;
  PluginLink* link = nullptr;
  DialogModel* dialog = nullptr;
};

// Read by every host call: in line.
extern HostModels current_models;

}  // namespace tamrel_host

#endif
