// Where in a plug-in a crash happened, by name: the function and the offset into it, from the
// symbols of the Linux build or from the linker map shipped beside the Windows DLL.
#ifndef TAMREL_VALIDATE_CRASH_PLACE_H
#define TAMREL_VALIDATE_CRASH_PLACE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel_validate {

struct CodePlace {
  std::string function;  // demangled
  uint64_t offset = 0;   // into the function
  std::string object;    // the object file it came from, when the map tells
};

// The function holding `offset` (from the start of the loaded image) in the ELF file's symbol
// table (.symtab, else .dynsym); none when the file has no such symbol or is not a valid ELF.
std::optional<CodePlace> elf_function_at(const std::vector<unsigned char>& file, uint64_t offset);
// The same from the text of a GNU ld map of a PE image: the listed function (or function section)
// of the .text input section holding the image's base plus `rva`.
std::optional<CodePlace> map_function_at(const std::string& map, uint64_t rva);

// The line a crash report gives for a crash at `offset` into `module` (as the child's loader
// named it), `loader_symbol` the loader's own name for the place: for a crash in a copy of the
// plug-in, the function named by `plugin`'s symbols or by its map ("NAME.map" beside it, or in
// product/ beside it), else the module and the offset.
std::string crash_place_line(const std::string& plugin, const std::string& module, uint64_t offset,
                             const std::string& loader_symbol);

}  // namespace tamrel_validate

#endif
