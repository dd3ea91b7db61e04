// The validator's reader of plug-in files: what the built plug-in says of itself, no read
// outside the bytes whatever they say (cut short anywhere, or with any byte of the headers
// changed), sizes and counts of the headers checked before anything is allocated, a scan that
// ends soon whatever the file holds, and no file read that is not a regular one.
#include "library_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/plugin_fixture.h"
#include "support/scratch_path.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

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

void put(std::vector<unsigned char>& b, size_t at, uint64_t value, int size) {
  if (b.size() < at + static_cast<size_t>(size)) b.resize(at + static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// An ELF header with 65535 section headers of size 0 at one place, which holds a table of
// symbols as large as the file: read as such, every section would be that one.
std::vector<unsigned char> elf_with_empty_section_headers() {
  std::vector<unsigned char> b(4096, 0);
  put(b, 0, 0x464c457f, 4);
  b[4] = 2;             // 64-bit
  b[5] = 1;             // little-endian
  put(b, 16, 3, 2);     // a shared object
  put(b, 18, 62, 2);    // x86-64
  put(b, 0x28, 64, 8);  // the section headers' offset
  put(b, 0x3a, 0, 2);   // their size
  put(b, 0x3c, 0xffff, 2);
  put(b, 64 + 4, 11, 4);     // a table of dynamic symbols
  put(b, 64 + 24, 0, 8);     // at the file's start
  put(b, 64 + 32, 4096, 8);  // as large as the file
  put(b, 64 + 56, 1, 8);     // an entry of one byte
  return b;
}

// A PE DLL whose code section is 1 MiB of -1 words, every one of them relocated.
std::vector<unsigned char> pe_with_every_code_word_relocated() {
  constexpr uint32_t kCode = 1u << 20, kCodeRva = 0x1000, kCodeRaw = 0x400;
  constexpr uint32_t kPages = kCode / 4096, kBlock = 8 + 1024 * 2, kRelocRva = kCodeRva + kCode;
  std::vector<unsigned char> b(kCodeRaw + kCode + kPages * kBlock, 0);
  put(b, 0, 0x5a4d, 2);
  put(b, 0x3c, 0x80, 4);
  put(b, 0x80, 0x00004550, 4);
  put(b, 0x84, 0x14c, 2);   // i386
  put(b, 0x86, 2, 2);       // two sections
  put(b, 0x94, 0xe0, 2);    // the optional header's size
  put(b, 0x96, 0x2102, 2);  // a DLL
  const size_t opt = 0x98;
  put(b, opt, 0x10b, 2);  // PE32
  put(b, opt + 28, 0x10000000, 4);
  put(b, opt + 92, 16, 4);  // directories
  put(b, opt + 96 + 8 * 5, kRelocRva, 4);
  put(b, opt + 100 + 8 * 5, kPages * kBlock, 4);
  const size_t sections = opt + 0xe0;
  auto section = [&](size_t at, const char* name, uint32_t rva, uint32_t size, uint32_t raw, uint32_t flags) {
    for (size_t i = 0; name[i] != '\0'; ++i) b[at + i] = static_cast<unsigned char>(name[i]);
    put(b, at + 8, size, 4);
    put(b, at + 12, rva, 4);
    put(b, at + 16, size, 4);
    put(b, at + 20, raw, 4);
    put(b, at + 36, flags, 4);
  };
  section(sections, ".text", kCodeRva, kCode, kCodeRaw, 0x60000020);
  section(sections + 40, ".reloc", kRelocRva, kPages * kBlock, kCodeRaw + kCode, 0x42000040);
  std::fill(b.begin() + kCodeRaw, b.begin() + kCodeRaw + kCode, 0xff);
  for (uint32_t page = 0; page < kPages; ++page) {
    const size_t block = kCodeRaw + kCode + size_t{page} * kBlock;
    put(b, block, kCodeRva + page * 4096, 4);
    put(b, block + 4, kBlock, 4);
    for (uint32_t e = 0; e < 1024; ++e) put(b, block + 8 + 2 * e, 0x3000 | (e * 4), 2);
  }
  return b;
}

TEST(LibraryFileTest, HostileHeadersAreReadSoonAndWithinBounds) {
  const LibraryFile elf = tamrel_validate::parse_library_file(elf_with_empty_section_headers());
  EXPECT_FALSE(elf.library) << elf.description;
  EXPECT_TRUE(elf.exports.empty());
  const LibraryFile pe = tamrel_validate::parse_library_file(pe_with_every_code_word_relocated());
  EXPECT_EQ(pe.format, LibraryFile::Format::Pe) << pe.description;
  EXPECT_FALSE(pe.constructors.has_value()) << *pe.constructors;
}

TEST(LibraryFileTest, WhatIsNoRegularFileIsRefusedUnread) {
  const std::string folder = scratch_path("library.folder");
  std::filesystem::create_directory(folder);
  std::vector<std::string> paths = {folder};
#if defined(_WIN32)
  paths.push_back("NUL");
#else
  paths.push_back("/dev/zero");  // would never end
  const std::string fifo = scratch_path("library.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  paths.push_back(fifo);  // would wait for a writer
#endif
  for (const std::string& path : paths) {
    LibraryFile file;
    std::string error;
    EXPECT_FALSE(tamrel_validate::read_library_file(path, &file, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
#if !defined(_WIN32)
  std::remove(fifo.c_str());
#endif
  std::filesystem::remove(folder);
}

}  // namespace
