// The shown map written as a weight table: see weights_export.h.
#include "weights_export.h"

#include "tamrel_host/weight_table.h"
#include "tamrel_host/whole_file.h"

namespace tamrel_view {

std::string summary_name(const std::string& summary) {
  const std::string start = "WEIGHT: ", end = " POINTS: ";
  const size_t at = summary.rfind(end);
  if (summary.rfind(start, 0) != 0 || at == std::string::npos || at < start.size()) return {};
  std::string name = summary.substr(start.size(), at - start.size());
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

std::string export_weights(const tamrel_host::Host& host, const MapWeights& weights, tamrel_host::Handle object,
                           const std::string& path) {
  if (!weights.known()) return "no weights to write: " + weights.why_not();
  std::string name = summary_name(host.summary_line());
  // A created map has no name: the table is named after its object.
  if (name.empty() && object != nullptr) name = host.object_name(object);
  if (const std::string why = tamrel_host::weight_table_problem(name, weights.weights()); !why.empty()) return why;
  std::string error;
  if (!tamrel_host::write_whole_file(path, tamrel_host::weight_table_text(name, weights.weights()), &error))
    return "cannot write " + path + ": " + error;
  return {};
}

}  // namespace tamrel_view
