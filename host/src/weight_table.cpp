/*
 * Checks a weight table and writes it as text: the name, the count and then each weight, one to a
 * line. The text function tests nothing itself, so names and weights have to pass the check first.
 */
#include "tamrel_host/weight_table.h"

#include <cmath>

#include "shortest_decimal.h"
#include "tamrel_host/text.h"

namespace tamrel_host {

std::string weight_table_problem(const std::string& name, const std::vector<float>& weights) {
  if (name.empty()) return "the name is empty";
  for (const char c : name) {
    if (c == '\n' || c == '\r') return "the name \"" + escaped(name) + "\" holds a line end";
    if (c == '\x1a') return "the name \"" + escaped(name) + "\" holds a Ctrl-Z, which ends a table";
  }
  for (size_t i = 0; i < weights.size(); ++i) {
    if (!std::isfinite(weights[i]))
      return "weight " + std::to_string(i) + " is " + float_text(weights[i]) + ", which a table cannot hold";
  }
  return {};
}

std::string weight_table_text(const std::string& name, const std::vector<float>& weights) {
  std::string text;
  // Only a guess at the size: a longer text still fits, as the string grows.
  text.reserve(name.size() + 24 + weights.size() * 10);
  text += name;
  text += '\n';
  text += std::to_string(weights.size());
  text += '\n';
  // One character beyond the longest number, for the line end.
  char number[kLongestDecimal + 1];
  for (const float weight : weights) {
    char* end = write_shortest(number, weight);
    *end++ = '\n';
    text.append(number, end);
  }
  return text;
}

}  // namespace tamrel_host
