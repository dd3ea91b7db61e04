// Fitting a drawing's extent into a window: the scale at which all of it shows inside a margin.
#ifndef TAMREL_HOST_EXTENT_FIT_H
#define TAMREL_HOST_EXTENT_FIT_H

#include <algorithm>

namespace tamrel_host {

// The smallest box around the positions added so far, in the drawing's own units.
struct Extent {
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  bool empty = true;

  void add(double x, double y) {
    if (empty) {
      min_x = max_x = x;
      min_y = max_y = y;
      empty = false;
      return;
    }
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  double middle_x() const { return (min_x + max_x) / 2.0; }
  double middle_y() const { return (min_y + max_y) / 2.0; }
};

// The scale that fits the extent into width by height pixels less a margin on every side; an
// extent flat in one direction is fitted by the other, and a single position keeps `otherwise`.
inline double fit_scale(const Extent& extent, double width, double height, double margin, double otherwise) {
  const double span_x = extent.max_x - extent.min_x, span_y = extent.max_y - extent.min_y;
  const double room_x = width - 2.0 * margin, room_y = height - 2.0 * margin;
  if (span_x > 0 && span_y > 0) return std::min(room_x / span_x, room_y / span_y);
  if (span_x > 0) return room_x / span_x;
  if (span_y > 0) return room_y / span_y;
  return otherwise;
}

}  // namespace tamrel_host

#endif
