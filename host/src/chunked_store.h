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
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return chunks_[i >> kShift][i & kMask]; }
  const T& operator[](size_t i) const { return chunks_[i >> kShift][i & kMask]; }
  T& back() { return (*this)[size_ - 1]; }
  void push_back(T value) {
    if ((size_ >> kShift) == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
    (*this)[size_++] = std::move(value);
  }
  T& emplace_back() {  // a value-initialised entry at the end
    if ((size_ >> kShift) == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
    return (*this)[size_++];
  }

 private:
  static constexpr size_t kShift = 12;
  static constexpr size_t kChunk = size_t{1} << kShift;
  static constexpr size_t kMask = kChunk - 1;
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t size_ = 0;
};

}  // namespace tamrel_host

#endif
