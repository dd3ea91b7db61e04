// A picture of the edit view: the mesh seen from the front, each point handle in its colour.
#ifndef TAMREL_HOST_PICTURE_H
#define TAMREL_HOST_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tamrel_host/host.h"

namespace tamrel_host {

// Where a handle of the edit armature is drawn in the picture, in pixels from the top left.
struct PictureMark {
  Handle handle = nullptr;
  double x = 0, y = 0;
  bool control = false;  // a radius or falloff handle, placed in the interface
};

// The picture itself, for a program that shows it rather than writing it: 800 by 600 pixels,
// three bytes (red, green, blue) a pixel, row by row from the top; the handles where drawn.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::vector<PictureMark> marks;
};

// The background with the mesh's edges drawn on it: where every picture of the object starts
// while its mesh stays as it was. A program that draws the same mesh again and again (each frame
// of a drag) keeps one and hands it to draw_picture.
struct MeshLayer {
  Handle object = nullptr;
  uint64_t mesh_revision = 0;  // of the mesh it was drawn from (Host::mesh_revision)
  std::vector<uint8_t> rgb;
  // Whether it was drawn from the mesh of `shown` as the host has it now.
  bool fits(const Host& host, Handle shown) const;
};
MeshLayer draw_mesh_layer(const Host& host, Handle object);

// Draws what write_picture writes. An object that is not there gives the background alone.
// `layer`, when it fits the object's mesh, saves drawing the edges again: the picture is the same.
Picture draw_picture(const Host& host, Handle object, const MeshLayer* layer = nullptr);
// The same drawn into `picture`, in the memory it holds: for a program that draws again and again.
void redraw_picture(const Host& host, Handle object, const MeshLayer* layer, Picture& picture);

// Writes a PNG of `object`'s mesh (x to the right, y up) with the handles of its edit armature
// drawn in their colours (components above 1 shown as full), and the radius and falloff handles
// marked at their interface positions. False with a reason on failure.
bool write_picture(const Host& host, Handle object, const std::string& png_path, std::string* error);

}  // namespace tamrel_host

#endif
