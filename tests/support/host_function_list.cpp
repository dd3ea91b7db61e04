/*
 * Reads the tab-separated table under the source directory, one row a line, skipping blank lines
 * and # comments.
 */
#include "support/host_function_list.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::vector<ListedFunction> host_function_list() {
  std::vector<ListedFunction> rows;
  std::ifstream in(std::string(TAMREL_SOURCE_DIR) + "/host/data/host_functions.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ListedFunction row;
    std::string group;
    std::getline(fields, group, '\t');
    std::getline(fields, row.name, '\t');
    std::getline(fields, row.use, '\t');
    // Base 16, with or without 0x; text that is no number gives 0.
    row.group = static_cast<int32_t>(std::strtol(group.c_str(), nullptr, 16));
    rows.push_back(row);
  }
  return rows;
}
