#include "weights/zero_alloc.h"

#include <stdint.h>
#include <stdlib.h>

void* zero_alloc(size_t count, size_t size) {
  const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size);
  if (size != 0 && bytes / size != count) return nullptr;
  if (bytes >= ALLOC_LIMIT_BYTES) return nullptr;
  // NOLINTNEXTLINE(clang-analyzer-optin.portability.UnixAPI): both C runtimes answer a block for 0
  return calloc(count, size);
}

void zero_free(void* block) { free(block); }
