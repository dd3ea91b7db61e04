#include <stdlib.h>

#include "weights/zero_alloc.h"

void* raw_alloc(size_t count, size_t size) {
  // NOLINTNEXTLINE(clang-analyzer-optin.portability.UnixAPI): both C runtimes answer a block for 0
  return calloc(count, size);
}

void raw_free(void* block) { free(block); }
