// Weight tables (*.wt) as the stand-in's tools write them: line 1 the name, line 2 the count,
// then one weight a line in the shortest text that reads back as the same float, so that the
// plug-in loads every weight bit for bit.
#ifndef TAMREL_HOST_WEIGHT_TABLE_H
#define TAMREL_HOST_WEIGHT_TABLE_H

#include <cstddef>
#include <string>
#include <vector>

namespace tamrel_host {

// The plug-in keeps this many characters of a table's name line.
constexpr size_t kKeptTableName = 20;

// What keeps `name` and `weights` from making a table the plug-in reads back as they are: a
// line end or a Ctrl-Z in the name (the name line would end, or the table, early), an empty
// name, a NaN or infinite weight (the plug-in reads no such words). Empty when there is none.
std::string weight_table_problem(const std::string& name, const std::vector<float>& weights);

// The table's text; `weights` must pass weight_table_problem. LF line ends.
std::string weight_table_text(const std::string& name, const std::vector<float>& weights);

}  // namespace tamrel_host

#endif
