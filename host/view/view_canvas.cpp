// The edit view's pixels in kept layers: see view_canvas.h.
#include "view_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tamrel_view {

using tamrel_host::Mesh;

namespace {

// Turns the mesh and the handles' dots into an RGB buffer in two stages. draw_all decides what
// each pixel shows and keeps the facts behind it: its layer, the triangle's corners with their
// shares and light, or the dot that owns it; shade then makes the colour from those facts alone.
// index_pixels lists the pixels by point and by dot, so that reshade and recolour can repaint a
// few of them without projecting the mesh again. Those lists describe the last draw_all, so a
// moved camera, mesh or dot needs a new one first. Every repainted pixel widens the range that
// take_changed hands out.
constexpr Rgb kBackgroundColour{34, 36, 42};
constexpr Rgb kEdgeColour{88, 90, 98};
constexpr Rgb kRingColour{150, 152, 160};  // around each dot, so that black weights still show
constexpr Rgb kPlainFace{70, 72, 80};      // a face where no weight is shown
// The depth where no face is drawn: any finite depth is nearer, so faces, edges and dots all pass
// their depth test over the background.
constexpr float kFar = std::numeric_limits<float>::infinity();
// Dots up to this radius leave the faces between them too small to see: they show the weights
// themselves, beside their colours.
constexpr double kWeighedRingRadius = 3;

uint8_t level(double v) {
  // Written as a negation so that NaN gives 0 too and never reaches lround. A value of 0.5 gives
  // 127.5, which rounds to 128.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0));
}

}  // namespace

// Each buffer has one entry a pixel, row by row. Shading them all here fills in the background and
// marks the whole picture changed, so the first take_changed returns all of it.
ViewCanvas::ViewCanvas(int width, int height) : width_(width), height_(height) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  rgb_.resize(n * 3);
  layer_.assign(n, kBackground);
  depth_.assign(n, kFar);
  corners_.resize(n);
  blend_.resize(n);
  light_.resize(n);
  owner_.assign(n, -1);
  for (size_t i = 0; i < n; ++i) shade(i);
}

// Outside the picture the answer is infinity, as over the background, so a dot centred off the
// edge is not taken for hidden.
float ViewCanvas::depth_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kFar;
  return depth_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

PixelRect ViewCanvas::take_changed() {
  // Low above high is the state of nothing changed, set at the start and again after each take.
  if (changed_low_ > changed_high_) return PixelRect{};
  const size_t w = static_cast<size_t>(width_);
  // Indexes become rows by dividing by the width. At width 100, changes from pixel 250 to 420 lie
  // in rows 2 to 4, which gives y0 = 2 and y1 = 5, the end being exclusive.
  const PixelRect out{0, static_cast<int>(changed_low_ / w), width_, static_cast<int>(changed_high_ / w) + 1};
  changed_low_ = SIZE_MAX;
  changed_high_ = 0;
  return out;
}

