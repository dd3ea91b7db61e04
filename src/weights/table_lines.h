// Reading a weight table line by line: every physical line of the file is one table line, of
// which the first 20 characters are used. A carriage return before a line feed is part of the
// line end on every build. Nothing here calls the host.
#ifndef TAMREL_WEIGHTS_TABLE_LINES_H
#define TAMREL_WEIGHTS_TABLE_LINES_H

#include <stdint.h>
#include <stdio.h>

constexpr int TABLE_LINE_CHARS = 20;
constexpr int TABLE_READ_BYTES = 1 << 16;

struct TableLineReader {
  FILE* file;
  int pos;
  int len;
  int at_end;  // the file has given its last byte
  // The first characters of a line longer than the buffer, kept while the rest is skipped.
  char long_line[TABLE_LINE_CHARS];
  // One byte more than is read, for a NUL after the bytes read.
  char buffer[TABLE_READ_BYTES + 1];
};

// One table line as it lies in the reader's buffer: valid until the next read.
struct TableLine {
  const char* text;  // the characters used, without the line end
  int length;        // at most 20
  int line_feed;     // 1 when the line, line feed included, fits in 20 characters
  int cut;           // 1 when characters of the line were left unread
};

// Opens `path` for reading; 0 when it cannot be opened or is not a regular file (a directory,
// a pipe, a device), which then is not read at all.
int open_table_lines(TableLineReader* reader, const char* path);
void close_table_lines(TableLineReader* reader);

// The next line: 0 at the end of the file, when no character is left.
int next_table_line_view(TableLineReader* reader, TableLine* line);

// The next line into `line` (21 bytes, NUL-terminated): the whole line with its line feed when
// it has at most 20 characters with it, else its first 20 characters and the rest of the line is
// skipped (`*cut` is then 1). Gives 0 at the end of the file, when no character is left.
int next_table_line(TableLineReader* reader, char* line, int* cut);

// Reads up to `count` value lines, each converted as a decimal number and narrowed to a float,
// into `values`: the number of lines read, fewer than `count` at the end of the file.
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
