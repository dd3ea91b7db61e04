// The pixels of the edit view, drawn in layers that are kept: the mesh's faces with their depth
// and, for each pixel, the points whose weights shade it; the edges over them; the handles'
// dots; the marks of the handles placed in the interface. A change of a weight or of a dot's
// colour redraws only the pixels that show it; a change of the camera, the mesh or a handle's
// place draws everything anew.
#ifndef TAMREL_VIEW_VIEW_CANVAS_H
#define TAMREL_VIEW_VIEW_CANVAS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "camera.h"
#include "tamrel_host/host.h"

namespace tamrel_view {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// What a dot is drawn for: a point handle (or a point outside edit mode), or the mark of a handle
// placed in the interface, in pixels.
struct Dot {
  double x = 0, y = 0, depth = 0;
  Rgb colour;
  bool control = false;
  bool visible = true;  // not behind the mesh's near surface: set by draw_all
  int32_t point = -1;   // the mesh point it stands for, whose weight shades its ring; -1 for none
};

// A rectangle of pixels, [x0, x1) by [y0, y1); empty when x0 >= x1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

class ViewCanvas {
 public:
  ViewCanvas(int width, int height);

  // Everything anew: the mesh's points seen by `camera`, shaded by `weights` (one a point; NaN
  // for a point without one) when `shading`, with the dots over it (their `visible` set here),
  // each in its colour inside a ring (shaded by its point's weight where the dots are small).
  void draw_all(const tamrel_host::Mesh& mesh, const Camera& camera, const std::vector<float>& weights, bool shading,
                std::vector<Dot>& dots, double dot_radius);
  // The pixels that show these points' weights, after `weights` changed there.
  void reshade(const std::vector<int32_t>& points, const std::vector<float>& weights);
  // The pixels of these dots in their new colours.
  void recolour(const std::vector<std::pair<int32_t, Rgb>>& changed);
  // Whether a dot of the last drawing shows on any pixel.
  bool dot_shows(size_t dot) const { return dot + 1 < dot_start_.size() && dot_start_[dot + 1] > dot_start_[dot]; }
  // The colour a dot is drawn in now.
  Rgb dot_colour(size_t dot) const { return dot < dot_colour_.size() ? dot_colour_[dot] : Rgb{}; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& rgb() const { return rgb_; }
  // The pixels changed since the last call, then none.
  PixelRect take_changed();
  // The depth of the mesh's nearest face at a pixel; infinity where no face is drawn.
  float depth_at(int x, int y) const;
  // How much farther than the surface a dot can lie and still be seen on it.
  double depth_slack() const { return slack_; }

 private:
  // What a pixel shows, from the top: a dot's ring or fill, an edge, a face, the background.
  enum : uint8_t { kBackground, kFace, kEdge, kDotFill, kDotRing, kMark };

  void shade(size_t pixel);
  void mark_changed(size_t pixel) {
    changed_low_ = std::min(changed_low_, pixel);
    changed_high_ = std::max(changed_high_, pixel);
  }
  void index_pixels(size_t points, size_t dots);

  int width_, height_;
  bool shading_ = true, weighed_rings_ = false;
  double slack_ = 0;
  std::vector<float> weights_;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> layer_;
  std::vector<float> depth_;
  std::vector<std::array<int32_t, 3>> corners_;  // the face's three points at a face pixel
  std::vector<std::array<float, 3>> blend_;      // their shares there
  std::vector<float> light_;                     // how much the face turns to the viewer
  std::vector<int32_t> owner_;                   // the dot at a dot pixel
  std::vector<Rgb> dot_colour_;
  std::vector<int32_t> dot_point_, point_dot_;  // each dot's point, each point's dot (-1: none)
  // Pixels by the point that shades them and by the dot they show, each as offsets into a list.
  std::vector<uint32_t> point_start_, point_pixels_, dot_start_, dot_pixels_;
  std::vector<uint8_t> point_shows_;  // whether a point's weight shows on any pixel
  // The pixels changed since the last take, as the first and the last by index: the rows between
  // them are taken whole.
  size_t changed_low_ = SIZE_MAX, changed_high_ = 0;
};

}  // namespace tamrel_view

#endif