void ViewCanvas::shade(size_t pixel) {
  const size_t i = pixel;
  Rgb c = kBackgroundColour;
  switch (layer_[i]) {
    case kBackground:
      break;
    case kFace: {
      const float light = light_[i];
      const std::array<int32_t, 3>& at = corners_[i];
      const std::array<float, 3>& share = blend_[i];
      double w = 0;
      bool known = shading_;
      // The weight is blended from the three corners. One corner without a weight, by NaN or by
      // lying past the end of the list, ends the loop and the pixel gets the plain face colour.
      // With shares 0.5, 0.25, 0.25, weights 1, 0, 0 and light 0.8, the grey is level(0.4) = 102.
      for (size_t k = 0; k < 3 && known; ++k) {
        const size_t point = static_cast<size_t>(at[k]);
        const float value = point < weights_.size() ? weights_[point] : std::nanf("");
        known = !std::isnan(value);
        w += static_cast<double>(share[k]) * static_cast<double>(value);
      }
      if (known) {
        const uint8_t grey = level(w * light);
        c = Rgb{grey, grey, grey};
      } else {
        c = Rgb{level(kPlainFace.r / 255.0 * light), level(kPlainFace.g / 255.0 * light),
                level(kPlainFace.b / 255.0 * light)};
      }
      break;
    }
    case kEdge:
      c = kEdgeColour;
      break;
    case kDotRing: {
      // Small dots cover the faces: they show the points' weights, so that a stroke shows.
      const int32_t point = dot_point_[static_cast<size_t>(owner_[i])];
      // NaN stands for every reason not to show a weight: shading off, large dots, a dot without a
      // point, or a point without a weight. All of them end in the plain ring colour.
      const float w = shading_ && weighed_rings_ && point >= 0 && static_cast<size_t>(point) < weights_.size()
                          ? weights_[static_cast<size_t>(point)]
                          : std::nanf("");
      if (std::isnan(w)) {
        c = kRingColour;
      } else {
        const uint8_t grey = level(w);
        c = Rgb{grey, grey, grey};
      }
      break;
    }
    case kDotFill:
    case kMark:
      c = dot_colour_[static_cast<size_t>(owner_[i])];
      break;
    default:
      break;
  }
  uint8_t* p = &rgb_[i * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  mark_changed(i);
}

// The layers go on from the bottom up: faces by depth, then edges, dots and marks, each
// overwriting layer_ where it shows. Colours come last, in one pass, since a pixel may change its
// layer several times before that.
void ViewCanvas::draw_all(const Mesh& mesh, const Camera& camera, const std::vector<float>& weights, bool shading,
                          std::vector<Dot>& dots, double dot_radius) {
  const size_t n = layer_.size();
  const int w = width_, h = height_;
  shading_ = shading;
  // A copy is kept because shade reads the weights again later, when reshade is given only the
  // points that changed.
  weights_ = weights;
  weighed_rings_ = dot_radius <= kWeighedRingRadius;
  std::fill(layer_.begin(), layer_.end(), kBackground);
  std::fill(depth_.begin(), depth_.end(), kFar);
  std::fill(owner_.begin(), owner_.end(), -1);

  std::vector<Projected> at(mesh.points().size());
  for (size_t i = 0; i < at.size(); ++i) at[i] = camera.project(mesh.point(i));
  const size_t count = at.size();
  const auto valid = [count](int32_t p) { return p >= 0 && static_cast<size_t>(p) < count; };

  // The faces, each a fan of triangles, nearest wins; each pixel keeps its triangle's corners.
  double covered = 0;
  for (size_t f = 0; f < mesh.polygon_count(); ++f) {
    const tamrel_host::IndexSpan polygon = mesh.polygon(f);
    if (polygon.size() < 3) continue;
    for (size_t k = 1; k + 1 < polygon.size(); ++k) {
      // A polygon of corners 0, 1, 2, 3 becomes the triangles 0-1-2 and 0-2-3. A triangle with an
      // index outside the mesh is left out by itself; the rest of its polygon is still drawn.
      const int32_t ia = polygon[0], ib = polygon[k], ic = polygon[k + 1];
      if (!valid(ia) || !valid(ib) || !valid(ic)) continue;
      const Projected& a = at[static_cast<size_t>(ia)];
      const Projected& b = at[static_cast<size_t>(ib)];
      const Projected& c = at[static_cast<size_t>(ic)];
      // Twice the signed area. The sign depends on the winding, and dividing by it below makes the
      // shares positive inside for either winding, so faces are drawn from both sides.
      const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      covered += std::fabs(area) / 2;
      if (area == 0 || !std::isfinite(area)) continue;
      // How much the face turns to the viewer, from its normal in view space.
      const double ux = b.x - a.x, uy = b.y - a.y, uz = (b.depth - a.depth) / camera.pixel();
      const double vx = c.x - a.x, vy = c.y - a.y, vz = (c.depth - a.depth) / camera.pixel();
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
      // Light runs from 0.6 for a face seen edge-on to 1.0 for one square to the viewer; half
      // turned, with a ratio of 0.5, it is 0.8. The absolute value lights both sides alike.
      const float light = static_cast<float>(0.6 + 0.4 * (length > 0 ? std::fabs(nz) / length : 1.0));
      // Pixels are sampled at whole coordinates, hence ceil for the low end and floor for the high
      // one. Clamping to the picture leaves an empty range for a triangle wholly outside it.
      const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({a.x, b.x, c.x}))));
      const int x1 = std::min(w - 1, static_cast<int>(std::floor(std::max({a.x, b.x, c.x}))));
      const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({a.y, b.y, c.y}))));
      const int y1 = std::min(h - 1, static_cast<int>(std::floor(std::max({a.y, b.y, c.y}))));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const double px = x, py = y;
          // Each share is the part of the area opposite its corner. For a = (0,0), b = (4,0), c =
          // (0,4) the area is 16, and pixel (1,1) gets sa = 8/16, sb = 4/16 and the remaining 0.25
          // for sc. A negative share means the pixel is outside.
          const double sa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
          const double sb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
          const double sc = 1 - sa - sb;
          if (sa < 0 || sb < 0 || sc < 0) continue;
          const float depth = static_cast<float>(sa * a.depth + sb * b.depth + sc * c.depth);
          const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
          // At equal depth the face drawn first stays, and a NaN depth is refused as well.
          if (!(depth < depth_[i])) continue;
          depth_[i] = depth;
          layer_[i] = kFace;
          corners_[i] = {ia, ib, ic};
          blend_[i] = {static_cast<float>(sa), static_cast<float>(sb), static_cast<float>(sc)};
          light_[i] = light;
        }
      }
    }
  }
  // A dot or an edge a few pixels behind the surface is on it.
  slack_ = 3 * camera.pixel();

  // The edges, where the faces are large enough to show them.
  if (mesh.polygon_count() != 0 && covered / static_cast<double>(mesh.polygon_count()) >= 12) {
    // Reached only when the polygons cover 12 square pixels or more on average. Hidden faces count
    // towards that too: 1000 polygons covering 9000 in all average 9 and get no edges.
    for (size_t f = 0; f < mesh.polygon_count(); ++f) {
      const tamrel_host::IndexSpan polygon = mesh.polygon(f);
      for (size_t k = 0; k < polygon.size(); ++k) {
        const int32_t ia = polygon[k], ib = polygon[(k + 1) % polygon.size()];
        if (!valid(ia) || !valid(ib)) continue;
        const Projected& a = at[static_cast<size_t>(ia)];
        const Projected& b = at[static_cast<size_t>(ib)];
        // One step a pixel along the longer axis leaves no gaps. The cap, 5600 steps for an 800 by
        // 600 picture, bounds the work for an edge that runs far outside.
        const double steps = std::min(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)), 4.0 * (w + h));
        if (!std::isfinite(steps)) continue;
        const int m = static_cast<int>(std::ceil(steps));
        for (int s = 0; s <= m; ++s) {
          const double t = m == 0 ? 0.0 : static_cast<double>(s) / m;
          const int x = static_cast<int>(std::lround(a.x + (b.x - a.x) * t));
          const int y = static_cast<int>(std::lround(a.y + (b.y - a.y) * t));
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
          const double depth = a.depth + (b.depth - a.depth) * t;
          // Only the layer changes. depth_ keeps the surface's depth, so later edges and the dots
          // are still tested against the faces.
          if (depth <= static_cast<double>(depth_[i]) + slack_) layer_[i] = kEdge;
        }
      }
    }
  }

  // The dots in order, later over earlier; a dot behind the surface is not drawn.
  dot_colour_.resize(dots.size());
  dot_point_.assign(dots.size(), -1);
  point_dot_.assign(count, -1);
  // Distances are compared squared, which saves a root for each pixel. A radius of 4 gives limits
  // of 16 for the fill and 25 for the ring, a ring one pixel wide.
  const double outer = dot_radius + 1, inner_reach = dot_radius * dot_radius, outer_reach = outer * outer;
  // Layer and owner are set together: shade and index_pixels look up owner_ for every pixel of a
  // dot layer, where -1 would be no valid index.
  const auto stamp = [&](size_t d, int x, int y, uint8_t layer) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    layer_[i] = layer;
    owner_[i] = static_cast<int32_t>(d);
  };
  for (size_t d = 0; d < dots.size(); ++d) {
    Dot& dot = dots[d];
    dot_colour_[d] = dot.colour;
    dot_point_[d] = dot.point;
    // When several dots stand for one point, the last one is kept as the point's dot.
    if (dot.point >= 0 && static_cast<size_t>(dot.point) < count)
      point_dot_[static_cast<size_t>(dot.point)] = static_cast<int32_t>(d);
    // Marks are drawn in a later pass, without a depth test, and their `visible` is left as the
    // caller set it.
    if (dot.control) continue;
    const int cx = static_cast<int>(std::lround(dot.x)), cy = static_cast<int>(std::lround(dot.y));
    // Visibility is judged at the dot's centre alone. A dot outside the picture can count as
    // visible and still paint no pixel, which dot_shows tells apart.
    dot.visible = std::isfinite(dot.x) && std::isfinite(dot.y) && dot.depth <= depth_at(cx, cy) + slack_;
    if (!dot.visible || dot.x < -outer || dot.y < -outer || dot.x > w + outer || dot.y > h + outer) continue;
    const int x0 = static_cast<int>(std::floor(dot.x - outer)), x1 = static_cast<int>(std::ceil(dot.x + outer));
    const int y0 = static_cast<int>(std::floor(dot.y - outer)), y1 = static_cast<int>(std::ceil(dot.y + outer));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double d2 = (x - dot.x) * (x - dot.x) + (y - dot.y) * (y - dot.y);
        if (d2 > outer_reach) continue;
        if (weighed_rings_) {
          // Small dots overlap: every pixel would be the ring of a later one. They are drawn as
          // a fine checkerboard instead, every other pixel the dot's colour, the others its
          // point's weight.
          stamp(d, x, y, ((x + y) & 1) == 0 ? kDotFill : kDotRing);
        } else {
          stamp(d, x, y, d2 <= inner_reach ? kDotFill : kDotRing);
        }
      }
    }
  }
  // The marks of the handles placed in the interface: a hollow square with a cross, over all.
  for (size_t d = 0; d < dots.size(); ++d) {
    const Dot& dot = dots[d];
    if (!dot.control) continue;
    const auto line = [&](double x0, double y0, double x1, double y1) {
      const int m = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
      for (int s = 0; s <= m; ++s) {
        const double t = m == 0 ? 0.0 : static_cast<double>(s) / m;
        stamp(d, static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)),
              kMark);
      }
    };
    // At a centre of 100 the square runs from 91 to 109 and the cross inside it from 94 to 106.
    // Places that are not finite or lie far off are passed over before any rounding to int.
    const double r = 9, cx = dot.x, cy = dot.y;
    if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > 1e6 || std::fabs(cy) > 1e6) continue;
    line(cx - r, cy - r, cx + r, cy - r);
    line(cx + r, cy - r, cx + r, cy + r);
    line(cx + r, cy + r, cx - r, cy + r);
    line(cx - r, cy + r, cx - r, cy - r);
    line(cx - r + 3, cy, cx + r - 3, cy);
    line(cx, cy - r + 3, cx, cy + r - 3);
  }

  // The layers must be final here: a pixel stamped afterwards would stay in the list of what it
  // showed before.
  index_pixels(count, dots.size());
  for (size_t i = 0; i < n; ++i) shade(i);
}

