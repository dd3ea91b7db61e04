// Scene files of the stand-in host: JSON with every object's mesh and the blocks its effect
// saved.
#ifndef TAMREL_HOST_SCENE_FILE_H
#define TAMREL_HOST_SCENE_FILE_H

#include <string>
#include <vector>

#include "tamrel_host/host.h"

namespace tamrel_host {

struct SceneObjectView {  // what is written for one object
  const std::string* name = nullptr;
  const Mesh* mesh = nullptr;
  bool effect = false;
  std::vector<const SceneBlock*> blocks;
};

struct SceneObjectData {  // what is read for one object
  std::string name;
  Mesh mesh;
  bool effect = false;
  std::vector<SceneBlock> blocks;
};

bool write_scene_file(const std::string& path, const std::vector<SceneObjectView>& objects, std::string* error);
bool read_scene_file(const std::string& path, std::vector<SceneObjectData>* objects, std::string* error);

}  // namespace tamrel_host

#endif
