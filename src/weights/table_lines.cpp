#include "weights/table_lines.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <charconv>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "weights/decimal_text.h"
#include "weights/find_byte.h"

namespace {

// A regular file opened for reading in binary mode, with the line ends folded here, so that
// every C runtime reads the same bytes. Anything else (a directory, a pipe, a device) would read
// as an empty table, or never end. The descriptor is read straight into the reader's buffer: a
// stream would read most of each block into the buffer and the rest through a buffer of its
// own, two reads of the file and a copy for every block, on both C runtimes.
int open_regular_file(const char* path) {
#if defined(_WIN32)
  const int fd = _open(path, _O_RDONLY | _O_BINARY);
  if (fd < 0) return -1;
  struct _stat info;
  if (_fstat(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
  return fd;
#else
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
#endif
}

// Up to `size` bytes of the file at `to`: the number read, 0 at its end or on an error.
size_t read_file(int fd, char* to, size_t size) {
#if defined(_WIN32)
  const int got = _read(fd, to, static_cast<unsigned>(size));
#else
  const ssize_t got = read(fd, to, size);
#endif
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// A plain value line of at most nine digits, as most are: the digits summed in 32 bits, one at
// a time, and converted exactly, as plain_value_line has them, and divided once by an exact
// power of ten, which gives the same value. A shorter loop than that of plain_value_line, which
// pays on both builds and most on a 32-bit one, where a 64-bit sum takes a pair of registers.
// False for any other line.
inline bool short_value_line(const char* p, double* value, const char** next) {
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  uint32_t digits = 0;
  unsigned d = 0;
  const char* const digits_begin = p;
  for (; (d = static_cast<unsigned>(*p - '0')) <= 9; ++p) digits = digits * 10 + d;
  int count = static_cast<int>(p - digits_begin);
  int frac = 0;
  if (*p == '.') {
    const char* const frac_begin = ++p;
    for (; (d = static_cast<unsigned>(*p - '0')) <= 9; ++p) digits = digits * 10 + d;
    frac = static_cast<int>(p - frac_begin);
    count += frac;
  }
  // Below 10^9 the sum has not wrapped; with a sign and a point such a line is well within 20
  // characters.
  if (count == 0 || count > 9) return false;
  if (*p == '\n') {
    *next = p + 1;
  } else if (*p == '\r' && p[1] == '\n') {
    *next = p + 2;
  } else {
    return false;
  }
  const double m = static_cast<double>(static_cast<int32_t>(digits)) / kExactPowersOfTen[frac];
  *value = negative ? -m : m;
  return true;
}

// A plain value line at `p` in the buffer: [sign] digits [. digits] right before its line end, at
// most 20 characters. With at most 15 significant digits its value is exact, one division of two
// exactly representable doubles; with more, from_chars converts the digits where they lie (such a
// short number without an exponent is always in range). `next` is set to the start of the next
// line. The NUL behind the bytes read ends every scan. Any other line gives false and is read
// the long way.
inline bool plain_value_line(const char* p, double* value, const char** next) {
  if (short_value_line(p, value, next)) return true;
  const char* const begin = p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  const char* const digits_begin = p;
  uint64_t digits = 0;
  p = accumulate_digits(p, &digits);
  int count = static_cast<int>(p - digits_begin);
  int frac = 0;
  if (*p == '.') {
    const char* const frac_begin = ++p;
    p = accumulate_digits(p, &digits);
    frac = static_cast<int>(p - frac_begin);
    count += frac;
  }
  if (count == 0 || p - begin > TABLE_LINE_CHARS) return false;
  if (*p == '\n') {
    *next = p + 1;
  } else if (*p == '\r' && p[1] == '\n') {
    *next = p + 2;
  } else {
    return false;
  }
  double m = 0.0;
  // At most 19 digits cannot overflow; below 10^15 is at most 15 significant ones.
  if (count > 19 || !exact_decimal_value(digits, -frac, &m)) {
    std::from_chars(digits_begin, p, m, std::chars_format::general);
  }
  *value = negative ? -m : m;
  return true;
}

// Reads on behind the bytes kept in the buffer until it is full or the table has ended: at the
// end of the file, or at a Ctrl-Z, which ends a text read on Windows and is the end of the table
// on every build.
void fill(TableLineReader* reader) {
  while (!reader->at_end && reader->len < TABLE_READ_BYTES) {
    char* const to = reader->buffer + reader->len;
    const size_t got = read_file(reader->fd, to, static_cast<size_t>(TABLE_READ_BYTES - reader->len));
    if (got == 0) {
      reader->at_end = 1;
      break;
    }
    const char* eot = find_byte(to, TABLE_END_OF_TEXT, got);
    if (eot != nullptr) {
      reader->len += static_cast<int>(eot - to);
      reader->at_end = 1;
    } else {
      reader->len += static_cast<int>(got);
    }
  }
  reader->buffer[reader->len] = '\0';
}

// Empties the buffer and reads on: 0 when nothing is left.
int refill(TableLineReader* reader) {
  reader->pos = 0;
  reader->len = 0;
  fill(reader);
  return reader->len != 0;
}

// Skips the rest of a line that does not fit in the buffer, up to and with its line feed.
void skip_long_line(TableLineReader* reader) {
  while (refill(reader)) {
    const char* lf = static_cast<const char*>(memchr(reader->buffer, '\n', static_cast<size_t>(reader->len)));
    if (lf != nullptr) {
      reader->pos = static_cast<int>(lf - reader->buffer) + 1;
      return;
    }
  }
}

enum LineFound { NO_LINE, WHOLE_LINE, LONGER_THAN_BUFFER };

// Brings the next line whole into the buffer: WHOLE_LINE with [*begin, *end) the line without its
// line end (a carriage return before the line feed is not part of it). LONGER_THAN_BUFFER when it
// does not fit: it then starts the buffer, which holds no line feed, and the rest is still to be
// read. NO_LINE at the end of the table.
LineFound find_line(TableLineReader* reader, const char** begin, const char** end) {
  if (reader->pos == reader->len && !refill(reader)) return NO_LINE;
  const char* start = reader->buffer + reader->pos;
  const char* lf = static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(reader->len - reader->pos)));
  if (lf == nullptr && !reader->at_end) {
    // The line runs over the end of the buffer: move it to the front and read on behind it.
    const int kept = reader->len - reader->pos;
    memmove(reader->buffer, start, static_cast<size_t>(kept));
    reader->pos = 0;
    reader->len = kept;
    fill(reader);
    start = reader->buffer;
    lf = static_cast<const char*>(memchr(start + kept, '\n', static_cast<size_t>(reader->len - kept)));
  }
  *begin = start;
  if (lf != nullptr) {
    *end = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
    reader->pos = static_cast<int>(lf - reader->buffer) + 1;
    return WHOLE_LINE;
  }
  if (reader->at_end) {
    // The last line, with no line feed after it.
    *end = reader->buffer + reader->len;
    reader->pos = reader->len;
    return WHOLE_LINE;
  }
  return LONGER_THAN_BUFFER;
}

LongNumber long_number;  // one line is read at a time

// Reads the rest of a line longer than the buffer, which starts it, through its line feed, and
// gives its number in the short form in reader->long_line.
void read_long_line(TableLineReader* reader, TableLine* line, int integer) {
  long_number_start(&long_number, integer);
  const char* p = reader->buffer;
  for (;;) {
    const char* const end = reader->buffer + reader->len;
    const char* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* const stop = lf != nullptr ? lf : end;
    for (; p < stop && !(long_number.part == LONG_NUMBER_DONE && long_number.rest); ++p) {
      long_number_take(&long_number, *p);
    }
    if (lf != nullptr) {
      reader->pos = static_cast<int>(lf - reader->buffer) + 1;
      break;
    }
    if (!refill(reader)) break;
    p = reader->buffer;
  }
  long_number_write(&long_number, reader->long_line);
  line->text = reader->long_line;
  line->length = static_cast<int>(strlen(reader->long_line));
  line->over_buffer = 1;
  line->rest = long_number.rest;
}

// Clears `line` and brings the next line into the buffer, as find_line.
LineFound start_line(TableLineReader* reader, TableLine* line, const char** begin, const char** end) {
  line->text = reader->buffer;
  line->length = 0;
  line->line_feed = 0;
  line->cut = 0;
  line->over_buffer = 0;
  line->rest = 0;
  return find_line(reader, begin, end);
}

}  // namespace

int open_table_lines(TableLineReader* reader, const char* path) {
  reader->pos = 0;
  reader->len = 0;
  reader->at_end = 0;
  reader->buffer[0] = '\0';
  reader->fd = open_regular_file(path);
  return reader->fd >= 0;
}

void close_table_lines(TableLineReader* reader) {
#if defined(_WIN32)
  if (reader->fd >= 0) _close(reader->fd);
#else
  if (reader->fd >= 0) close(reader->fd);
#endif
  reader->fd = -1;
}

int next_table_line_view(TableLineReader* reader, TableLine* line) {
  const char* begin = nullptr;
  const char* end = nullptr;
  const LineFound found = start_line(reader, line, &begin, &end);
  if (found == NO_LINE) return 0;
  if (found == LONGER_THAN_BUFFER) {
    memcpy(reader->long_line, begin, TABLE_LINE_CHARS);
    skip_long_line(reader);
    line->text = reader->long_line;
    line->length = TABLE_LINE_CHARS;
    line->cut = 1;
    return 1;
  }
  const int length = static_cast<int>(end - begin);
  const int with_line_feed = reader->buffer[reader->pos - 1] == '\n';
  line->text = begin;
  line->cut = with_line_feed ? length >= TABLE_LINE_CHARS : length > TABLE_LINE_CHARS;
  line->line_feed = with_line_feed && !line->cut;
  line->length = line->cut ? TABLE_LINE_CHARS : length;
  return 1;
}

int next_table_line(TableLineReader* reader, char* line, int* cut) {
  TableLine view;
  if (!next_table_line_view(reader, &view)) {
    line[0] = '\0';
    *cut = 0;
    return 0;
  }
  int n = view.length;
  memcpy(line, view.text, static_cast<size_t>(n));
  if (view.line_feed) line[n++] = '\n';
  line[n] = '\0';
  *cut = view.cut;
  return 1;
}

int next_whole_table_line(TableLineReader* reader, TableLine* line, int integer) {
  const char* begin = nullptr;
  const char* end = nullptr;
  const LineFound found = start_line(reader, line, &begin, &end);
  if (found == NO_LINE) return 0;
  if (found == LONGER_THAN_BUFFER) {
    read_long_line(reader, line, integer);
  } else {
    line->text = begin;
    line->length = static_cast<int>(end - begin);
  }
  return 1;
}

int read_table_count(TableLineReader* reader, int32_t* count, int* digits) {
  *count = 0;
  if (digits != nullptr) *digits = 0;
  TableLine line;
  if (!next_whole_table_line(reader, &line, 1)) return 0;
  // The count's digits in their short form, which converts to the same value.
  char text[LONG_NUMBER_TEXT_SIZE];
  if (line.over_buffer) {
    memcpy(text, line.text, static_cast<size_t>(line.length) + 1);
  } else {
    long_number_start(&long_number, 1);
    for (int i = 0; i < line.length && long_number.part != LONG_NUMBER_DONE; ++i) {
      long_number_take(&long_number, line.text[i]);
    }
    long_number_write(&long_number, text);
  }
  *count = parse_decimal_int(text);
  if (digits != nullptr) *digits = text[0] != '\0';
  return 1;
}

uint32_t read_table_values(TableLineReader* reader, float* values, uint32_t count) {
  return read_table_values_seen(reader, values, count, nullptr, nullptr);
}

uint32_t read_table_values_seen(TableLineReader* reader, float* values, uint32_t count, table_value_seen_fn seen,
                                void* context) {
  uint32_t read = 0;
  while (read < count) {
    // Most lines are a plain number: where it stops, the line ends, and the line needs no search
    // of its own. Whoever looks at every line gets each one whole. The position stays in a local
    // while plain lines follow each other.
    if (seen == nullptr && values != nullptr) {
      const char* p = reader->buffer + reader->pos;
      const char* const end = reader->buffer + reader->len;
      const char* next = nullptr;
      double value = 0.0;
      while (read < count && p < end && plain_value_line(p, &value, &next)) {
        values[read++] = static_cast<float>(value);
        p = next;
      }
      reader->pos = static_cast<int>(p - reader->buffer);
      if (read == count) break;
    }
    TableLine line;
    if (!next_whole_table_line(reader, &line, 0)) break;
    const char* stop = line.text;
    const auto weight = static_cast<float>(parse_decimal_double(line.text, line.text + line.length, &stop));
    if (values != nullptr) values[read] = weight;
    if (seen != nullptr) seen(context, read, &line, stop, weight);
    ++read;
  }
  return read;
}
