// A picture of the edit view: the mesh seen from the front, each point handle in its colour.
#ifndef TAMREL_HOST_PICTURE_H
#define TAMREL_HOST_PICTURE_H

#include <string>

#include "tamrel_host/host.h"

namespace tamrel_host {

// Writes a PNG of `object`'s mesh (x to the right, y up) with the handles of its edit armature
// drawn in their colours (components above 1 shown as full), and the radius and falloff handles
// marked at their interface positions. False with a reason on failure.
bool write_picture(const Host& host, Handle object, const std::string& png_path, std::string* error);

}  // namespace tamrel_host

#endif
