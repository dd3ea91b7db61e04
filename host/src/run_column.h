// A value for each of the ids 1 .. size() of a table, kept as runs: edit mode gives a million
// handles the same icons, options and armature one after another, and their actions and names
// count up by one from handle to handle, so that the million values are a run or two of a few
// bytes rather than a million entries. A value type says how a run goes on: `V::advanced(n)` is
// the value n ids further on in the same run (the value itself for a constant, one counted n
// further for a counter). Values set out of order split runs; a column split into too many runs
// keeps a value for each id instead.
#ifndef TAMREL_HOST_RUN_COLUMN_H
#define TAMREL_HOST_RUN_COLUMN_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tamrel_host {

template <class V>
class RunColumn {
 public:
  uint32_t size() const { return size_; }

  // The value of `id`, from 1 to size().
  V at(uint32_t id) const {
    if (!dense_.empty()) return dense_[id - 1];
    const Run& run = id >= runs_.back().first ? runs_.back() : *run_of(id);
    return run.value.advanced(id - run.first);
  }

  // A new id, size() + 1, of value `value`.
  void push_back(const V& value) {
    ++size_;
    if (!dense_.empty()) {
      dense_.push_back(value);
    } else if (runs_.empty() || !(continued(runs_.back(), size_) == value)) {
      runs_.push_back(Run{size_, value});
    }
  }
  // A new id whose value goes on from the last id's (size() is not 0); allocates nothing while
  // continued_fits().
  void push_continued() {
    if (!dense_.empty()) dense_.push_back(dense_.back().advanced(1));
    ++size_;
  }
  bool continued_fits() const { return dense_.empty() || dense_.size() < dense_.capacity(); }
  // Whether push_back(value) allocates nothing.
  bool push_fits(const V& value) const {
    if (!dense_.empty()) return dense_.size() < dense_.capacity();
    return (!runs_.empty() && continued(runs_.back(), size_ + 1) == value) || runs_.size() < runs_.capacity();
  }

  // Sets the value of `id`, from 1 to size().
  void set(uint32_t id, const V& value) {
    if (!dense_.empty()) {
      dense_[id - 1] = value;
      return;
    }
    Run& last = runs_.back();
    if (last.first == id && id == size_) {  // the last id, alone in its run: as it is made
      last.value = value;
      if (runs_.size() > 1 && continued(runs_[runs_.size() - 2], id) == value) runs_.pop_back();
      return;
    }
    set_in_runs(id, value);
  }
  // Changes the value of `id` by f(V&): in place for the last id alone in its run, as it is made.
  template <class F>
  void update(uint32_t id, F&& f) {
    if (dense_.empty() && runs_.back().first == id && id == size_) {
      f(runs_.back().value);
      if (runs_.size() > 1 && continued(runs_[runs_.size() - 2], id) == runs_.back().value) runs_.pop_back();
      return;
    }
    V value = at(id);
    f(value);
    set(id, value);
  }
  // Whether set() allocates nothing: it adds at most two runs, and a set() leaves room for more
  // than that, so that the next id's values may be set as well.
  bool set_fits() const { return !dense_.empty() || runs_.capacity() - runs_.size() >= 2; }

 private:
  struct Run {
    uint32_t first;  // the run is ids first .. the next run's first - 1, or size() for the last
    V value;         // of `first`
  };
  // Past this many runs (and one for every kIdsPerRun ids), one value an id is smaller, and no
  // set costs more than moving that many runs.
  static constexpr size_t kMinRuns = 1024;
  static constexpr size_t kIdsPerRun = 64;
  static constexpr size_t kSpare = 4;

  static V continued(const Run& run, uint32_t id) { return run.value.advanced(id - run.first); }

  void set_in_runs(uint32_t id, const V& value) {
    const size_t k = id >= runs_.back().first ? runs_.size() - 1 : static_cast<size_t>(run_of(id) - runs_.data());
    const Run run = runs_[k];
    if (continued(run, id) == value) return;
    const uint32_t end = k + 1 < runs_.size() ? runs_[k + 1].first : size_ + 1;
    if (run.first == id && id + 1 < end && k > 0 && continued(runs_[k - 1], id) == value) {
      // The first id of its run goes on from the run before: the runs' border moves by one.
      runs_[k] = Run{id + 1, continued(run, id + 1)};
      return;
    }
    // The run becomes what comes before `id`, `id` itself, and what comes after it.
    size_t at = k;
    if (run.first < id) {
      ++at;
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at), Run{id, value});
    } else {
      runs_[k].value = value;
    }
    if (id + 1 < end) {
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at + 1), Run{id + 1, continued(run, id + 1)});
    }
    merge_after(at);
    if (at > 0) merge_after(at - 1);
    if (runs_.size() > kMinRuns + size_ / kIdsPerRun) {
      make_dense();
    } else if (runs_.capacity() - runs_.size() < kSpare) {
      runs_.reserve(2 * runs_.size() + kSpare);
    }
  }
  const Run* run_of(uint32_t id) const {  // the last run that starts at or before it
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), id, [](uint32_t at, const Run& run) { return at < run.first; });
    return &*(after - 1);
  }
  // Joins run k + 1 to run k when it goes on from it.
  void merge_after(size_t k) {
    if (k + 1 < runs_.size() && continued(runs_[k], runs_[k + 1].first) == runs_[k + 1].value) {
      runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
  }
  void make_dense() {
    std::vector<V> values;
    values.reserve(size_);
    for (uint32_t id = 1; id <= size_; ++id) values.push_back(at(id));
    dense_ = std::move(values);
    runs_.clear();
    runs_.shrink_to_fit();
  }

  std::vector<Run> runs_;
  std::vector<V> dense_;  // a value an id once split into too many runs
  uint32_t size_ = 0;
};

}  // namespace tamrel_host

#endif
