// The edit view's camera: see camera.h.
#include "camera.h"

#include <algorithm>
#include <cmath>

#include "tamrel_host/extent_fit.h"

namespace tamrel_view {

using tamrel_host::Point;

namespace {

constexpr double kQuarter = 1.5707963267948966;  // a quarter turn, in radians

}  // namespace

void Camera::turned() {
  cy_ = std::cos(yaw_);
  sy_ = std::sin(yaw_);
  cp_ = std::cos(pitch_);
  sp_ = std::sin(pitch_);
}

void Camera::rotate(double v[3]) const {
  // About y by the yaw, then about x by the pitch.
  const double cy = cy_, sy = sy_, cp = cp_, sp = sp_;
  const double x = v[0] * cy + v[2] * sy;
  const double z = -v[0] * sy + v[2] * cy;
  const double y = v[1] * cp - z * sp;
  v[2] = v[1] * sp + z * cp;
  v[0] = x;
  v[1] = y;
}

void Camera::unrotate(double v[3]) const {
  const double cy = cy_, sy = sy_, cp = cp_, sp = sp_;
  // The inverse: about x by minus the pitch, then about y by minus the yaw.
  const double y = v[1] * cp + v[2] * sp;
  const double z = -v[1] * sp + v[2] * cp;
  const double x = v[0] * cy - z * sy;
  v[2] = v[0] * sy + z * cy;
  v[0] = x;
  v[1] = y;
}

Projected Camera::project(const Point& p) const {
  double v[3] = {p.x - target_.x, p.y - target_.y, p.z - target_.z};
  rotate(v);
  return Projected{width_ / 2.0 + v[0] * scale_, height_ / 2.0 - v[1] * scale_, -v[2]};
}

void Camera::look_from(Side side) {
  switch (side) {
    case Side::Front:
      yaw_ = pitch_ = 0;
      break;
    case Side::Right:
      yaw_ = -kQuarter;
      pitch_ = 0;
      break;
    case Side::Top:
      yaw_ = 0;
      pitch_ = kQuarter;
      break;
  }
  turned();
}

void Camera::frame(const std::vector<Point>& points, double margin) {
  if (points.empty()) return;
  // The extent as seen now, in view units around the present target.
  const double keep = scale_;
  scale_ = 1;
  tamrel_host::Extent extent;
  for (const Point& p : points) {
    const Projected q = project(p);
    extent.add(q.x, q.y);
  }
  scale_ = tamrel_host::fit_scale(extent, width_, height_, margin, keep);
  // The middle of the extent to the view's centre.
  double shift[3] = {extent.middle_x() - width_ / 2.0, -(extent.middle_y() - height_ / 2.0), 0};
  unrotate(shift);
  target_.x += shift[0];
  target_.y += shift[1];
  target_.z += shift[2];
}

void Camera::orbit(double dx, double dy) {
  yaw_ = std::remainder(yaw_ + dx * 0.01, 4 * kQuarter);
  pitch_ = std::clamp(pitch_ + dy * 0.01, -kQuarter, kQuarter);
  turned();
}

void Camera::pan(double dx, double dy) {
  double shift[3] = {-dx / scale_, dy / scale_, 0};
  unrotate(shift);
  target_.x += shift[0];
  target_.y += shift[1];
  target_.z += shift[2];
}

void Camera::zoom(double factor, double x, double y) {
  if (!(factor > 0)) return;
  const double next = std::clamp(scale_ * factor, 1e-9, 1e12);
  const double change = 1.0 / scale_ - 1.0 / next;
  double shift[3] = {(x - width_ / 2.0) * change, -(y - height_ / 2.0) * change, 0};
  unrotate(shift);
  target_.x += shift[0];
  target_.y += shift[1];
  target_.z += shift[2];
  scale_ = next;
}

bool Camera::operator==(const Camera& o) const {
  return width_ == o.width_ && height_ == o.height_ && yaw_ == o.yaw_ && pitch_ == o.pitch_ && scale_ == o.scale_ &&
         target_.x == o.target_.x && target_.y == o.target_.y && target_.z == o.target_.z;
}

}  // namespace tamrel_view