void ViewCanvas::index_pixels(size_t points, size_t dots) {
  // Counted, then placed: the pixels of each point's faces and of each dot side by side.
  point_start_.assign(points + 1, 0);
  dot_start_.assign(dots + 1, 0);
  const size_t n = layer_.size();
  for (size_t i = 0; i < n; ++i) {
    if (layer_[i] == kFace) {
      // Counting one place further on makes the running sum give the starts directly: counts 2, 0,
      // 3 become 0, 2, 2, 5, so point 0 has entries 0 and 1, point 1 none and point 2 entries 2 to
      // 4.
      for (const int32_t p : corners_[i]) ++point_start_[static_cast<size_t>(p) + 1];
    } else if (layer_[i] >= kDotFill) {
      ++dot_start_[static_cast<size_t>(owner_[i]) + 1];
    }
  }
  for (size_t p = 0; p < points; ++p) point_start_[p + 1] += point_start_[p];
  for (size_t d = 0; d < dots; ++d) dot_start_[d + 1] += dot_start_[d];
  point_pixels_.resize(point_start_.back());
  dot_pixels_.resize(dot_start_.back());
  // These copies move on as entries are placed; the start offsets themselves must stay as they are
  // for the lookups.
  std::vector<uint32_t> next_point(point_start_.begin(), point_start_.end() - 1);
  std::vector<uint32_t> next_dot(dot_start_.begin(), dot_start_.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    if (layer_[i] == kFace) {
      for (const int32_t p : corners_[i])
        point_pixels_[next_point[static_cast<size_t>(p)]++] = static_cast<uint32_t>(i);
    } else if (layer_[i] >= kDotFill) {
      dot_pixels_[next_dot[static_cast<size_t>(owner_[i])]++] = static_cast<uint32_t>(i);
    }
  }
  point_shows_.assign(points, 0);
  for (size_t p = 0; p < points; ++p) {
    const int32_t dot = p < point_dot_.size() ? point_dot_[p] : -1;
    // A point counts as showing if it shades a face pixel or its dot has any pixel. Face pixels
    // covered by an edge or a dot are not in its list.
    point_shows_[p] = point_start_[p + 1] > point_start_[p] || (dot >= 0 && dot_shows(static_cast<size_t>(dot)));
  }
}

