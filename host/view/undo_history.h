// Undo and redo of paint strokes. A level is the map's weights before a stroke, as the weight
// tool handed them over (four bytes a point). A state is restored as a host restoring a scene
// would, through the plug-in's own save and load of its block, never by touching its memory: the
// scene is saved, the saved file's weights of the map are set to the level's, that file is
// loaded, and edit mode is taken up again on the object it was on. Each of these is a user
// action, recorded as such, so that tamrel-host replays an undo to the same weights; the scene
// files go into a folder beside the recording and named after it, `NAME.undo` for the recording
// NAME (or a scratch folder without one).
#ifndef TAMREL_VIEW_UNDO_HISTORY_H
#define TAMREL_VIEW_UNDO_HISTORY_H

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "map_weights.h"
#include "session_recorder.h"
#include "tamrel_host/host.h"
#include "user_actions.h"

namespace tamrel_view {

// Writes the scene file `from` to `to` with the weights of `object`'s map set to `weights`;
// false with the reason when the file holds no such map, or not as many weights.
bool scene_with_weights(const std::string& from, const std::string& to, const std::string& object,
                        const std::vector<float>& weights, std::string* error);

class UndoHistory {
 public:
  static constexpr size_t kLevels = 100;

  UndoHistory(tamrel_host::Host& host, UserActions& actions, const SessionRecorder& recorder);

  // A stroke begins on `object`'s map with these weights, and ends; a stroke that painted
  // becomes a level (and the redo levels go).
  void stroke_begins(tamrel_host::Handle object, const MapWeights& weights);
  void stroke_ends(bool painted);

  // Back to the weights before the last stroke, or forward again; false with the reason.
  bool undo(const MapWeights& now, std::string* error);
  bool redo(const MapWeights& now, std::string* error);
  size_t undo_levels() const { return undo_.size(); }
  size_t redo_levels() const { return redo_.size(); }

 private:
  struct Level {
    tamrel_host::Handle object = nullptr;  // carries the map
    std::vector<float> weights;
  };
  bool restore(const Level& level, std::string* error);
  std::string folder();

  tamrel_host::Host& host_;
  UserActions& actions_;
  const SessionRecorder& recorder_;
  std::deque<Level> undo_, redo_;
  Level stroke_;
  bool in_stroke_ = false;
  std::string folder_;
  unsigned restores_ = 0;
};

}  // namespace tamrel_view

#endif
