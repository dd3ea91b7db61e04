// The edit view: see edit_view.h.
#include "edit_view.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tamrel_view {

using tamrel_host::Handle;

namespace {

constexpr double kPickDistance = 6;     // pixels from a point handle's centre
constexpr double kControlHalfSize = 9;  // the radius and falloff marks are squares this far out
constexpr double kMargin = 90;          // around the framed mesh: room for the marks at the top left
constexpr Rgb kUncoloured{120, 120, 120};
constexpr Rgb kPlainPoint{150, 152, 160};
constexpr Rgb kRadiusMark{255, 200, 40};
constexpr Rgb kFalloffMark{60, 200, 255};

bool inside_view(int x, int y) { return x >= 0 && y >= 0 && x < kViewWidth && y < kViewHeight; }

uint8_t channel(float value) {
  if (!(value > 0)) return 0;  // below 0, and NaN
  if (value >= 1) return 255;
  // std::lround(value * 255.0f) without the call: the fraction of a float above its whole part
  // is exact, so a half or more rounds up as lround does.
  const float scaled = value * 255.0f;
  const int whole = static_cast<int>(scaled);
  return static_cast<uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// Dots shrink as points crowd together, so that neighbours stay apart.
double dot_radius(size_t points) {
  if (points < 2) return 6;
  const double area = (kViewWidth - 2.0 * kMargin) * (kViewHeight - 2.0 * kMargin);
  return std::clamp(std::sqrt(area / static_cast<double>(points)) / 4.0, 2.0, 7.0);
}

// Equal, or both NaN (a handle placed at NaN stays where it was).
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same_place(const Dot& a, const Dot& b) {
  return a.control == b.control && same(a.x, b.x) && same(a.y, b.y) && same(a.depth, b.depth);
}

// The colour a point handle's dot shows.
Rgb handle_colour(const tamrel_host::HandleLook& look) {
  return look.color_set ? Rgb{channel(look.color[0]), channel(look.color[1]), channel(look.color[2])} : kUncoloured;
}

// The point index of a handle's word ("12"), -1 for radius and falloff.
int32_t point_of(const std::string& word) {
  char* end = nullptr;
  const long index = std::strtol(word.c_str(), &end, 10);
  return end != word.c_str() && *end == '\0' ? static_cast<int32_t>(index) : -1;
}

}  // namespace

EditView::EditView(tamrel_host::Host& host, UserActions& actions)
    : host_(host), actions_(actions), canvas_(kViewWidth, kViewHeight), shown_camera_(kViewWidth, kViewHeight) {
  // The host lists the handles whose look changed: a display update redraws only their dots.
  host_.track_handle_looks(true);
}

EditView::~EditView() {
  host_.track_handle_looks(false);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

Handle EditView::object() const {
  if (host_.panel_object() != nullptr) return host_.panel_object();
  const std::vector<Handle> objects = host_.objects();
  for (Handle o : objects) {
    if (host_.has_effect(o)) return o;
  }
  // Null for a scene without objects; callers pass that on.
  return objects.empty() ? nullptr : objects.front();
}

Camera& EditView::camera_of(Handle object) {
  auto found = cameras_.find(object);
  if (found != cameras_.end()) return found->second;
  Camera camera(kViewWidth, kViewHeight);
  const std::vector<Handle> objects = host_.objects();
  if (std::find(objects.begin(), objects.end(), object) != objects.end())
    camera.frame(host_.mesh(object).points(), kMargin);
  return cameras_.emplace(object, camera).first->second;
}

size_t EditView::point_count() const {
  const Handle shown = object();
  return shown == nullptr ? 0 : host_.mesh(shown).points().size();
}

Handle EditView::handle_at(double x, double y) const {
  Handle best = nullptr;
  double best_distance = 0, best_depth = 0;
  for (size_t d = 0; d < dots_.size() && d < dot_handles_.size(); ++d) {
    const Dot& dot = dots_[d];
    if (!dot.visible || dot_handles_[d] == nullptr) continue;
    const double dx = std::fabs(dot.x - x), dy = std::fabs(dot.y - y);
    if (dot.control ? (dx > kControlHalfSize || dy > kControlHalfSize)
                    : dx * dx + dy * dy > kPickDistance * kPickDistance)
      continue;
    const double distance = dx * dx + dy * dy;
    // The nearest on the screen; of two as near, the one in front.
    if (best == nullptr || distance < best_distance || (distance == best_distance && dot.depth < best_depth)) {
      best = dot_handles_[d];
      best_distance = distance;
      best_depth = dot.depth;
    }
  }
  return best;
}

std::optional<Dot> EditView::place_of(Handle handle) const {
  for (size_t d = 0; d < dots_.size() && d < dot_handles_.size(); ++d) {
    if (dot_handles_[d] == handle) return dots_[d];
  }
  return std::nullopt;
}

std::optional<PointReadout> EditView::hovered() const {
  // Worked out again only when the cursor moved or the dots changed: a frame of a drag at a
  // million points would spend its time here.
  if (hover_x_ != mouse_x_ || hover_y_ != mouse_y_ || hover_places_ != places_ || hover_object_ != shown_object_) {
    hover_x_ = mouse_x_;
    hover_y_ = mouse_y_;
    hover_places_ = places_;
    hover_object_ = shown_object_;
    hover_ = find_hovered();
  }
  if (!hover_) return std::nullopt;
  // The weight as it is now: a stroke changes it under a cursor that stays.
  const std::vector<float>& weights = weights_.weights();
  const size_t at = static_cast<size_t>(hover_->index);
  return PointReadout{hover_->index, at < weights.size() ? weights[at] : std::nanf("")};
}

std::optional<PointReadout> EditView::find_hovered() const {
  if (!inside_view(mouse_x_, mouse_y_)) return std::nullopt;
  // The point drawn nearest to the cursor and in front, as a pick would take it.
  size_t best = dots_.size();
  double best_distance = kPickDistance * kPickDistance;
  for (size_t d = 0; d < dots_.size(); ++d) {
    const Dot& dot = dots_[d];
    if (dot.control || !dot.visible) continue;
    const double dx = dot.x - mouse_x_, dy = dot.y - mouse_y_;
    const double distance = dx * dx + dy * dy;
    if (distance <= best_distance) {
      best = d;
      best_distance = distance;
    }
  }
  if (best == dots_.size()) return std::nullopt;
  // In edit mode a dot is a handle, named by its point; otherwise the dots are the points.
  int32_t index = static_cast<int32_t>(best);
  if (best < dot_handles_.size()) index = point_of(actions_.handle_word(object(), dot_handles_[best]));
  if (index < 0) return std::nullopt;
  const std::vector<float>& weights = weights_.weights();
  const size_t at = static_cast<size_t>(index);
  return PointReadout{index, at < weights.size() ? weights[at] : std::nanf("")};
}

namespace {

// The name of the first (radius) or second (falloff) handle placed in the interface.
std::string control_name(const tamrel_host::Host& host, Handle object, int which) {
  const Handle armature = host.edit_armature_of(object);
  const tamrel_host::ArmatureRecord* record = armature != nullptr ? host.armature(armature) : nullptr;
  if (record == nullptr) return {};
  int seen = 0;
  for (Handle h : record->handles) {
    const std::optional<tamrel_host::HandleRecord> info = host.handle(h);
    if (info && info->position_type == CONTROL_HANDLE_POS_TYPE && seen++ == which) return std::string(info->name);
  }
  return {};
}

}  // namespace

std::string EditView::radius_name() const { return control_name(host_, object(), 0); }
std::string EditView::falloff_name() const { return control_name(host_, object(), 1); }

void EditView::collect_dots(Handle shown) {
  dots_.clear();
  dot_handles_.clear();
  dot_of_.clear();
  dots_armature_ = nullptr;
  const std::vector<Handle> objects = host_.objects();
  if (std::find(objects.begin(), objects.end(), shown) == objects.end()) return;
  const Camera& camera = camera_of(shown);
  const Handle armature = host_.edit_armature_of(shown);
  const tamrel_host::ArmatureRecord* record = armature != nullptr ? host_.armature(armature) : nullptr;
  const std::vector<float>& weights = weights_.weights();
  if (record == nullptr) {
    // Not in edit mode: the points, small, shaded by their weights.
    const std::vector<tamrel_host::Point>& points = host_.mesh(shown).points();
    dots_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const Projected p = camera.project(points[i]);
      const float w = i < weights.size() ? weights[i] : std::nanf("");
      const bool weighed = shading_ && !std::isnan(w);
      dots_[i] = Dot{p.x,
                     p.y,
                     p.depth,
                     weighed ? Rgb{channel(w), channel(w), channel(w)} : kPlainPoint,
                     false,
                     true,
                     static_cast<int32_t>(i)};
    }
    return;
  }
  dots_.reserve(record->handles.size());
  dot_handles_.reserve(record->handles.size());
  dots_armature_ = armature;
  if (!record->handles.empty()) {
    const auto [low, high] = std::minmax_element(
        record->handles.begin(), record->handles.end(),
        [](Handle a, Handle b) { return tamrel_host::Host::handle_number(a) < tamrel_host::Host::handle_number(b); });
    dot_base_ = tamrel_host::Host::handle_number(*low);
    dot_of_.assign(static_cast<size_t>(tamrel_host::Host::handle_number(*high) - dot_base_) + 1, kNotOurs);
  }
  int controls = 0;
  int32_t points = 0;  // the plug-in makes a point's handle in the order of the points
  for (Handle h : record->handles) {
    const std::optional<tamrel_host::HandleLook> look = host_.handle_look(h);
    if (!look) continue;
    const bool control = look->position_type == CONTROL_HANDLE_POS_TYPE;
    const int32_t point = control ? -1 : points++;
    int32_t& dot_of = dot_of_[tamrel_host::Host::handle_number(h) - dot_base_];
    dot_of = kNotDrawn;
    if (!look->position_set) continue;
    dot_of = control ? kMark : static_cast<int32_t>(dots_.size());
    Dot dot;
    if (control) {
      // Placed in the interface, in pixels from the top left; coloured by its place among them.
      dot = Dot{look->position.x, look->position.y, 0, controls++ == 0 ? kRadiusMark : kFalloffMark, true, true, -1};
    } else {
      const Projected p = camera.project(look->position);
      dot = Dot{p.x, p.y, p.depth, handle_colour(*look), false, true, point};
    }
    dots_.push_back(dot);
    dot_handles_.push_back(h);
  }
}

bool EditView::update_changed_dots(std::vector<std::pair<int32_t, Rgb>>* recoloured) {
  const auto dot_of = [this](uint32_t number) {
    return number >= dot_base_ && number - dot_base_ < dot_of_.size() ? dot_of_[number - dot_base_] : kNotOurs;
  };
  // A handle of the drawn armature that moved moves its dot: everything is drawn anew.
  for (const uint32_t number : look_changes_.moved) {
    if (dot_of(number) != kNotOurs) return false;
  }
  // Only the canvas is told of a new colour: the dots keep the colours of their last collection.
  for (const tamrel_host::HandleColor& change : look_changes_.recoloured) {
    const int32_t d = dot_of(change.number);
    if (d < 0) continue;  // another armature's, not drawn, a mark, or showing on no pixel
    const Rgb colour{channel(change.color[0]), channel(change.color[1]), channel(change.color[2])};
    if (colour != canvas_.dot_colour(static_cast<size_t>(d))) recoloured->emplace_back(d, colour);
  }
  return true;
}

bool EditView::key(const SDL_Event& event) {
  // Not while a text field takes the keys, nor with Ctrl (the window's own keys).
  if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput) return false;
  if ((event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
  const Handle shown = object();
  switch (event.key.keysym.sym) {
    case SDLK_w:
      shading_ = !shading_;
      return true;
    case SDLK_f:
      if (shown != nullptr) camera_of(shown).frame(host_.mesh(shown).points(), kMargin);
      return true;
    case SDLK_1:
    case SDLK_KP_1:
    case SDLK_3:
    case SDLK_KP_3:
    case SDLK_7:
    case SDLK_KP_7: {
      const SDL_Keycode k = event.key.keysym.sym;
      const Camera::Side side = k == SDLK_1 || k == SDLK_KP_1   ? Camera::Side::Front
                                : k == SDLK_3 || k == SDLK_KP_3 ? Camera::Side::Right
                                                                : Camera::Side::Top;
      if (shown != nullptr) {
        Camera& camera = camera_of(shown);
        camera.look_from(side);
        camera.frame(host_.mesh(shown).points(), kMargin);
      }
      return true;
    }
    default:
      return false;
  }
}

void EditView::refresh_weights(Handle shown) {
  if (actions_.generation() == weighed_generation_ && shown == weighed_object_) return;
  const std::vector<int32_t>& changed = weights_.refresh(host_, shown);
  reweighed_.insert(reweighed_.end(), changed.begin(), changed.end());
  weighed_generation_ = actions_.generation();
  weighed_object_ = shown;
}

void EditView::end_drag() {
  if (drag_ == Drag::Handle) {
    flush_drag();
    if (history_ != nullptr) history_->stroke_ends(painted_);
    painted_ = false;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    // The pointer comes back where the drag began.
    if (SDL_Window* window = SDL_GetMouseFocus(); window != nullptr) SDL_WarpMouseInWindow(window, press_x_, press_y_);
    mouse_x_ = press_x_;
    mouse_y_ = press_y_;
  }
  drag_ = Drag::None;
  dragged_ = nullptr;
  pending_dx_ = pending_dy_ = 0;
}

bool EditView::event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (drag_ != Drag::None) return true;
      // Decided by the press's place: ImGui's own idea of the mouse lags a frame behind.
      if (!inside_view(event.button.x, event.button.y)) return false;
      mouse_x_ = event.button.x;
      mouse_y_ = event.button.y;
      if (event.button.button == SDL_BUTTON_MIDDLE) {
        drag_ = Drag::Pan;
        return true;
      }
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
      const Handle handle = alt ? nullptr : handle_at(event.button.x, event.button.y);
      if (handle == nullptr) {
        drag_ = Drag::Orbit;
        return true;
      }
      drag_ = Drag::Handle;
      dragged_object_ = object();
      dragged_ = handle;
      // Named once: the name is looked up among all the handles.
      dragged_name_ = tamrel_host::name_edit_handle(host_, dragged_object_, handle);
      press_x_ = event.button.x;
      press_y_ = event.button.y;
      pending_dx_ = pending_dy_ = 0;
      const int32_t point = point_of(actions_.handle_word(dragged_object_, handle));
      if (point >= 0) {
        picked_ = point;
        // A paint stroke: the weights before it are a level of undo once it painted.
        refresh_weights(dragged_object_);
        if (history_ != nullptr) history_->stroke_begins(dragged_object_, weights_);
      }
      painted_ = false;
      actions_.pick(dragged_object_, handle);
      // Relative from here: the drag goes on past the screen's edge.
      SDL_SetRelativeMouseMode(SDL_TRUE);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (drag_ != Drag::Handle) {
        mouse_x_ = event.motion.x;
        mouse_y_ = event.motion.y;
      }
      const double dx = event.motion.xrel, dy = event.motion.yrel;
      switch (drag_) {
        case Drag::None:
          return false;
        case Drag::Handle: {
          const double fine = (SDL_GetModState() & KMOD_SHIFT) != 0 ? 0.1 : 1.0;
          pending_dx_ += dx * fine;
          pending_dy_ += dy * fine;
          return true;
        }
        case Drag::Orbit:
          camera_of(object()).orbit(dx, dy);
          return true;
        case Drag::Pan:
          camera_of(object()).pan(dx, dy);
          return true;
      }
      return true;
    }
    case SDL_MOUSEBUTTONUP: {
      if (drag_ == Drag::None) return false;
      const bool ends =
          drag_ == Drag::Pan ? event.button.button == SDL_BUTTON_MIDDLE : event.button.button == SDL_BUTTON_LEFT;
      if (ends) end_drag();
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (!inside_view(mouse_x_, mouse_y_) || event.wheel.y == 0) return false;
      const Handle shown = object();
      if (shown != nullptr) camera_of(shown).zoom(std::pow(1.25, event.wheel.y), mouse_x_, mouse_y_);
      return true;
    }
    case SDL_KEYDOWN:
      return key(event);
    default:
      return false;
  }
}

