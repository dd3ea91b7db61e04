// Handle names in blocks that never move.
#include "name_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tamrel_host {

uint32_t NameStore::keep(const char* text, size_t length) {
  const size_t size = length + 1;
  if (blocks_.empty() || size > capacity_ - used_) {
    // A text longer than a block gets a block of its own size.
    const size_t capacity = size > kBlock ? size : kBlock;
    if (end_ + capacity > kFull) return kFull;
    // Not cleared: each byte is written before it is read.
    blocks_.push_back(Block{std::unique_ptr<char[]>(new char[capacity]), end_});
    end_ += capacity;
    capacity_ = capacity;
    used_ = 0;
  }
  const uint64_t offset = blocks_.back().base + used_;
  char* kept = blocks_.back().bytes.get() + used_;
  std::memcpy(kept, text, length);
  kept[length] = '\0';
  used_ += size;
  return static_cast<uint32_t>(offset);
}

std::string_view NameStore::at(uint32_t offset) const {
  if (offset == kFull || blocks_.empty()) return {};
  // The last block whose base is at or before the offset.
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), uint64_t{offset},
                                [](uint64_t at, const Block& block) { return at < block.base; });
  const Block& block = *(after - 1);
  return std::string_view(block.bytes.get() + (offset - block.base));
}

}  // namespace tamrel_host
