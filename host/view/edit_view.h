// The edit view: the shown object's mesh seen through its camera, its faces and points shaded by
// the map's weights, and in edit mode every handle in the colour and at the place the plug-in
// gave it. A press on a handle picks it and a drag with the button held drags it (the pointer is
// relative meanwhile, so that a drag goes on past the screen's edge; Shift makes it ten times
// finer); a drag on empty space or with Alt orbits, a middle drag pans, the wheel zooms towards
// the cursor. Keys: W the shading, F frame all, 1, 3, 7 front, side, top.
#ifndef TAMREL_VIEW_EDIT_VIEW_H
#define TAMREL_VIEW_EDIT_VIEW_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera.h"
#include "map_weights.h"
#include "tamrel_host/host.h"
#include "undo_history.h"
#include "user_actions.h"
#include "view_canvas.h"

struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tamrel_view {

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// A point under the cursor: its index and its weight (NaN when the map gives none).
struct PointReadout {
  int32_t index = -1;
  float weight = 0;
};

class EditView {
 public:
  EditView(tamrel_host::Host& host, UserActions& actions);
  ~EditView();
  EditView(const EditView&) = delete;
  EditView& operator=(const EditView&) = delete;

  // The object shown: the panel's, else the first carrying the effect, else the first.
  tamrel_host::Handle object() const;
  // Takes the mouse events over the view, and its keys while no text is typed; true when the
  // event was the view's. A drag's moves are summed until the frame is drawn, then handed over
  // as one drag event.
  bool event(const SDL_Event& event);
  // Hands over the drag moves of this frame, brings the pixels up to date and draws them.
  void draw(SDL_Renderer* renderer);

  // The handle drawn nearest to (x, y) and in front, within a few pixels; null when none.
  tamrel_host::Handle handle_at(double x, double y) const;
  // Where a handle is drawn, if it is.
  std::optional<Dot> place_of(tamrel_host::Handle handle) const;
  // The handles drawn and their dots, in the same order (in edit mode).
  const std::vector<tamrel_host::Handle>& dot_handles() const { return dot_handles_; }
  const std::vector<Dot>& dots() const { return dots_; }

  // Where a paint stroke (a press on a point handle to its release) is told of; none: nowhere.
  void set_history(UndoHistory* history) { history_ = history; }

  bool shading() const { return shading_; }
  const MapWeights& weights() const { return weights_; }
  std::optional<PointReadout> hovered() const;
  // The point picked last, by its index.
  std::optional<int32_t> picked() const { return picked_; }
  // Forgets the picked point: after an undo or a redo the plug-in's brush starts anew, with none.
  void forget_pick() { picked_.reset(); }
  size_t point_count() const;
  // The names the plug-in gave the radius and the falloff handles, empty when not in edit mode.
  std::string radius_name() const;
  std::string falloff_name() const;

 private:
  void flush_drag();
  std::optional<PointReadout> find_hovered() const;
  Camera& camera_of(tamrel_host::Handle object);
  void collect_dots(tamrel_host::Handle shown);
  // The dots of the handles whose look the host listed as changed, brought up to date in place,
  // with the dots whose colour changed in `recoloured`; false when a dot moved or a handle is
  // not drawn as it was (then everything is collected and drawn anew).
  bool update_changed_dots(std::vector<std::pair<int32_t, Rgb>>* recoloured);
  void end_drag();
  bool key(const SDL_Event& event);
  // The weights brought up to date with the actions done; their changes kept for the drawing.
  void refresh_weights(tamrel_host::Handle shown);

  tamrel_host::Host& host_;
  UserActions& actions_;
  ViewCanvas canvas_;
  MapWeights weights_;
  std::map<tamrel_host::Handle, Camera> cameras_;
  std::vector<tamrel_host::Handle> dot_handles_;
  std::vector<Dot> dots_, previous_dots_;
  // The dot of each handle of the drawn armature, by the handle's number from dot_base_ on:
  // kNotDrawn for its handles without one, kMark for those drawn as marks (whose colour is their
  // place among the marks), kHidden for dots that show on no pixel, kNotOurs for the numbers of
  // other handles between.
  static constexpr int32_t kNotOurs = -1, kNotDrawn = -2, kMark = -3, kHidden = -4;
  std::vector<int32_t> dot_of_;
  uint32_t dot_base_ = 0;
  tamrel_host::Handle dots_armature_ = nullptr;
  // Kept from frame to frame, with their memory: what the host listed, and the dots to recolour.
  tamrel_host::HandleLookChanges look_changes_;
  std::vector<std::pair<int32_t, Rgb>> recoloured_;
  SDL_Texture* texture_ = nullptr;
  bool shading_ = true, full_ = true;
  tamrel_host::Handle shown_object_ = nullptr;
  uint64_t shown_generation_ = ~uint64_t{0}, shown_revision_ = 0;
  Camera shown_camera_;
  bool shown_shading_ = true;

  enum class Drag { None, Handle, Orbit, Pan } drag_ = Drag::None;
  tamrel_host::Handle dragged_ = nullptr;  // the handle under the held button
  tamrel_host::Handle dragged_object_ = nullptr;
  std::optional<tamrel_host::EditHandle> dragged_name_;
  int press_x_ = 0, press_y_ = 0;
  double pending_dx_ = 0, pending_dy_ = 0;  // Shift's tenths of pixels carried over
  int mouse_x_ = -1, mouse_y_ = -1;
  std::optional<int32_t> picked_;
  // The point under the cursor, kept for as long as the cursor and the dots stay.
  mutable std::optional<PointReadout> hover_;
  mutable int hover_x_ = -2, hover_y_ = -2;
  uint64_t places_ = 0;  // counts the drawings anew, each with the dots in new places
  mutable uint64_t hover_places_ = ~uint64_t{0};
  mutable tamrel_host::Handle hover_object_ = nullptr;
  UndoHistory* history_ = nullptr;
  bool painted_ = false;  // the stroke under way has handed a drag over
  uint64_t weighed_generation_ = ~uint64_t{0};
  tamrel_host::Handle weighed_object_ = nullptr;
  std::vector<int32_t> reweighed_;  // points whose weights changed since the last drawing
};

}  // namespace tamrel_view

#endif
