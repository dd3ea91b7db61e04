// Scene files of the stand-in host: a text file, one line a record, written and read as a
// stream, so that a scene of ten million points needs no more memory than its model.
//
//   tamrel-host scene 2
//   object "Grid" effect          (or: object "Box", for an object without the effect)
//   points 3                      then one line a point: x y z
//   0 0 0
//   polygons 1                    then one line a polygon: its point indices in order
//   0 1 2
//   block "TamrelData" 4          then its values, in the order written:
//   string "weight_name" "Arm\n"  string KEY TEXT
//   int "pcount" 3                int KEY NUMBER
//   float "v1" 0.1 0              float KEY NUMBER FLAGS
//   floats "v" 2 2 268435456      or a run of floats under the keys v2, v3, ... with these flags,
//   0.5                           then one line a value: floats PREFIX FIRST COUNT FLAGS
//   1
//   end                           after the last object
//
// The writer puts two or more floats in a row whose keys go on counting (a prefix and the next
// whole number) and whose flags are the same in a run; the block's count is that of its values.
//
// Texts are quoted, with \n, \r, \t, \", \\ and \xHH for the other bytes outside printable
// ASCII; numbers are decimal in the shortest form that reads back as the same double (points)
// or the same float (values), nan and inf as such. The reader refuses anything else: a number
// out of its type's range or not wholly a number, a count the file does not hold, a polygon
// using a missing point, a file cut short.
#ifndef TAMREL_HOST_SCENE_FILE_H
#define TAMREL_HOST_SCENE_FILE_H

#include <string>
#include <vector>

#include "scene_store.h"
#include "tamrel_host/records.h"

namespace tamrel_host {

struct SceneObjectView {  // what is written for one object
  const std::string* name = nullptr;
  const Mesh* mesh = nullptr;
  bool effect = false;
  std::vector<const StoredBlock*> blocks;
};

struct SceneObjectData {  // what is read for one object
  std::string name;
  Mesh mesh;
  bool effect = false;
  std::vector<StoredBlock> blocks;
};

bool write_scene_file(const std::string& path, const std::vector<SceneObjectView>& objects, std::string* error);
bool read_scene_file(const std::string& path, std::vector<SceneObjectData>* objects, std::string* error);

}  // namespace tamrel_host

#endif
