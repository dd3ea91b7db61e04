// The names of the handles, kept for the life of the host.
#ifndef TAMREL_HOST_NAME_STORE_H
#define TAMREL_HOST_NAME_STORE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace tamrel_host {

// Texts kept for the life of the host in blocks that never move, each ended by a zero byte and
// known by its offset in the sequence of blocks: the names of a million handles in 4 bytes
// each, without a heap block each, and views of them stay valid.
class NameStore {
 public:
  static constexpr uint32_t kFull = UINT32_MAX;  // the offset given when 4 GiB are taken
  uint32_t keep(const char* text) { return keep(text, std::strlen(text)); }
  uint32_t keep(const char* text, size_t length);  // its first `length` bytes
  // Whether a text of `length` bytes goes into the last block: keeping it allocates nothing.
  bool has_room(size_t length) const { return !blocks_.empty() && length < capacity_ - used_; }
  std::string_view at(uint32_t offset) const;  // "" for kFull

 private:
  static constexpr size_t kBlock = size_t{64} * 1024;
  struct Block {
    std::unique_ptr<char[]> bytes;
    uint64_t base;  // the offset of its first byte
  };
  std::vector<Block> blocks_;
  uint64_t end_ = 0;                // the offset after the last block
  size_t capacity_ = 0, used_ = 0;  // of the last block
};

}  // namespace tamrel_host

#endif