void EditView::flush_drag() {
  if (drag_ != Drag::Handle || dragged_ == nullptr) return;
  const double dx = std::trunc(pending_dx_), dy = std::trunc(pending_dy_);
  if (dx == 0 && dy == 0) return;
  // The handle may have gone meanwhile (edit mode ended): then the drag ends with it.
  if (!host_.handle(dragged_)) {
    end_drag();
    return;
  }
  pending_dx_ -= dx;
  pending_dy_ -= dy;
  if (dragged_name_) actions_.drag(dragged_object_, *dragged_name_, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
  painted_ = true;
}

void EditView::draw(SDL_Renderer* renderer) {
  flush_drag();
  const Handle shown = object();
  Camera& camera = camera_of(shown);
  const uint64_t revision = host_.mesh_revision(shown);
  const bool acted = actions_.generation() != shown_generation_ || shown != shown_object_;
  // A drag of the radius or the falloff moves the brush and paints nothing: the weights are
  // asked for again once it ends, not a million values at each of its moves.
  const bool brush_drag =
      drag_ == Drag::Handle && dragged_name_ && dragged_name_->kind != tamrel_host::EditHandle::Kind::Point;
  if (!brush_drag) refresh_weights(shown);
  std::vector<int32_t> reweighed;
  reweighed.swap(reweighed_);
  bool whole = full_ || texture_ == nullptr || shown != shown_object_ || revision != shown_revision_ ||
               camera != shown_camera_ || shading_ != shown_shading_;
  std::vector<std::pair<int32_t, Rgb>>& recoloured = recoloured_;
  recoloured.clear();
  // In edit mode the host says which handles' looks changed: only their dots are looked at.
  const bool listed = (acted || whole) && host_.take_handle_look_changes(&look_changes_);
  if (!whole && listed && !dot_handles_.empty() && host_.edit_armature_of(shown) == dots_armature_) {
    if (!update_changed_dots(&recoloured)) {
      collect_dots(shown);
      whole = true;
    }
  } else if (acted || whole) {
    // The dots of the last drawing stay beside the new ones, in memory kept from frame to frame.
    std::vector<Dot>& before = previous_dots_;
    before.swap(dots_);
    collect_dots(shown);
    if (!whole && before.size() != dots_.size()) whole = true;
    for (size_t d = 0; !whole && d < dots_.size(); ++d) {
      if (!same_place(before[d], dots_[d])) {
        whole = true;
        break;
      }
      dots_[d].visible = before[d].visible;
      if (dots_[d].colour != canvas_.dot_colour(d)) recoloured.emplace_back(static_cast<int32_t>(d), dots_[d].colour);
    }
  }
  if (whole) {
    ++places_;
    const bool editing = !dot_handles_.empty();
    const double radius = dot_radius(host_.objects().empty() || shown == nullptr ? 0 : point_count());
    static const tamrel_host::Mesh kNoMesh;
    const std::vector<Handle> objects = host_.objects();
    const bool there = std::find(objects.begin(), objects.end(), shown) != objects.end();
    canvas_.draw_all(there ? host_.mesh(shown) : kNoMesh, camera, weights_.weights(), shading_, dots_,
                     editing ? radius : std::max(1.5, radius / 2) - 1);
    // A dot that shows on no pixel needs no redrawing until everything is drawn anew.
    for (size_t d = 0; d < dot_handles_.size(); ++d) {
      if (canvas_.dot_shows(d)) continue;
      int32_t& dot = dot_of_[tamrel_host::Host::handle_number(dot_handles_[d]) - dot_base_];
      if (dot >= 0) dot = kHidden;
    }
  } else {
    if (!reweighed.empty()) canvas_.reshade(reweighed, weights_.weights());
    if (!recoloured.empty()) canvas_.recolour(recoloured);
  }
  full_ = false;
  shown_object_ = shown;
  shown_generation_ = actions_.generation();
  shown_revision_ = revision;
  shown_camera_ = camera;
  shown_shading_ = shading_;

  if (texture_ == nullptr) {
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kViewWidth, kViewHeight);
    if (texture_ == nullptr) return;
    canvas_.take_changed();
    SDL_UpdateTexture(texture_, nullptr, canvas_.rgb().data(), kViewWidth * 3);
  }
  const PixelRect changed = canvas_.take_changed();
  if (!changed.empty()) {
    // Only the rows and columns that changed go to the texture.
    const SDL_Rect rect{changed.x0, changed.y0, changed.x1 - changed.x0, changed.y1 - changed.y0};
    const uint8_t* first = canvas_.rgb().data() + (static_cast<size_t>(changed.y0) * kViewWidth + changed.x0) * 3;
    SDL_UpdateTexture(texture_, &rect, first, kViewWidth * 3);
  }
  const SDL_Rect where{0, 0, kViewWidth, kViewHeight};
  SDL_RenderCopy(renderer, texture_, nullptr, &where);
}

}  // namespace tamrel_view
