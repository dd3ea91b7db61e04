// One reading of a weight table in a fresh process, as a user's first import gets it: the heap
// is new, so the table's memory is faulted in as it is written, and the file is read from the
// disk (scripts/bench.sh drops it from the page cache first). The plug-in's reader against a
// reader that reads the file at once and converts each line with std::from_chars, and a pass
// that only finds the line ends with memchr, alone and writing a value a line into a table. Prints "method seconds";
// scripts/bench.sh runs each method in turns with the others.
//
//   tamrel_reader_bench table VALUES FILE                        writes the table
//   tamrel_reader_bench drop FILE                                drops it from the page cache
//   tamrel_reader_bench reader|fread_from_chars|memchr|memchr_table FILE
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "bench_inputs.h"
#include "null_host.h"
#include "plugin/plugin_entry.h"
#include "weights/weight_state.h"
#include "weights/weight_table_reader.h"

namespace {

// Each method gives the number of values it read.
long plugin_reader(const char* path) {
  WeightState state;
  std::memset(&state, 0, sizeof state);
  std::snprintf(state.filename, sizeof state.filename, "%s", path);
  if (load_ascii_weights(&state) != 1) return -1;
  const long read = state.pcount;
  free_w_table(&state);
  return read;
}

// What any C++ engineer writes: the whole file in one fread, then std::from_chars line by line.
long fread_from_chars(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  std::vector<char> bytes(static_cast<size_t>(size));
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (got != bytes.size()) return -1;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))) + 1;  // the name
  long n = 0;
  p = std::from_chars(p, end, n).ptr;
  std::vector<float> table(static_cast<size_t>(n));
  long read = 0;
  while (read < n && p < end) {
    const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (line_end == nullptr) line_end = end;
    std::from_chars(p, line_end, table[static_cast<size_t>(read++)]);
    p = line_end + 1;
  }
  return read;
}

// The least any reader does: the bytes read in blocks and every line end found.
long memchr_pass(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::vector<char> buffer(1 << 16);
  long lines = 0;
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    const char* p = buffer.data();
    const char* end = p + got;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
      ++lines;
      ++p;
    }
  }
  std::fclose(f);
  return lines - 2;  // the name and the count
}

// The least a reader that keeps the values does: the bare pass, with a value a line written
// into a table of the header's count, allocated as the plug-in allocates its table (zero-filled
// by the C runtime, so that its pages are faulted in as it is written). The value is the line's
// length: no conversion. The floor of the reader's gate against the bare pass.
long memchr_table_pass(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::vector<char> buffer(1 << 16);
  size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  const char* p = buffer.data();
  const char* end = p + got;
  // The name and the count, in the first block.
  const char* name_end = static_cast<const char*>(std::memchr(p, '\n', got));
  size_t count = 0;
  if (name_end == nullptr || std::from_chars(name_end + 1, end, count).ec != std::errc()) {
    std::fclose(f);
    return -1;
  }
  p = static_cast<const char*>(std::memchr(name_end + 1, '\n', static_cast<size_t>(end - name_end - 1)));
  auto* table = static_cast<float*>(std::calloc(count, sizeof(float)));
  if (p == nullptr || table == nullptr) {
    std::fclose(f);
    std::free(table);
    return -1;
  }
  ++p;
  size_t lines = 0;
  while (got > 0) {
    const char* line_end = nullptr;
    while ((line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
      if (lines < count) table[lines] = static_cast<float>(line_end - p);
      ++lines;
      p = line_end + 1;
    }
    got = std::fread(buffer.data(), 1, buffer.size(), f);
    p = buffer.data();
    end = p + got;
  }
  std::fclose(f);
  std::free(table);
  return static_cast<long>(lines);
}

// The file's pages dropped from the page cache, written back first: the next reading of it
// comes from the disk. False when the kernel was not told.
bool drop_from_cache(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool dropped = fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  close(fd);
  return dropped;
}

struct Method {
  const char* name;
  long (*read)(const char* path);
};

const Method kMethods[] = {
    {"reader", plugin_reader},
    {"fread_from_chars", fread_from_chars},
    {"memchr", memchr_pass},
    {"memchr_table", memchr_table_pass},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "table") == 0)
    return tamrel_bench::write_table(argv[3], std::atol(argv[2])) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "drop") == 0) return drop_from_cache(argv[2]) ? 0 : 1;
  if (argc == 3) {
    // The null host answers the reader's message box; made before the clock starts.
    tamrel_bench::NullHost host(1, 1, {messiahAPI, messiahEntry, messiahExit});
    for (const Method& m : kMethods) {
      if (std::strcmp(argv[1], m.name) != 0) continue;
      const auto start = std::chrono::steady_clock::now();
      const long read = m.read(argv[2]);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (read <= 0) {
        std::fprintf(stderr, "reader bench: %s read nothing from %s\n", m.name, argv[2]);
        return 1;
      }
      std::printf("%s %.6f\n", m.name, seconds);
      return 0;
    }
  }
  std::fprintf(stderr, "usage: %s table VALUES FILE | drop FILE | reader|fread_from_chars|memchr|memchr_table FILE\n",
               argv[0]);
  return 2;
}
