// The message that ends the reading of a weight table.
#ifndef TAMREL_WEIGHTS_LOAD_REPORT_H
#define TAMREL_WEIGHTS_LOAD_REPORT_H

#include <stdint.h>

constexpr int LOAD_REPORT_SIZE = 96;

// The text for a table that declared `declared` values of which `found` were read, into `text`
// (`size` bytes): 1 with "N values loaded succesfully." when every declared value was found and
// there was one at least, 0 with the warning otherwise.
int load_report_text(uint32_t declared, uint32_t found, char* text, int size);

#endif
