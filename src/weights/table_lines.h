// Reading a weight table line by line: every physical line of the file is one table line, of
// which the first 20 characters are used. A carriage return before a line feed is part of the
// line end on every build.
#ifndef TAMREL_WEIGHTS_TABLE_LINES_H
#define TAMREL_WEIGHTS_TABLE_LINES_H

#include <stdint.h>
#include <stdio.h>

constexpr int TABLE_LINE_CHARS = 20;

struct TableLineReader {
  FILE* file;
  unsigned char buffer[1 << 16];
  int pos;
  int len;
};

// Opens `path` for reading; 0 when it cannot be opened or is not a regular file (a directory,
// a pipe, a device), which then is not read at all.
int open_table_lines(TableLineReader* reader, const char* path);
void close_table_lines(TableLineReader* reader);

// The next line into `line` (21 bytes, NUL-terminated): the whole line with its line feed when
// it has at most 20 characters with it, else its first 20 characters and the rest of the line is
// skipped (`*cut` is then 1). Gives 0 at the end of the file, when no character is left.
int next_table_line(TableLineReader* reader, char* line, int* cut);

#endif
