/*
 * Cuts a failing list of steps down by proposing shorter lists and keeping the first that still
 * fails. shrink_steps builds the candidates with part, and Trials puts them to still_fails in
 * waves and remembers the verdicts. Both phases share one Trials, so a list judged while cutting
 * chunks is not run again when single steps are taken out.
 */
#include "session_shrinker.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tamrel_validate {

namespace {

class Trials {
 public:
  // At least 1: with 0 each wave would stay empty and first_failing would never move on.
  Trials(size_t at_once, const StillFails& still_fails) : at_once_(std::max<size_t>(at_once, 1)), fails_(still_fails) {}

  // The first of the candidates, in their order, that still fails.
  std::optional<Steps> first_failing(const std::vector<Steps>& candidates) {
    for (size_t from = 0; from < candidates.size();) {
      std::vector<Steps> wave;
      size_t to = from;
      for (; to < candidates.size() && wave.size() < at_once_; ++to) {
        if (known_.count(candidates[to]) == 0) wave.push_back(candidates[to]);
      }
      if (!wave.empty()) {
        const std::vector<bool> fails = fails_(wave);
        tried_ += wave.size();
        // A verdict missing from the answer counts as not failing.
        for (size_t i = 0; i < wave.size(); ++i) known_[wave[i]] = i < fails.size() && fails[i];
      }
      for (; from < to; ++from) {
        if (known_[candidates[from]]) return candidates[from];
      }
    }
    return std::nullopt;
  }

  size_t tried() const { return tried_; }

 private:
  size_t at_once_;
  const StillFails& fails_;
  std::map<Steps, bool> known_;
  size_t tried_ = 0;
};

Steps part(const Steps& steps, size_t from, size_t to, bool keep) {
  Steps kept;
  for (size_t i = 0; i < steps.size(); ++i) {
    if ((i >= from && i < to) == keep) kept.push_back(steps[i]);
  }
  return kept;
}

}  // namespace

Shrunk shrink_steps(const Steps& steps, size_t at_once, const StillFails& still_fails) {
  Trials trials(at_once, still_fails);
  Steps now = steps;
  // In chunks: each chunk alone, then everything but each chunk; smaller chunks when neither fails.
  for (size_t chunks = 2; now.size() >= 2;) {
    chunks = std::min(chunks, now.size());
    std::vector<Steps> candidates;
    // Integer division leaves no step out or doubled: 7 steps in 3 chunks give [0, 2), [2, 4) and
    // [4, 7).
    for (size_t k = 0; k < chunks; ++k)
      candidates.push_back(part(now, now.size() * k / chunks, now.size() * (k + 1) / chunks, true));
    // With 2 chunks, everything but one chunk is just the other chunk, already a candidate.
    if (chunks > 2) {
      for (size_t k = 0; k < chunks; ++k)
        candidates.push_back(part(now, now.size() * k / chunks, now.size() * (k + 1) / chunks, false));
    }
    const std::optional<Steps> smaller = trials.first_failing(candidates);
    if (smaller) {
      const bool one_chunk = std::find(candidates.begin(), candidates.begin() + static_cast<long>(chunks), *smaller) !=
                             candidates.begin() + static_cast<long>(chunks);
      // A lone chunk starts over with halves. After one chunk is dropped the count falls by one,
      // which keeps the chunk size: 8 steps in 4 chunks become 6 in 3.
      chunks = one_chunk ? 2 : std::max<size_t>(chunks - 1, 2);
      now = *smaller;
      continue;
    }
    if (chunks == now.size()) break;
    chunks = std::min(now.size(), chunks * 2);
  }
  // One step at a time, until a whole round takes none out.
  for (bool taken = true; taken;) {
    // Each removal starts a new round from the first step, since a step needed before may be spare
    // now.
    std::vector<Steps> candidates;
    for (size_t i = 0; i < now.size(); ++i) candidates.push_back(part(now, i, i + 1, false));
    const std::optional<Steps> smaller = trials.first_failing(candidates);
    taken = smaller.has_value();
    if (taken) now = *smaller;
  }
  return {now, trials.tried()};
}

}  // namespace tamrel_validate
