// The texts and ids the host keeps for its records: handle names in blocks that never move, icon
// and module names once each, and ids for the pointers and callbacks it is handed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "host_impl.h"
#include "host_text.h"

namespace tamrel_host {

uint32_t NameStore::keep(const char* text) {
  const size_t size = std::strlen(text) + 1;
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
  std::memcpy(blocks_.back().bytes.get() + used_, text, size);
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

uint16_t Host::Impl::intern(const char* text) {
  // Looked up before it is kept, so that a text seen before costs no allocation; the one found
  // last is tried first.
  if (text == nullptr) text = "";
  if (last_interned != 0 && std::strcmp(interned[last_interned - 1u].c_str(), text) == 0) return last_interned;
  const std::string_view key = text;
  for (size_t i = 0; i < interned.size(); ++i) {
    if (interned[i] == key) return last_interned = static_cast<uint16_t>(i + 1);
  }
  if (interned.size() == UINT16_MAX) {
    fail("more than " + std::to_string(UINT16_MAX) + " different icon and module names; " + quoted(text) +
         " is not kept");
    return 0;
  }
  interned.emplace_back(key);
  return last_interned = static_cast<uint16_t>(interned.size());
}

int Host::Impl::pointer_id(const void* p) {
  return pointer_ids.emplace(p, static_cast<int>(pointer_ids.size()) + 1).first->second;
}

int Host::Impl::function_id(const void* p) {
  return function_ids.emplace(p, static_cast<int>(function_ids.size()) + 1).first->second;
}

}  // namespace tamrel_host
