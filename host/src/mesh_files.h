// Meshes made by the host: grids, and Wavefront OBJ files.
#ifndef TAMREL_HOST_MESH_FILES_H
#define TAMREL_HOST_MESH_FILES_H

#include <string>

#include "tamrel_host/records.h"

namespace tamrel_host {

// width by height points, point row*width+col at (col*spacing, row*spacing, 0); one quad per
// cell, cell row*(width-1)+col, its points counter-clockwise from the cell's lowest index.
Mesh grid_mesh(int width, int height, double spacing);

// The file's vertices in file order and each face's points in the file's order; no
// triangulation. False with a reason on failure.
bool read_obj_mesh(const std::string& path, Mesh* mesh, std::string* error);

}  // namespace tamrel_host

#endif
