// Reading a weight table line by line: every physical line of the file is one table line. The
// name line is cut after 20 characters; the count and the value lines are read whole, of any
// length. A carriage return before a line feed is part of the line end, and a Ctrl-Z (0x1A) byte
// ends the table wherever it stands, as a text-mode read on Windows has it, on every build.
// Nothing here calls the host.
#ifndef TAMREL_WEIGHTS_TABLE_LINES_H
#define TAMREL_WEIGHTS_TABLE_LINES_H

#include <stdint.h>

#include "weights/long_number.h"

constexpr int TABLE_LINE_CHARS = 20;
constexpr int TABLE_READ_BYTES = 1 << 16;
constexpr char TABLE_END_OF_TEXT = '\x1a';

struct TableLineReader {
  int fd;  // the file's descriptor, -1 when none is open
  int pos;
  int len;
  int at_end;  // the file has given its last byte, or a Ctrl-Z ended the table
  // Of a line longer than the buffer, kept while the rest is read: the first characters of a
  // name, or the number of a count or value line in a short form with the same value.
  char long_line[LONG_NUMBER_TEXT_SIZE];
  // One byte more than is read, for a NUL after the bytes read.
  char buffer[TABLE_READ_BYTES + 1];
};

// One table line as it lies in the reader's buffer: valid until the next read.
struct TableLine {
  const char* text;  // the characters used, without the line end
  int length;        // of a name line at most 20
  int line_feed;     // a name line: 1 when the line, line feed included, fits in 20 characters
  int cut;           // a name line: 1 when characters of the line were left unread
  // A count or value line longer than the read buffer: `text` then holds only its number, in a
  // short form that converts to the same value (empty when the line holds none), and `rest` is
  // 1 when something other than blanks followed the number.
  int over_buffer;
  int rest;
};

// Opens `path` for reading; 0 when it cannot be opened or is not a regular file (a directory,
// a pipe, a device), which then is not read at all.
int open_table_lines(TableLineReader* reader, const char* path);
void close_table_lines(TableLineReader* reader);

// The next line as a name line: at most its first 20 characters. 0 at the end of the table,
// when no character is left.
int next_table_line_view(TableLineReader* reader, TableLine* line);

// The next line as a name line into `line` (21 bytes, NUL-terminated): the whole line with its
// line feed when it has at most 20 characters with it, else its first 20 characters and the rest
// of the line is skipped (`*cut` is then 1). Gives 0 at the end of the table, when no character
// is left.
int next_table_line(TableLineReader* reader, char* line, int* cut);

// The next line whole, as a count line (`integer` 1) or a value line (0). 0 at the end of the
// table, when no character is left.
int next_whole_table_line(TableLineReader* reader, TableLine* line, int integer);

// The count line, whole, converted as a decimal integer into `*count` (0 when there is no line
// or no digits). `digits`, when given, is set to 1 when the line holds a number. Gives 0 at the
// end of the table.
int read_table_count(TableLineReader* reader, int32_t* count, int* digits);

// Reads up to `count` value lines, each read whole, converted as a decimal number and narrowed
// to a float, into `values`: the number of lines read, fewer than `count` at the end of the
// table.
uint32_t read_table_values(TableLineReader* reader, float* values, uint32_t count);

// Told of every value line as it is read: its index, the line, where the number stopped in it
// (`line->text` when nothing fits) and the weight it gave.
typedef void (*table_value_seen_fn)(void* context, uint32_t index, const TableLine* line, const char* stop,
                                    float value);
// read_table_values with `seen` told of every line; `values` may be none, for a reading that
// keeps nothing.
uint32_t read_table_values_seen(TableLineReader* reader, float* values, uint32_t count, table_value_seen_fn seen,
                                void* context);

#endif
