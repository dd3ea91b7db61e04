/*
 * Turns the byte tables compiled into the program into strings on the first call and hands out
 * that same list from then on; the writer walks it and stops at the first file that fails.
 */
#include "example_files.h"

#include <filesystem>
#include <fstream>

namespace tamrel_validate {

namespace {
struct Embedded {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};
#include "example_files.inc"  // kEmbedded: the files of examples/ that the checks use
}  // namespace

const std::vector<ExampleFile>& example_files() {
  static const std::vector<ExampleFile> files = [] {
    std::vector<ExampleFile> all;
    for (const Embedded& e : kEmbedded) {
      all.push_back({e.name, std::string(reinterpret_cast<const char*>(e.bytes), e.size)});
    }
    return all;
  }();
  return files;
}

bool write_example_files(const std::string& dir) {
  for (const ExampleFile& f : example_files()) {
    const std::filesystem::path path = std::filesystem::path(dir) / f.name;
    std::error_code ignored;
    // A name may hold a folder ("check-wt/odd.wt"); if making it fails, the stream below fails
    // too.
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << f.bytes;
    if (!out) return false;
  }
  return true;
}

}  // namespace tamrel_validate
