// The picture of the edit view: see picture.h.
#include "tamrel_host/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "side_by_side.h"
#include "tamrel_host/extent_fit.h"
#include "tamrel_host/whole_file.h"

namespace tamrel_host {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kMargin = 90;  // room for the control handles in the top left corner

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kBackground{34, 36, 42};
constexpr Rgb kEdge{88, 90, 98};
constexpr Rgb kOutline{150, 152, 160};  // around each dot, so that black weights still show
constexpr Rgb kRadiusMark{255, 200, 40};
constexpr Rgb kFalloffMark{60, 200, 255};
constexpr Rgb kUncoloured{120, 120, 120};

// std::lround for the coordinates of the picture, without its call: the same result for every
// value (half-way cases away from zero); huge values and NaN go to lround itself.
int nearest(double v) {
  if (!(std::fabs(v) < 1e9)) return static_cast<int>(std::lround(v));
  const double whole = std::trunc(v);
  double r = whole;
  if (std::fabs(v - whole) >= 0.5) r += v < 0 ? -1.0 : 1.0;
  return static_cast<int>(r);
}

// Draws into the picture's pixels, only in the rows [top, bottom): bands of the picture drawn
// side by side give what one canvas over the whole picture gives.
class Canvas {
 public:
  Canvas(uint8_t* pixels, int top, int bottom) : pixels_(pixels), top_(top), bottom_(bottom) {}

  static std::vector<uint8_t> background() {
    std::vector<uint8_t> pixels;
    fill_background(pixels);
    return pixels;
  }
  // The background in `pixels`, in the memory they hold when it is enough.
  static void fill_background(std::vector<uint8_t>& pixels) {
    pixels.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = kBackground.r;
      pixels[i + 1] = kBackground.g;
      pixels[i + 2] = kBackground.b;
    }
  }

  void set(int x, int y, Rgb c) {
    if (x < 0 || y < top_ || x >= kWidth || y >= bottom_) return;
    put(x, y, c);
  }

  // Whether a line between these rows can touch the band.
  bool reaches(double y0, double y1) const { return !(std::max(y0, y1) + 1 < top_ || std::min(y0, y1) - 1 >= bottom_); }

  void line(double x0, double y0, double x1, double y1, Rgb c) {
    const double steps = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
    const int n = static_cast<int>(std::ceil(std::min(steps, 4.0 * (kWidth + kHeight))));
    for (int i = 0; i <= n; ++i) {
      const double t = n == 0 ? 0.0 : static_cast<double>(i) / n;
      set(nearest(x0 + (x1 - x0) * t), nearest(y0 + (y1 - y0) * t), c);
    }
  }

  // A disc of `fill` inside a ring of `ring`, in one pass: what drawing the disc of radius
  // `outer` in `ring` and then the disc of radius `inner` in `fill` (not more than `outer`) over it
  // gives.
  void ring_disc(double cx, double cy, double outer, Rgb ring, double inner, Rgb fill) {
    // Most discs are in the rows of other bands: passed over before their box is worked out
    // (what the box's test below would find).
    if (cy + outer < top_ - 1 || cy - outer >= bottom_) return;
    // The pixels of the bounding box inside the picture; the others would not be drawn.
    const double x_low = std::floor(cx - outer), x_high = std::ceil(cx + outer);
    const double y_low = std::floor(cy - outer), y_high = std::ceil(cy + outer);
    if (!(x_high >= 0 && y_high >= top_ && x_low < kWidth && y_low < bottom_)) return;
    const int x0 = static_cast<int>(std::max(x_low, 0.0)), x1 = static_cast<int>(std::min(x_high, kWidth - 1.0));
    const int y0 = static_cast<int>(std::max(y_low, static_cast<double>(top_)));
    const int y1 = static_cast<int>(std::min(y_high, bottom_ - 1.0));
    const double outer_reach = outer * outer, inner_reach = inner * inner;
    for (int y = y0; y <= y1; ++y) {
      const double dy = y - cy;
      const double dy2 = dy * dy;
      if (dy2 > outer_reach) continue;
      for (int x = x0; x <= x1; ++x) {
        const double dx = x - cx;
        const double d2 = dx * dx + dy2;
        if (d2 <= inner_reach) {
          put(x, y, fill);
        } else if (d2 <= outer_reach) {
          put(x, y, ring);
        }
      }
    }
  }

