// A weight table read strictly, for writing it into an object file: every line as it should be.
#ifndef TAMREL_HOST_TOOLS_STRICT_WEIGHT_TABLE_H
#define TAMREL_HOST_TOOLS_STRICT_WEIGHT_TABLE_H

#include <string>
#include <vector>

namespace tamrel_host {

struct StrictWeightTable {
  std::string name;
  std::vector<float> weights;
};

// The name line, a count line and exactly that many value lines, each wholly a finite decimal
// number (blanks around it allowed), narrowed to a float as the plug-in does. LF or CR LF line
// ends. Throws InputError naming the file and the line.
StrictWeightTable read_strict_weight_table(const std::string& path);

}  // namespace tamrel_host

#endif
