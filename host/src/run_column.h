// A value for each of the ids 1 .. size() of a table, kept as runs: edit mode gives a million
// handles the same icons, options and armature one after another, and their actions and names
// count up by one from handle to handle, so that the million values are a run or two of a few
// bytes rather than a million entries. A value type says how a run goes on: `V::advanced(n)` is
// the value n ids further on in the same run (the value itself for a constant, one counted n
// further for a counter). The last id's value is kept apart until the next id comes, so that
// what the plug-in sets on the handle it just made changes one value in place. Values set out
// of order split runs; a column split into too many runs keeps a value for each id instead.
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
    if (id == size_) return last_;
    if (dense_) return values_[id - 1];
    const Run& run = id >= runs_.back().first ? runs_.back() : *run_of(id);
    return run.value.advanced(id - run.first);
  }

  // A new id, size() + 1, of value `value`; allocates nothing while push_fits().
  void push_back(const V& value) {
    if (size_ != 0) keep_last();
    last_ = value;
    last_in_run_ = false;
    ++size_;
  }
  // The same for the value that goes on from the last id's (size() is not 0).
  void push_continued() {
    if (!last_in_run_) keep_last();
    last_ = last_.advanced(1);
    last_in_run_ = !dense_;  // the last run goes on to it
    ++size_;
  }
  bool push_fits() const {
    if (size_ == 0 || last_in_run_) return true;
    if (dense_) return values_.size() < values_.capacity();
    return runs_.size() < runs_.capacity() || (!runs_.empty() && continued(runs_.back(), size_) == last_);
  }

  // Calls f(first, end, value) on the ids from `from` to `to` - 1 (within 1 .. size()) in order,
  // a stretch of ids at a time over which the value goes on (`value` is that of `first`, the
  // next id's is value.advanced(1), and so on to end - 1), until f gives true; gives whether it
  // did. A stretch a run, so that a look through a million values of a few runs is a few calls.
  template <class F>
  bool find_stretch(uint32_t from, uint32_t to, F&& f) const {
    to = std::min(to, size_ + 1);
    for (uint32_t id = std::max<uint32_t>(from, 1); id < to;) {
      uint32_t end = id + 1;
      V value = last_;  // of size()
      if (id < size_ && dense_) {
        value = values_[id - 1];
      } else if (id < size_) {
        const size_t k = id >= runs_.back().first ? runs_.size() - 1 : static_cast<size_t>(run_of(id) - runs_.data());
        end = std::min(k + 1 < runs_.size() ? runs_[k + 1].first : size_, to);
        value = continued(runs_[k], id);
      }
      if (f(id, end, value)) return true;
      id = end;
    }
    return false;
  }

  // Sets the value of `id`, from 1 to size().
  void set(uint32_t id, const V& value) {
    if (id == size_) {
      last_ = value;
      last_in_run_ = false;
    } else if (dense_) {
      values_[id - 1] = value;
    } else {
      set_in_runs(id, value);
    }
  }
  // Changes the value of `id` by f(V&), in place for the last id.
  template <class F>
  void update(uint32_t id, F&& f) {
    if (id == size_) {
      f(last_);
      last_in_run_ = false;
      return;
    }
    V value = at(id);
    f(value);
    set(id, value);
  }
  // Whether set(id, ...) and update(id, ...) allocate nothing: they add at most two runs, and
  // leave room for more.
  bool set_fits(uint32_t id) const { return id == size_ || dense_ || runs_.capacity() - runs_.size() >= 2; }

 private:
  struct Run {
    uint32_t first;  // the run is ids first .. the next run's first - 1, or size() - 1 for the last
    V value;         // of `first`
  };
  // Past this many runs (and one for every kIdsPerRun ids), one value an id is smaller, and no
  // set costs more than moving that many runs.
  static constexpr size_t kMinRuns = 1024;
  static constexpr size_t kIdsPerRun = 64;
  static constexpr size_t kSpare = 4;

  static V continued(const Run& run, uint32_t id) { return run.value.advanced(id - run.first); }
  const Run* run_of(uint32_t id) const {  // the last run that starts at or before it
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), id, [](uint32_t at, const Run& run) { return at < run.first; });
    return &*(after - 1);
  }

  // The last id's value, into the runs, as another id comes (not needed while last_in_run_).
  void keep_last() {
    if (dense_) {
      values_.push_back(last_);
    } else if (runs_.empty() || !(continued(runs_.back(), size_) == last_)) {
      runs_.push_back(Run{size_, last_});
    }
  }

  // `id` is below size(): in the runs.
  void set_in_runs(uint32_t id, const V& value) {
    last_in_run_ = false;  // the last run may change
    const size_t k = id >= runs_.back().first ? runs_.size() - 1 : static_cast<size_t>(run_of(id) - runs_.data());
    const Run run = runs_[k];
    if (continued(run, id) == value) return;
    const uint32_t end = k + 1 < runs_.size() ? runs_[k + 1].first : size_;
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
  // Joins run k + 1 to run k when it goes on from it.
  void merge_after(size_t k) {
    if (k + 1 < runs_.size() && continued(runs_[k], runs_[k + 1].first) == runs_[k + 1].value) {
      runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
  }
  void make_dense() {
    std::vector<V> values;
    values.reserve(size_);
    for (uint32_t id = 1; id < size_; ++id) values.push_back(at(id));
    values_ = std::move(values);
    dense_ = true;
    runs_.clear();
    runs_.shrink_to_fit();
  }

  std::vector<Run> runs_;  // of ids 1 .. size() - 1
  std::vector<V> values_;  // the same, a value an id, once split into too many runs
  bool dense_ = false;
  V last_{};                  // of size()
  bool last_in_run_ = false;  // last_ goes on from the last run: keep_last() has nothing to do
  uint32_t size_ = 0;
};

}  // namespace tamrel_host

#endif
