// Entries indexed from 0 in blocks of a fixed size: growing never moves or copies an entry, so
// a million handles cost their own memory once, without the copies and the page faults of a
// vector doubling, and a pointer to an entry stays valid.
#ifndef TAMREL_HOST_CHUNKED_STORE_H
#define TAMREL_HOST_CHUNKED_STORE_H

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tamrel_host {

template <class T>
class ChunkedStore {
 public:
  using value_type = T;

  size_t size() const { return size_; }
  T& operator[](size_t i) { return chunks_[i >> kShift][i & kMask]; }
  const T& operator[](size_t i) const { return chunks_[i >> kShift][i & kMask]; }
  void push_back(T value) { grown() = std::move(value); }
  T& emplace_back() { return grown() = T{}; }  // a value-initialised entry at the end
  // Whether the next entry goes into a block already made: adding it allocates nothing.
  bool has_room() const { return (size_ >> kShift) < chunks_.size(); }

 private:
  // The next entry, in a new block when the last is full. A block is not cleared when made: each
  // entry is written as it is added, so its pages are written once.
  T& grown() {
    if ((size_ >> kShift) == chunks_.size()) chunks_.push_back(std::unique_ptr<T[]>(new T[kChunk]));
    return (*this)[size_++];
  }

  static constexpr size_t kShift = 12;
  static constexpr size_t kChunk = size_t{1} << kShift;
  static constexpr size_t kMask = kChunk - 1;
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t size_ = 0;
};

}  // namespace tamrel_host

#endif