void ViewCanvas::reshade(const std::vector<int32_t>& points, const std::vector<float>& weights) {
  // The weights of the points named, or all when the count changed.
  if (weights.size() != weights_.size()) {
    weights_ = weights;
  } else {
    for (const int32_t p : points) {
      // A negative index turns into a huge one in the cast, so this one test refuses both ends.
      if (static_cast<size_t>(p) < weights_.size()) weights_[static_cast<size_t>(p)] = weights[static_cast<size_t>(p)];
    }
  }
  // A second pass, because a face pixel blends three points: repainting while weights were still
  // being stored could mix old and new ones.
  for (const int32_t p : points) {
    const size_t point = static_cast<size_t>(p);
    // Most points of a dense mesh show on no pixel: one look tells.
    if (point >= point_shows_.size() || point_shows_[point] == 0) continue;
    for (uint32_t k = point_start_[point]; k < point_start_[point + 1]; ++k) shade(point_pixels_[k]);
    // The ring of the point's dot (its fill shows the dot's colour, not the weight).
    if (point_dot_[point] >= 0) {
      const size_t dot = static_cast<size_t>(point_dot_[point]);
      for (uint32_t k = dot_start_[dot]; k < dot_start_[dot + 1]; ++k) {
        if (layer_[dot_pixels_[k]] == kDotRing) shade(dot_pixels_[k]);
      }
    }
  }
}

void ViewCanvas::recolour(const std::vector<std::pair<int32_t, Rgb>>& changed_dots) {
  for (const auto& [d, colour] : changed_dots) {
    const size_t dot = static_cast<size_t>(d);
    // Before the first draw_all the offsets are empty and every dot is passed over here. An
    // unchanged colour is passed over too, so that its pixels are not reported as changed.
    if (dot + 1 >= dot_start_.size() || dot_colour_[dot] == colour) continue;
    // Stored as well as painted, so that dot_colour and any later shade of these pixels give the
    // new colour.
    dot_colour_[dot] = colour;
    // Only a dot's fill shows its colour (its ring shows the ring's or its point's weight).
    for (uint32_t k = dot_start_[dot]; k < dot_start_[dot + 1]; ++k) {
      const uint32_t pixel = dot_pixels_[k];
      if (layer_[pixel] != kDotFill && layer_[pixel] != kMark) continue;
      // The colour is written straight to the buffer, without shade, so the pixel has to be marked
      // as changed here.
      uint8_t* p = &rgb_[static_cast<size_t>(pixel) * 3];
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
      mark_changed(pixel);
    }
  }
}

}  // namespace tamrel_view
