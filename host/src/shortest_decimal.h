// Numbers written as std::to_chars writes them in its shortest form: the fewest significant
// digits that read back as the same double or float, fixed ([-]I.F) unless the scientific form
// (M[.M]e±XX) is shorter; nan, inf, -0 as such. The short decimals most coordinates are come out
// faster than to_chars writes them; any other number, and every float, through it.
#ifndef TAMREL_HOST_SHORTEST_DECIMAL_H
#define TAMREL_HOST_SHORTEST_DECIMAL_H

#include <cstddef>

namespace tamrel_host {

constexpr size_t kLongestDecimal = 32;  // a double takes at most 24 characters

// Each writes at most kLongestDecimal characters at `out` and gives the end.
char* write_shortest(char* out, double value);
char* write_shortest(char* out, float value);

}  // namespace tamrel_host

#endif
