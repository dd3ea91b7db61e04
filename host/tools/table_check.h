// check-wt: what the plug-in would make of a weight table, told before the user loads it.
#ifndef TAMREL_HOST_TOOLS_TABLE_CHECK_H
#define TAMREL_HOST_TOOLS_TABLE_CHECK_H

#include <iosfwd>
#include <string>

// Reads `path` with the plug-in's own line reader and number parser, the way "Load from ASCII"
// does, and prints the name, the declared and found counts, every weight outside 0 to 1, every
// value line and a count line that is not wholly a number (what was read of it and what was
// ignored), every line cut after 20 characters and the message the plug-in would show. Gives 0
// when the plug-in would report success, 1 when it would warn or, in a 32-bit host, may not be
// able to allocate the table, 2 when the file cannot be opened, 3 when it would report success
// but some weight or the count is not what the file says.
int check_weight_table(const std::string& path, std::ostream& out);

#endif
