/*
 * Refuses wrapped or oversized requests before the runtime is asked.
 */
#include "weights/zero_alloc.h"

#include <stdint.h>

void* zero_alloc(size_t count, size_t size) {
  const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size);
  // A wrapped product does not divide back to count.
  if (size != 0 && bytes / size != count) return nullptr;
  if (bytes >= ALLOC_LIMIT_BYTES) return nullptr;
  return raw_alloc(count, size);
}

void zero_free(void* block) { raw_free(block); }
