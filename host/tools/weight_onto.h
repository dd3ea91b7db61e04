// A weight map carried from a source's vertices onto a target's points by position: exact, then
// the nearest within a tolerance. A source such as glTF splits points at seams and reorders
// them, so every target point is accounted for: matched to one vertex, to several copies that
// agree, to copies that disagree, or to none. The result does not depend on the order of the
// source's vertices, nor on how many copies of a vertex there are when they agree.
#ifndef TAMREL_HOST_TOOLS_WEIGHT_ONTO_H
#define TAMREL_HOST_TOOLS_WEIGHT_ONTO_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tamrel_host {

enum class CopyMerge { None, Mean, Max };

struct OntoOptions {
  double tolerance = 1e-6;            // of the target's size, the diagonal of its bounding box
  std::optional<float> missing;       // the weight of a point no vertex matches; none: a failure
  CopyMerge merge = CopyMerge::None;  // how copies that disagree are merged; None: a failure
};

// Copies of one position agree when their weights are at most this far apart.
constexpr float kCopiesAgree = 1e-6f;

struct OntoResult {
  std::vector<float> weights;  // one a target point
  double size = 0;             // the target's size
  double tolerance = 0;        // the distance a match may have
  size_t exact = 0;            // points matched at their very position
  size_t near = 0;             // points matched within the tolerance, not exactly
  size_t single = 0;           // matched to one source vertex
  size_t agreeing = 0;         // matched to several copies that agree
  size_t disagreeing = 0;      // matched to copies that disagree
  size_t unmatched = 0;
  float widest_spread = 0;     // of the copies that disagree
  size_t widest_point = 0;     // the target point where they disagree most
  size_t first_unmatched = 0;  // the first target point no vertex matches
};

// `source` and `target` hold x, y, z of each vertex and point; `weights` one a source vertex.
OntoResult map_onto(const std::vector<double>& source, const std::vector<float>& weights,
                    const std::vector<double>& target, const OntoOptions& options);

}  // namespace tamrel_host

#endif
