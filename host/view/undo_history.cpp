// Undo and redo of paint strokes: see undo_history.h.
#include "undo_history.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tamrel_host/regular_file.h"
#include "tamrel_host/text.h"
#include "tamrel_host/whole_file.h"

#if defined(_WIN32)
#include <process.h>
#define tamrel_getpid _getpid
#else
#include <unistd.h>
#define tamrel_getpid getpid
#endif

namespace tamrel_view {

using tamrel_host::Handle;

// Copies the scene line by line and replaces just the weights' values. The commit is reached only
// when they were found and their count agreed.
bool scene_with_weights(const std::string& from, const std::string& to, const std::string& object,
                        const std::vector<float>& weights, std::string* error) {
  if (const std::string why = tamrel_host::regular_file_problem(from); !why.empty()) {
    *error = "cannot read " + from + ": " + why;
    return false;
  }
  std::ifstream in(from, std::ios::binary);
  tamrel_host::WholeFileWriter out;
  if (!in || !out.open(to, error)) {
    if (!in) *error = "cannot read " + from;
    return false;
  }
  // The map's weights are the run `floats "v" 1 COUNT FLAGS` (or, for one weight, `float "v1" X
  // FLAGS`) in the block "TamrelData" of the object's record; every other line stays as it is.
  const std::string header = "object \"" + tamrel_host::escaped(object) + "\" effect";
  bool in_object = false, in_block = false, done = false;
  // Old value lines still to be dropped after a "floats" line; they are passed over before any
  // other test looks at them.
  size_t skip = 0;
  for (std::string line; std::getline(in, line);) {
    if (skip > 0) {
      --skip;
      continue;
    }
    // A new object's line also ends the block before it, so a block of the same name under another
    // object is left alone.
    if (line.rfind("object ", 0) == 0) {
      in_object = line == header;
      in_block = false;
    } else if (line.rfind("block ", 0) == 0) {
      in_block = in_object && line.rfind("block \"TamrelData\" ", 0) == 0;
    } else if (in_block && !done && line.rfind("floats \"v\" 1 ", 0) == 0) {
      char* end = nullptr;
      // 13 is the length of the prefix matched above, so parsing starts at COUNT.
      const unsigned long long count = std::strtoull(line.c_str() + 13, &end, 10);
      // The "floats" line is kept as it is, so its count must equal the number of values written
      // after it. With a count of 8, eight new lines follow and the next eight read are skipped.
      if (count != weights.size()) {
        *error = "the saved map holds " + std::to_string(count) + " weights, not " + std::to_string(weights.size());
        return false;
      }
      out.write(line + "\n");
      for (const float w : weights) out.write(tamrel_host::float_text(w) + "\n");
      skip = static_cast<size_t>(count);
      done = true;
      continue;
    } else if (in_block && !done && weights.size() == 1 && line.rfind("float \"v1\" ", 0) == 0) {
      // The last space starts the flags: from `float "v1" 0.5 1` the tail " 1" is kept and only
      // the value changes.
      const size_t flags = line.rfind(' ');
      out.write("float \"v1\" " + tamrel_host::float_text(weights[0]) + line.substr(flags) + "\n");
      done = true;
      continue;
    }
    out.write(line + "\n");
  }
  if (!done) {
    *error = "the saved scene holds no weights of " + object;
    return false;
  }
  return out.commit(error);
}

UndoHistory::UndoHistory(tamrel_host::Host& host, UserActions& actions, const SessionRecorder& recorder)
    : host_(host), actions_(actions), recorder_(recorder) {}

// The weights are copied now, before the stroke changes them. If they are not known, stroke_ends()
// finds no stroke open and adds no level.
void UndoHistory::stroke_begins(Handle object, const MapWeights& weights) {
  in_stroke_ = weights.known();
  if (in_stroke_) stroke_ = Level{object, weights.weights()};
}

void UndoHistory::stroke_ends(bool painted) {
  if (!in_stroke_) return;
  in_stroke_ = false;
  if (!painted) return;
  undo_.push_back(std::move(stroke_));
  // The oldest level goes once there are more than kLevels. undo() and redo() only move a level
  // from one stack to the other, so both together stay within that limit too.
  if (undo_.size() > kLevels) undo_.pop_front();
  redo_.clear();
}

// Made at the first restore and remembered, so a session without an undo creates no folder.
std::string UndoHistory::folder() {
  if (!folder_.empty()) return folder_;
  std::error_code ec;
  // Beside the recording and named after it (a.session.undo/), for its replay, so that each
  // recording in a folder keeps its own scenes; else a scratch folder of this process.
  const std::filesystem::path base =
      recorder_.recording()
          ? std::filesystem::path(recorder_.folder()) / (recorder_.file_name() + ".undo")
          : std::filesystem::temp_directory_path(ec) / ("tamrel-view-undo-" + std::to_string(tamrel_getpid()));
  std::filesystem::create_directories(base, ec);
  folder_ = base.string();
  return folder_;
}

bool UndoHistory::restore(const Level& level, std::string* error) {
  const std::vector<Handle> objects = host_.objects();
  // The object is looked for among the living ones first, so that has_effect() is not asked about
  // a handle that is gone.
  if (std::find(objects.begin(), objects.end(), level.object) == objects.end() || !host_.has_effect(level.object)) {
    *error = "the object of that stroke carries no map any more";
    return false;
  }
  // Where edit mode was on, to take it up again after the load.
  const Handle object = level.object;
  // Read before the load, which leaves the effect with no object chosen.
  const tamrel_host::ControlRecord* choice = host_.control("Obj");
  const Handle edited = choice != nullptr ? choice->object_value : nullptr;
  const bool editing = edited != nullptr && host_.edit_armature_of(edited) != nullptr;
  const std::string name = host_.object_name(object);

  const std::string saved = (std::filesystem::path(folder()) / "saved.scene").string();
  // Each restore gets its own number, since the recorded load names this file and a replay reads
  // it from disk. Under one shared name, only the last restore's weights would be left for all of
  // them.
  const std::string restored = (std::filesystem::path(folder()) / (std::to_string(++restores_) + ".scene")).string();
  if (!actions_.save(saved, error)) return false;
  // Not a user action, so it is not recorded: a replay loads the file written here.
  if (!scene_with_weights(saved, restored, name, level.weights, error)) return false;
  if (!actions_.load(restored, error)) return false;
  if (editing) {
    // The object is chosen again before edit mode is switched on, as the load cleared the choice.
    actions_.choose("Obj", edited, false);
    actions_.toggle("Edit weightmap", true, false);
  }
  return true;
}

bool UndoHistory::undo(const MapWeights& now, std::string* error) {
  if (undo_.empty()) {
    *error = "nothing to undo";
    return false;
  }
  if (!now.known()) {
    *error = "the map's weights are not known now: " + now.why_not();
    return false;
  }
  // Copied, not moved, so that a failed restore leaves both stacks as they were. With levels A, B
  // and present weights C, an undo restores B and leaves A to undo and C to redo.
  Level level = undo_.back();
  // `now` must hold the weights of this level's object, as they are filed under it for redo().
  Level current{level.object, now.weights()};
  if (!restore(level, error)) return false;
  undo_.pop_back();
  redo_.push_back(std::move(current));
  return true;
}

// The mirror of undo(): from A to undo and C to redo, with B present, it restores C and puts B
// back after A. The other redo levels stay, unlike after a new stroke.
bool UndoHistory::redo(const MapWeights& now, std::string* error) {
  if (redo_.empty()) {
    *error = "nothing to redo";
    return false;
  }
  if (!now.known()) {
    *error = "the map's weights are not known now: " + now.why_not();
    return false;
  }
  Level level = redo_.back();
  Level current{level.object, now.weights()};
  if (!restore(level, error)) return false;
  redo_.pop_back();
  undo_.push_back(std::move(current));
  return true;
}

}  // namespace tamrel_view
