// The crash report's names: the function holding an offset, read from the symbols of an ELF
// file or from a GNU ld map of a DLL, and nothing read outside a damaged file.
#include "crash_place.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/plugin_fixture.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

using tamrel_validate::CodePlace;

namespace {

// The parts of a map the reader takes: the image base, the .text output section with input
// sections of several functions, of one function each (its name on a line of its own when
// long), and the sections after it.
const char* const kMap =
    "                0x10000000                __image_base__ = 0x10000000\n"
    ".text           0x10001000      0x400\n"
    " *(.text)\n"
    " .text          0x10001000       0x80 CMakeFiles/plugin.dir/entry.cpp.obj\n"
    "                0x10001000                messiahAPI\n"
    "                0x10001010                messiahEntry\n"
    " .text$_ZN12_GLOBAL__N_16helperEi\n"
    "                0x10001080       0x20 CMakeFiles/plugin.dir/helper.cpp.obj\n"
    " .text          0x100010a0       0x40 CMakeFiles/plugin.dir/empty.cpp.obj\n"
    " *fill*         0x100010e0       0x20\n"
    ".data           0x10002000      0x200\n"
    "                0x10002000                not_code\n";

TEST(CrashPlaceTest, TheMapNamesTheFunctionHoldingAnOffset) {
  struct Case {
    uint64_t rva;
    const char* function;  // null: none named
    uint64_t offset;
    const char* object;
  };
  const Case cases[] = {
      {0x1000, "messiahAPI", 0, "entry.cpp.obj"},
      {0x100F, "messiahAPI", 0xF, "entry.cpp.obj"},
      {0x1042, "messiahEntry", 0x32, "entry.cpp.obj"},
      {0x1085, "(anonymous namespace)::helper(int)", 5, "helper.cpp.obj"},  // a section of its own
      {0x10A4, nullptr, 0, ""},                                             // a section that lists no function
      {0x10E4, nullptr, 0, ""},                                             // fill between sections
      {0x2000, nullptr, 0, ""},                                             // data
      {0x0500, nullptr, 0, ""},                                             // the headers
  };
  for (const Case& c : cases) {
    const std::optional<CodePlace> place = tamrel_validate::map_function_at(kMap, c.rva);
    if (c.function == nullptr) {
      EXPECT_FALSE(place) << std::hex << c.rva << ": " << place->function;
      continue;
    }
    ASSERT_TRUE(place) << std::hex << c.rva;
    EXPECT_EQ(place->function, c.function) << std::hex << c.rva;
    EXPECT_EQ(place->offset, c.offset) << std::hex << c.rva;
    EXPECT_EQ(place->object, c.object) << std::hex << c.rva;
  }
}

#ifndef _WIN32
std::vector<unsigned char> plugin_bytes() {
  std::ifstream in(plugin_path(), std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file cut short anywhere in its headers, or with a header byte changed, names nothing it
// cannot read (the sanitizers and a fault show a read outside).
TEST(CrashPlaceTest, ADamagedFileIsReadWithinItsBytes) {
  const std::vector<unsigned char> whole = plugin_bytes();
  ASSERT_FALSE(whole.empty());
  for (size_t length = 0; length < whole.size() && length < 256; ++length) {
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    (void)tamrel_validate::elf_function_at(cut, 0x1000);
  }
  for (size_t at = 0; at < 64 && at < whole.size(); ++at) {
    std::vector<unsigned char> changed = whole;
    changed[at] = 0xFF;
    (void)tamrel_validate::elf_function_at(changed, 0x1000);
  }
}

// The built plug-in (the Linux build) as loaded: an address inside messiahAPI is named so.
TEST(CrashPlaceTest, TheSymbolsOfTheLinuxBuildNameAnExport) {
  void* library = dlopen(plugin_path().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  void* function = dlsym(library, "messiahAPI");
  Dl_info found{};
  ASSERT_NE(dladdr(function, &found), 0);
  const uint64_t offset = reinterpret_cast<uintptr_t>(function) - reinterpret_cast<uintptr_t>(found.dli_fbase);
  const std::optional<CodePlace> place = tamrel_validate::elf_function_at(plugin_bytes(), offset + 1);
  dlclose(library);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->function, "messiahAPI");
  EXPECT_EQ(place->offset, 1u);
}
#endif

}  // namespace
