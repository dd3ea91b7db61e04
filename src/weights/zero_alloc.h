// Every allocation of the plug-in: zero-filled, freed with zero_free.
#ifndef TAMREL_WEIGHTS_ZERO_ALLOC_H
#define TAMREL_WEIGHTS_ZERO_ALLOC_H

#include <stddef.h>
#include <stdint.h>

// The smallest request that fails: a 32-bit process can never have a block of 2 GiB.
constexpr uint64_t ALLOC_LIMIT_BYTES = uint64_t{1} << 31;

// `count` zero-filled elements of `size` bytes, or none. Requests of ALLOC_LIMIT_BYTES or more
// fail on every build.
void* zero_alloc(size_t count, size_t size);
void zero_free(void* block);

// The C runtime's blocks behind zero_alloc, asked only for requests below 2 GiB. They stand in
// a file of their own (raw_alloc.cpp) so that a test can link the plug-in with others.
void* raw_alloc(size_t count, size_t size);
void raw_free(void* block);

#endif
