// The edit view: the picture tamrel-host draws of an object (its mesh, and in edit mode every
// handle in the colour and at the place the plug-in gave it), shown 1:1 at the window's top
// left. A press on a handle picks it, a drag with the button held drags it.
#ifndef TAMREL_VIEW_EDIT_VIEW_H
#define TAMREL_VIEW_EDIT_VIEW_H

#include <cstdint>

#include "tamrel_host/host.h"
#include "tamrel_host/picture.h"
#include "user_actions.h"

struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tamrel_view {

class EditView {
 public:
  EditView(tamrel_host::Host& host, UserActions& actions) : host_(host), actions_(actions) {}
  ~EditView();
  EditView(const EditView&) = delete;
  EditView& operator=(const EditView&) = delete;

  // The object shown: the panel's, else the first carrying the effect, else the first.
  tamrel_host::Handle object() const;
  // Takes the mouse events over the view; true when the event was the view's. A drag's moves
  // are summed until the frame is drawn, then handed over as one drag event.
  bool event(const SDL_Event& event);
  // Hands over the drag moves of this frame, brings the picture up to date and draws it.
  void draw(SDL_Renderer* renderer);
  // The handle drawn nearest to (x, y), within a few pixels; null when none.
  tamrel_host::Handle handle_at(double x, double y) const;
  const tamrel_host::Picture& picture() const { return picture_; }

 private:
  void flush_drag();

  tamrel_host::Host& host_;
  UserActions& actions_;
  tamrel_host::Picture picture_;
  tamrel_host::MeshLayer mesh_layer_;  // the shown mesh's edges, kept while it stays as it is
  SDL_Texture* texture_ = nullptr;
  tamrel_host::Handle shown_object_ = nullptr;
  uint64_t shown_generation_ = ~uint64_t{0};
  tamrel_host::Handle dragged_ = nullptr;  // the handle under the held button
  tamrel_host::Handle dragged_object_ = nullptr;
  int32_t pending_dx_ = 0, pending_dy_ = 0;
};

}  // namespace tamrel_view

#endif