  // A hollow square with a cross through it: the mark of a handle placed in the interface.
  void control_mark(double cx, double cy, Rgb c) {
    const double h = 9;
    line(cx - h, cy - h, cx + h, cy - h, c);
    line(cx + h, cy - h, cx + h, cy + h, c);
    line(cx + h, cy + h, cx - h, cy + h, c);
    line(cx - h, cy + h, cx - h, cy - h, c);
    line(cx - h + 3, cy, cx + h - 3, cy, c);
    line(cx, cy - h + 3, cx, cy + h - 3, c);
  }

 private:
  void put(int x, int y, Rgb c) {
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  uint8_t* pixels_;
  int top_, bottom_;
};

uint8_t channel(float value) {
  if (!(value > 0)) return 0;  // below 0, and NaN
  if (value >= 1) return 255;
  return static_cast<uint8_t>(std::lround(value * 255.0f));
}

// The front view: x to the right, y up, the mesh's extent fitted into the image inside the margin.
struct View {
  double scale = 1, offset_x = 0, offset_y = 0;

  explicit View(const std::vector<Point>& points) {
    if (points.empty()) return;
    Extent extent;
    for (const Point& p : points) extent.add(p.x, p.y);
    scale = fit_scale(extent, kWidth, kHeight, kMargin, scale);
    offset_x = kWidth / 2.0 - extent.middle_x() * scale;
    offset_y = kHeight / 2.0 + extent.middle_y() * scale;
  }

