#include "weights/table_lines.h"

#include <string.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// A regular file opened for reading in binary mode, with the line ends folded here, so that
// every C runtime reads the same bytes. Anything else (a directory, a pipe, a device) would read
// as an empty table, or never end.
FILE* open_regular_file(const char* path) {
#if defined(_WIN32)
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return nullptr;
  struct _stat info;
  if (_fstat(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    fclose(file);
    return nullptr;
  }
  return file;
#else
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
#endif
}

}  // namespace

int open_table_lines(TableLineReader* reader, const char* path) {
  reader->pos = 0;
  reader->len = 0;
  reader->file = open_regular_file(path);
  return reader->file != nullptr;
}

void close_table_lines(TableLineReader* reader) {
  if (reader->file != nullptr) fclose(reader->file);
  reader->file = nullptr;
}

namespace {

int refill(TableLineReader* reader) {
  reader->pos = 0;
  reader->len = static_cast<int>(fread(reader->buffer, 1, sizeof reader->buffer, reader->file));
  return reader->len > 0;
}

// The next byte, or -1 at the end of the file.
int take(TableLineReader* reader) {
  if (reader->pos == reader->len && !refill(reader)) return -1;
  return reader->buffer[reader->pos++];
}

int peek(TableLineReader* reader) {
  if (reader->pos == reader->len && !refill(reader)) return -1;
  return reader->buffer[reader->pos];
}

}  // namespace

int next_table_line(TableLineReader* reader, char* line, int* cut) {
  int n = 0;
  *cut = 0;
  if (peek(reader) < 0) {
    line[0] = '\0';
    return 0;
  }
  // Fast path: the whole line, with its line feed, is in the buffer.
  const unsigned char* begin = reader->buffer + reader->pos;
  const unsigned char* lf =
      static_cast<const unsigned char*>(memchr(begin, '\n', static_cast<size_t>(reader->len - reader->pos)));
  if (lf != nullptr) {
    int length = static_cast<int>(lf - begin);  // without the line feed
    if (length > 0 && lf[-1] == '\r') --length;
    const int keep = length + 1 <= TABLE_LINE_CHARS ? length : TABLE_LINE_CHARS;
    memcpy(line, begin, static_cast<size_t>(keep));
    n = keep;
    if (length + 1 <= TABLE_LINE_CHARS) {
      line[n++] = '\n';
    } else {
      *cut = 1;
    }
    line[n] = '\0';
    reader->pos = static_cast<int>(lf - reader->buffer) + 1;
    return 1;
  }
  // Slow path: the line runs over the end of the buffer or to the end of the file.
  for (;;) {
    int c = take(reader);
    if (c < 0) break;
    if (c == '\r' && peek(reader) == '\n') c = take(reader);
    if (n < TABLE_LINE_CHARS) {
      line[n++] = static_cast<char>(c);
    } else {
      *cut = 1;
    }
    if (c == '\n') break;
  }
  line[n] = '\0';
  return 1;
}
