// "Export weights...": the shown map written as a weight table, the weights as the weight tool
// handed them over (in the shortest text that reads back bit for bit), the name and count lines
// as the plug-in reads them, so that check-wt and "Load from ASCII" read the same map back.
#ifndef TAMREL_VIEW_WEIGHTS_EXPORT_H
#define TAMREL_VIEW_WEIGHTS_EXPORT_H

#include <string>

#include "map_weights.h"
#include "tamrel_host/host.h"

namespace tamrel_view {

// The map's name as the panel's summary line shows it ("WEIGHT: NAME POINTS: ..."), without the
// line feed a name read from a table ends with; empty when the line shows none.
std::string summary_name(const std::string& summary);

// Writes the table whole to `path`; empty on success, else what went wrong.
std::string export_weights(const tamrel_host::Host& host, const MapWeights& weights, tamrel_host::Handle object,
                           const std::string& path);

}  // namespace tamrel_view

#endif
