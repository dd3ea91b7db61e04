// Shrinking a failing session to a minimal one: the steps taken out in chunks, halves first and
// smaller ones after (delta debugging), then one at a time until no single step can be taken
// out and the session still fail the same way.
#ifndef TAMREL_VALIDATE_SESSION_SHRINKER_H
#define TAMREL_VALIDATE_SESSION_SHRINKER_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tamrel_validate {

using Steps = std::vector<std::string>;

// Tells for each candidate whether it still fails the same way; the candidates of one call may
// be tried at once.
using StillFails = std::function<std::vector<bool>(const std::vector<Steps>& candidates)>;

struct Shrunk {
  Steps steps;       // no single step of them can be taken out with the failure kept
  size_t tried = 0;  // candidates tried
};

// Shrinks `steps`, which fail. Candidates are tried in a fixed order, up to `at_once` in a call of
// `still_fails`, and the first one in that order that still fails is taken, so that the result
// does not depend on `at_once`; none is tried twice.
Shrunk shrink_steps(const Steps& steps, size_t at_once, const StillFails& still_fails);

}  // namespace tamrel_validate

#endif