  double x(const Point& p) const { return offset_x + p.x * scale; }
  double y(const Point& p) const { return offset_y - p.y * scale; }
};

// Dots shrink as points crowd together, so that neighbours stay apart.
double dot_radius(const std::vector<Point>& points) {
  if (points.size() < 2) return 6;
  const double area = (kWidth - 2.0 * kMargin) * (kHeight - 2.0 * kMargin);
  const double spacing = std::sqrt(area / static_cast<double>(points.size()));
  return std::clamp(spacing / 4.0, 2.0, 7.0);
}

// What the picture draws over the mesh's edges, in order: a dot, or the mark of a control handle.
struct Stamp {
  enum class Kind : uint8_t { None, Dot, Control } kind = Kind::None;
  double x = 0, y = 0;
  Rgb colour{0, 0, 0};
};

// Draws the edges (unless the pixels hold them already), then the stamps, in the rows
// [top, bottom).
void draw_band(uint8_t* pixels, int top, int bottom, const Mesh& mesh, const View& view, bool edges,
               const std::vector<Stamp>& stamps, double outer, double inner) {
  Canvas canvas(pixels, top, bottom);
  const size_t points = mesh.point_count(), polygons = edges ? mesh.polygon_count() : 0;
  for (size_t poly = 0; poly < polygons; ++poly) {
    const IndexSpan polygon = mesh.polygon(poly);
    for (size_t i = 0; i < polygon.size(); ++i) {
      const int32_t a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if (a < 0 || b < 0 || static_cast<size_t>(a) >= points || static_cast<size_t>(b) >= points) continue;
      const Point& p = mesh.point(static_cast<size_t>(a));
      const Point& q = mesh.point(static_cast<size_t>(b));
      if (!canvas.reaches(view.y(p), view.y(q))) continue;
      canvas.line(view.x(p), view.y(p), view.x(q), view.y(q), kEdge);
    }
  }
  for (const Stamp& stamp : stamps) {
    if (stamp.kind == Stamp::Kind::Control) {
      canvas.control_mark(stamp.x, stamp.y, stamp.colour);
    } else if (stamp.kind == Stamp::Kind::Dot) {
      canvas.ring_disc(stamp.x, stamp.y, outer, kOutline, inner, stamp.colour);
    }
  }
}

// The stamp of an edit handle, from what the host knows of it.
Stamp stamp_of(const Host& host, Handle h, const View& view) {
  Stamp stamp;
  const std::optional<HandleLook> handle = host.handle_look(h);
  if (!handle || !handle->position_set) return stamp;
  if (handle->position_type == CONTROL_HANDLE_POS_TYPE) {
    // Placed in the interface, in pixels from the top left; its colour comes from its place
    // among the control handles.
    stamp.kind = Stamp::Kind::Control;
    stamp.x = handle->position.x;
    stamp.y = handle->position.y;
    return stamp;
  }
  stamp.kind = Stamp::Kind::Dot;
  stamp.x = view.x(handle->position);
  stamp.y = view.y(handle->position);
  stamp.colour = handle->color_set
                     ? Rgb{channel(handle->color[0]), channel(handle->color[1]), channel(handle->color[2])}
                     : kUncoloured;
  return stamp;
}

bool is_object(const Host& host, Handle object) {
  const std::vector<Handle> objects = host.objects();
  return object != nullptr && std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Large meshes are drawn in parts side by side: the handles looked up in slices, the pixels in
// bands of rows that each see every edge and stamp in order, so that the picture is the same as
// drawn in one go. There are more parts than threads, so that the threads that run share out
// the parts of one that the machine runs late.
struct Parts {
  int parts = 1, threads = 1;
};

Parts parts_for(const Mesh& mesh) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t work = mesh.polygon_count() + mesh.point_count();
  if (work < 20000) return Parts{};
  return Parts{16, static_cast<int>(std::min(8u, cores))};
}

// The bands share out the rows the mesh covers; the first and the last reach the edges.
void draw_bands(uint8_t* pixels, Parts parts, const Mesh& mesh, const View& view, bool edges,
                const std::vector<Stamp>& stamps, double outer, double inner) {
  double top = kHeight, bottom = 0;
  for (const Point& p : mesh.points()) {
    top = std::min(top, view.y(p));
    bottom = std::max(bottom, view.y(p));
  }
  const double low = std::clamp(top - 16, 0.0, static_cast<double>(kHeight));
  const double high = std::clamp(bottom + 16, low, static_cast<double>(kHeight));
  const auto edge = [&](int k) {
    if (k == 0) return 0;
    if (k == parts.parts) return kHeight;
    return static_cast<int>(low + (high - low) * k / parts.parts);
  };
  side_by_side(parts.parts, parts.threads,
               [&](int k) { draw_band(pixels, edge(k), edge(k + 1), mesh, view, edges, stamps, outer, inner); });
}

}  // namespace

bool MeshLayer::fits(const Host& host, Handle shown) const {
  return shown == object && !rgb.empty() && is_object(host, shown) && host.mesh_revision(shown) == mesh_revision;
}

MeshLayer draw_mesh_layer(const Host& host, Handle object) {
  MeshLayer layer;
  layer.object = object;
  layer.rgb = Canvas::background();
  if (!is_object(host, object)) return layer;
  const Mesh& mesh = host.mesh(object);
  layer.mesh_revision = host.mesh_revision(object);
  draw_bands(layer.rgb.data(), parts_for(mesh), mesh, View(mesh.points()), true, {}, 0, 0);
  return layer;
}

Picture draw_picture(const Host& host, Handle object, const MeshLayer* layer) {
  Picture picture;
  redraw_picture(host, object, layer, picture);
  return picture;
}

