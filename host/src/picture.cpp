// The picture of the edit view: see picture.h.
#include "tamrel_host/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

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

class Canvas {
 public:
  Canvas() : pixels_(static_cast<size_t>(kWidth) * kHeight * 3) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) set(x, y, kBackground);
    }
  }

  void set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  void line(double x0, double y0, double x1, double y1, Rgb c) {
    const double steps = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
    const int n = static_cast<int>(std::ceil(std::min(steps, 4.0 * (kWidth + kHeight))));
    for (int i = 0; i <= n; ++i) {
      const double t = n == 0 ? 0.0 : static_cast<double>(i) / n;
      set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), c);
    }
  }

  void disc(double cx, double cy, double radius, Rgb c) {
    const int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
    const int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy <= radius * radius) set(x, y, c);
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

  const uint8_t* data() const { return pixels_.data(); }

 private:
  std::vector<uint8_t> pixels_;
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
    double min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
    for (const Point& p : points) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
    const double span_x = max_x - min_x, span_y = max_y - min_y;
    const double room_x = kWidth - 2.0 * kMargin, room_y = kHeight - 2.0 * kMargin;
    if (span_x > 0 && span_y > 0) {
      scale = std::min(room_x / span_x, room_y / span_y);
    } else if (span_x > 0) {
      scale = room_x / span_x;
    } else if (span_y > 0) {
      scale = room_y / span_y;
    }
    offset_x = kWidth / 2.0 - (min_x + max_x) / 2.0 * scale;
    offset_y = kHeight / 2.0 + (min_y + max_y) / 2.0 * scale;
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

}  // namespace

bool write_picture(const Host& host, Handle object, const std::string& png_path, std::string* error) {
  const std::vector<Handle> objects = host.objects();
  if (object == nullptr || std::find(objects.begin(), objects.end(), object) == objects.end()) {
    if (error != nullptr) *error = "no such object";
    return false;
  }
  const Mesh& mesh = host.mesh(object);
  const View view(mesh.points);
  Canvas canvas;

  for (const std::vector<int32_t>& polygon : mesh.polygons) {
    for (size_t i = 0; i < polygon.size(); ++i) {
      const int32_t a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if (a < 0 || b < 0 || static_cast<size_t>(a) >= mesh.points.size() ||
          static_cast<size_t>(b) >= mesh.points.size())
        continue;
      const Point& p = mesh.points[static_cast<size_t>(a)];
      const Point& q = mesh.points[static_cast<size_t>(b)];
      canvas.line(view.x(p), view.y(p), view.x(q), view.y(q), kEdge);
    }
  }

  const double radius = dot_radius(mesh.points);
  const Handle armature = host.edit_armature_of(object);
  const ArmatureRecord* record = armature != nullptr ? host.armature(armature) : nullptr;
  if (record == nullptr) {
    // Not in edit mode: the points only, small and grey.
    for (const Point& p : mesh.points) canvas.disc(view.x(p), view.y(p), std::max(1.5, radius / 2), kOutline);
  } else {
    int control_handles = 0;
    for (Handle h : record->handles) {
      const std::optional<HandleRecord> handle = host.handle(h);
      if (!handle || !handle->position_set) continue;
      if (handle->position_type == CONTROL_HANDLE_POS_TYPE) {
        // Placed in the interface, in pixels from the top left: the radius handle comes first.
        canvas.control_mark(handle->position.x, handle->position.y,
                            control_handles++ == 0 ? kRadiusMark : kFalloffMark);
        continue;
      }
      const double x = view.x(handle->position), y = view.y(handle->position);
      const Rgb fill = handle->color_set
                           ? Rgb{channel(handle->color[0]), channel(handle->color[1]), channel(handle->color[2])}
                           : kUncoloured;
      canvas.disc(x, y, radius + 1, kOutline);
      canvas.disc(x, y, radius, fill);
    }
  }

  if (stbi_write_png(png_path.c_str(), kWidth, kHeight, 3, canvas.data(), kWidth * 3) == 0) {
    if (error != nullptr) *error = "the PNG file could not be written";
    return false;
  }
  return true;
}

}  // namespace tamrel_host
