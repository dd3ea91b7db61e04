// The edit view's camera: an orthographic view of an object that the user orbits, pans and zooms.
// A point goes to pixels from the view's top left (x to the right, y down) and to a depth (larger
// is farther from the viewer). The front view looks along -z with y up, as tamrel-host's picture
// does, and framing it gives the picture's places.
#ifndef TAMREL_VIEW_CAMERA_H
#define TAMREL_VIEW_CAMERA_H

#include <vector>

#include "tamrel_host/host.h"

namespace tamrel_view {

struct Projected {
  double x = 0, y = 0, depth = 0;
};

class Camera {
 public:
  enum class Side { Front, Right, Top };

  Camera(int width, int height) : width_(width), height_(height) {}

  Projected project(const tamrel_host::Point& p) const;
  // The world length of one pixel.
  double pixel() const { return 1.0 / scale_; }

  // Looks from that side (keys 1, 3, 7), the framing kept.
  void look_from(Side side);
  // Fits the points into the view inside `margin` pixels, seen as now.
  void frame(const std::vector<tamrel_host::Point>& points, double margin);
  // Turns the view by a mouse move of (dx, dy) pixels.
  void orbit(double dx, double dy);
  // Moves the view with a mouse move of (dx, dy) pixels.
  void pan(double dx, double dy);
  // Zooms by `factor` (above 1 nearer), keeping the place under the pixel (x, y) where it is.
  void zoom(double factor, double x, double y);

  bool operator==(const Camera& other) const;
  bool operator!=(const Camera& other) const { return !(*this == other); }

 private:
  // The rotation from the world to the view, and back.
  void rotate(double v[3]) const;
  void unrotate(double v[3]) const;
  void turned();  // the sines and cosines after the yaw or the pitch changed

  int width_, height_;
  double yaw_ = 0, pitch_ = 0;  // radians: about y, then about the view's x
  double cy_ = 1, sy_ = 0, cp_ = 1, sp_ = 0;
  double scale_ = 1;           // pixels per world unit
  tamrel_host::Point target_;  // the world point at the view's centre
};

}  // namespace tamrel_view

#endif
