// How much of the memory a process may take it has not taken: told with a crash, so that a
// plug-in that ran out of memory is said to have.
#ifndef TAMREL_VALIDATE_MEMORY_LEFT_H
#define TAMREL_VALIDATE_MEMORY_LEFT_H

#include <cstdint>
#include <string>

namespace tamrel_validate {

constexpr uint64_t kMemoryUnbounded = UINT64_MAX;

// Bytes this process can still take before its bound: below the address space limit (POSIX),
// the job's memory limit and the free address space (Windows). kMemoryUnbounded where there is
// no bound or it cannot be told. Safe in a crash handler: no allocation, no lock.
uint64_t memory_left();

// The line a crash report gives for a crash with `left` bytes left: none while there was room.
std::string memory_left_line(uint64_t left);

}  // namespace tamrel_validate

#endif