void redraw_picture(const Host& host, Handle object, const MeshLayer* layer, Picture& picture) {
  picture.width = kWidth;
  picture.height = kHeight;
  const bool edges_drawn = layer != nullptr && layer->fits(host, object);
  if (edges_drawn) {
    picture.rgb.assign(layer->rgb.begin(), layer->rgb.end());
  } else {
    Canvas::fill_background(picture.rgb);
  }
  if (!is_object(host, object)) {
    picture.marks.clear();
    return;
  }
  const Mesh& mesh = host.mesh(object);
  const View view(mesh.points());
  const Parts parts = parts_for(mesh);

  const double radius = dot_radius(mesh.points());
  double outer = radius + 1, inner = radius;
  std::vector<Stamp> stamps;
  const Handle armature = host.edit_armature_of(object);
  const ArmatureRecord* record = armature != nullptr ? host.armature(armature) : nullptr;
  if (record == nullptr) {
    // Not in edit mode: the points only, small and grey.
    outer = inner = std::max(1.5, radius / 2);
    picture.marks.clear();
    stamps.reserve(mesh.point_count());
    for (const Point& p : mesh.points()) stamps.push_back(Stamp{Stamp::Kind::Dot, view.x(p), view.y(p), kOutline});
  } else {
    const std::vector<Handle>& handles = record->handles;
    stamps.resize(handles.size());
    // Each slice looks its handles up and writes their marks in place, counting the handles not
    // drawn (no place set) and the control handles for the steps after.
    picture.marks.resize(handles.size());
    std::vector<size_t> undrawn(static_cast<size_t>(parts.parts)), controls(static_cast<size_t>(parts.parts));
    const auto slice = [&](size_t k) {
      return std::pair<size_t, size_t>{handles.size() * k / static_cast<size_t>(parts.parts),
                                       handles.size() * (k + 1) / static_cast<size_t>(parts.parts)};
    };
    side_by_side(parts.parts, parts.threads, [&](int part) {
      const size_t k = static_cast<size_t>(part);
      size_t missing = 0, control_handles = 0;
      for (size_t i = slice(k).first; i < slice(k).second; ++i) {
        const Stamp stamp = stamp_of(host, handles[i], view);
        stamps[i] = stamp;
        if (stamp.kind == Stamp::Kind::None) {
          ++missing;
          continue;
        }
        const bool control = stamp.kind == Stamp::Kind::Control;
        control_handles += control ? 1 : 0;
        picture.marks[i] = PictureMark{handles[i], stamp.x, stamp.y, control};
      }
      undrawn[k] = missing;
      controls[k] = control_handles;
    });
    // The radius handle comes first.
    int control_handles = 0;
    for (size_t k = 0; k < controls.size(); ++k) {
      for (size_t i = slice(k).first; controls[k] != 0 && i < slice(k).second; ++i) {
        if (stamps[i].kind != Stamp::Kind::Control) continue;
        stamps[i].colour = control_handles++ == 0 ? kRadiusMark : kFalloffMark;
        --controls[k];
      }
    }
    if (std::find_if(undrawn.begin(), undrawn.end(), [](size_t n) { return n != 0; }) != undrawn.end()) {
      size_t kept = 0;
      for (size_t i = 0; i < handles.size(); ++i) {
        if (stamps[i].kind != Stamp::Kind::None) picture.marks[kept++] = picture.marks[i];
      }
      picture.marks.resize(kept);
    }
  }

  draw_bands(picture.rgb.data(), parts, mesh, view, !edges_drawn, stamps, outer, inner);
}

bool write_picture(const Host& host, Handle object, const std::string& png_path, std::string* error) {
  const std::vector<Handle> objects = host.objects();
  if (object == nullptr || std::find(objects.begin(), objects.end(), object) == objects.end()) {
    if (error != nullptr) *error = "no such object";
    return false;
  }
  const Picture picture = draw_picture(host, object);
  WholeFileWriter file;
  if (!file.open(png_path, error)) return false;
  const auto to_file = [](void* context, void* data, int size) {
    static_cast<WholeFileWriter*>(context)->write(data, static_cast<size_t>(size));
  };
  if (stbi_write_png_to_func(to_file, &file, picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3) ==
      0) {
    if (error != nullptr) *error = "the PNG file could not be made";
    return false;
  }
  return file.commit(error);
}

}  // namespace tamrel_host
