// What a plug-in file says of itself, read from its bytes: a PE image (the Windows DLL) or an
// ELF shared object (the Linux build). Reads nothing outside the file, whatever the bytes say.
#ifndef TAMREL_VALIDATE_LIBRARY_FILE_H
#define TAMREL_VALIDATE_LIBRARY_FILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel_validate {

struct ImportedLibrary {
  std::string name;
  std::vector<std::string> functions;  // by name; ordinal imports as "#N"
};

struct LibraryFile {
  enum class Format { Unknown, Pe, Elf } format = Format::Unknown;
  std::string description;               // "PE32 i386 DLL", "ELF 64-bit x86-64 shared object", or what is wrong
  bool library = false;                  // a DLL / a shared object, for the machine this build of the plug-in needs
  std::vector<std::string> exports;      // PE: the export name table; ELF: defined dynamic symbols
  uint32_t export_entries = 0;           // PE: entries of the export address table (names and ordinals)
  std::vector<ImportedLibrary> imports;  // PE: the import table; ELF: DT_NEEDED, no functions
  std::vector<std::string> undefined;    // ELF: undefined dynamic symbols
  // What loading it runs before any export is called, beside the C runtime's own start-up:
  // PE: constructors of the constructor list, pointers of the .CRT section (C and C++
  // initialisers, TLS callbacks) and TLS callbacks; ELF: .preinit_array and .init_array entries.
  std::optional<uint32_t> constructors;
  uint32_t crt_pointers = 0;
  uint32_t tls_callbacks = 0;
  uint32_t init_entries = 0;
  bool has_init_function = false;  // ELF: DT_INIT
};

// The largest file taken for a plug-in: the DLL is some hundreds of KiB.
constexpr size_t kLargestLibrary = size_t{256} << 20;

// False with a reason when the file cannot be read: not a regular file, larger than
// kLargestLibrary, or a read failed.
bool read_library_file(const std::string& path, LibraryFile* file, std::string* error);
LibraryFile parse_library_file(const std::vector<unsigned char>& bytes);

}  // namespace tamrel_validate

#endif
