// The actions the plug-in makes, kept as runs: edit mode makes an action of the same module and
// numbers on each of a million handles, one after another, and those are one run of 24 bytes
// rather than a million entries.
#ifndef TAMREL_HOST_ACTION_STORE_H
#define TAMREL_HOST_ACTION_STORE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tamrel_host {

// An action lives as long as its handle.
struct ActionEntry {
  uint32_t handle;  // the id of its handle
  int32_t a, b;
  uint16_t module;  // interned id
};

// Actions indexed from 0, in the order made.
class ActionStore {
 public:
  using value_type = ActionEntry;

  size_t size() const { return size_; }
  // The action at `index`, below size().
  ActionEntry operator[](size_t index) const {
    const Run& run = index >= runs_.back().first ? runs_.back() : *run_of(index);
    return ActionEntry{run.handle + static_cast<uint32_t>(index - run.first), run.a, run.b, run.module};
  }
  void push_back(const ActionEntry& entry) {
    if (extends_run(entry)) {
      ++runs_.back().count;
    } else {
      runs_.push_back(Run{static_cast<uint32_t>(size_), entry.handle, 1, entry.a, entry.b, entry.module});
    }
    ++size_;
  }
  // The actions made on the handle of id `handle`: the index of the first (or size() for none)
  // and how many there are. Goes through the runs: a few in edit mode.
  std::pair<size_t, uint32_t> of_handle(uint32_t handle) const {
    size_t first = size_;
    uint32_t count = 0;
    for (const Run& run : runs_) {
      if (handle < run.handle || handle - run.handle >= run.count) continue;
      if (count++ == 0) first = run.first + (handle - run.handle);
    }
    return {first, count};
  }
  // Whether adding `entry` allocates nothing.
  bool has_room(const ActionEntry& entry) const { return extends_run(entry) || runs_.size() < runs_.capacity(); }

 private:
  // Actions first .. first + count - 1, on handles handle .. handle + count - 1.
  struct Run {
    uint32_t first;
    uint32_t handle;
    uint32_t count;
    int32_t a, b;
    uint16_t module;
  };
  bool extends_run(const ActionEntry& entry) const {
    if (runs_.empty()) return false;
    const Run& last = runs_.back();
    return entry.handle == last.handle + last.count && entry.a == last.a && entry.b == last.b &&
           entry.module == last.module;
  }
  const Run* run_of(size_t index) const {  // the last run that starts at or before it
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), index, [](size_t at, const Run& run) { return at < run.first; });
    return &*(after - 1);
  }

  std::vector<Run> runs_;
  size_t size_ = 0;
};

}  // namespace tamrel_host

#endif
