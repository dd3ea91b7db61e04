// The validator's reader of plug-in files: what the built plug-in says of itself, and no read
// outside the bytes whatever they say (cut short anywhere, or with any byte of the headers
// changed).
#include "library_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/plugin_fixture.h"

using tamrel_validate::LibraryFile;

namespace {

std::vector<unsigned char> plugin_bytes() {
  std::ifstream in(plugin_path(), std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LibraryFileTest, TheBuiltPluginShowsItsThreeExports) {
  const LibraryFile file = tamrel_validate::parse_library_file(plugin_bytes());
  ASSERT_NE(file.format, LibraryFile::Format::Unknown) << file.description;
  EXPECT_TRUE(file.library) << file.description;
  std::vector<std::string> exports = file.exports;
  std::sort(exports.begin(), exports.end());
  EXPECT_EQ(exports, (std::vector<std::string>{"messiahAPI", "messiahEntry", "messiahExit"}));
}

TEST(LibraryFileTest, CutOrChangedBytesAreReadWithinTheFile) {
  const std::vector<unsigned char> whole = plugin_bytes();
  ASSERT_GT(whole.size(), 4096u);
  for (size_t length = 0; length < whole.size(); length += 1 + whole.size() / 97) {
    tamrel_validate::parse_library_file(std::vector<unsigned char>(whole.begin(), whole.begin() + length));
  }
  // Every byte of the headers set to each of a few values: offsets, counts and sizes gone wild.
  for (size_t at = 0; at < 1024; ++at) {
    for (int value : {0x00, 0x7f, 0xff}) {
      std::vector<unsigned char> changed = whole;
      changed[at] = static_cast<unsigned char>(value);
      tamrel_validate::parse_library_file(changed);
    }
  }
  const LibraryFile empty = tamrel_validate::parse_library_file({});
  EXPECT_EQ(empty.format, LibraryFile::Format::Unknown);
}

}  // namespace
