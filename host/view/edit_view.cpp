// The edit view: see edit_view.h.
#include "edit_view.h"

#include <SDL.h>

#include <cmath>

namespace tamrel_view {

using tamrel_host::Handle;

namespace {

// Turns mouse events into picks and drags of the handles in the picture, and keeps a texture of
// that picture up to date. A press stores the hit handle with its object, motion only adds to the
// pending sums, and flush_drag sends the sum from draw or from the button's release. Because a
// delivered drag raises the actions' generation, draw flushes first and compares generations
// afterwards, so the same frame shows the result. Hit tests read the marks of the last redraw, so
// they match what is on screen.
constexpr double kPickDistance = 6;     // pixels from a point handle's centre
constexpr double kControlHalfSize = 9;  // the radius and falloff marks are squares this far out

// The far edges are outside: a picture 640 wide takes x from 0 to 639.
bool inside_view(int x, int y, const tamrel_host::Picture& picture) {
  return x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

}  // namespace

EditView::~EditView() {
  // SDL frees a renderer's textures along with it, so the view has to go before the renderer does.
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

Handle EditView::handle_at(double x, double y) const {
  Handle best = nullptr;
  double best_distance = 0;
  for (const tamrel_host::PictureMark& mark : picture_.marks) {
    const double dx = std::fabs(mark.x - x), dy = std::fabs(mark.y - y);
    const double reach = mark.control ? kControlHalfSize : kPickDistance;
    // Control marks are hit as squares, point handles as discs. At an offset of (8, 8) a control
    // mark is hit, since both sides are within 9, but a point handle is not: 128 exceeds 36.
    if (mark.control ? (dx > reach || dy > reach) : dx * dx + dy * dy > reach * reach) continue;
    const double distance = dx * dx + dy * dy;
    // Squared distances order the same way as real ones, so no root is needed. On a tie the
    // earlier mark stays.
    if (best == nullptr || distance < best_distance) {
      best = mark.handle;
      best_distance = distance;
    }
  }
  return best;
}

bool EditView::event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      // Decided by the press's place: ImGui's own idea of the mouse lags a frame behind.
      if (event.button.button != SDL_BUTTON_LEFT || !inside_view(event.button.x, event.button.y, picture_))
        return false;
      const Handle handle = handle_at(event.button.x, event.button.y);
      if (handle != nullptr) {
        // Kept from the press on, so the drag still names this object if another one comes to be
        // shown meanwhile.
        dragged_object_ = object();
        dragged_ = handle;
        pending_dx_ = pending_dy_ = 0;
        actions_.pick(dragged_object_, handle);
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      if (dragged_ == nullptr) return false;
      pending_dx_ += event.motion.xrel;
      pending_dy_ += event.motion.yrel;
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || dragged_ == nullptr) return false;
      // Must come before dragged_ is cleared: flush_drag returns at once without a handle, and the
      // last moves would be lost.
      flush_drag();
      dragged_ = nullptr;
      return true;
    default:
      return false;
  }
}

void EditView::flush_drag() {
  // Moves that cancel out, such as +3 then -3 within one frame, send nothing.
  if (dragged_ == nullptr || (pending_dx_ == 0 && pending_dy_ == 0)) return;
  // The handle may have gone meanwhile (edit mode ended): then the drag ends with it.
  if (!host_.handle(dragged_)) {
    dragged_ = nullptr;
    return;
  }
  actions_.drag(dragged_object_, dragged_, pending_dx_, pending_dy_);
  pending_dx_ = pending_dy_ = 0;
}

void EditView::draw(SDL_Renderer* renderer) {
  flush_drag();
  const Handle shown = object();
  if (shown != shown_object_ || actions_.generation() != shown_generation_ || texture_ == nullptr) {
    // A drag changes colours, not the mesh: its edges are drawn once.
    if (!mesh_layer_.fits(host_, shown)) mesh_layer_ = tamrel_host::draw_mesh_layer(host_, shown);
    tamrel_host::redraw_picture(host_, shown, &mesh_layer_, picture_);
    shown_object_ = shown;
    shown_generation_ = actions_.generation();
    if (texture_ == nullptr) {
      texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, picture_.width,
                                   picture_.height);
    }
    // The row length is in bytes: RGB24 takes 3 a pixel, so 640 pixels make 1920.
    if (texture_ != nullptr) SDL_UpdateTexture(texture_, nullptr, picture_.rgb.data(), picture_.width * 3);
  }
  if (texture_ == nullptr) return;
  const SDL_Rect where{0, 0, picture_.width, picture_.height};
  SDL_RenderCopy(renderer, texture_, nullptr, &where);
}

}  // namespace tamrel_view
