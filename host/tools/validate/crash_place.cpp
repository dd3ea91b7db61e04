/*
 * Turns a crash's module and offset into one line for a person, with the function's name where it
 * can be found. crash_place_line first decides whether the crash lies in the plug-in at all. A
 * plug-in that starts with "MZ" is looked up in a linker map near it, by map_function_at; any
 * other is read as ELF, by elf_function_at, from its own symbol tables. Both lookups choose the
 * function that starts nearest below the offset and return nothing when none fits, and the line
 * then gives the bare offset and the reason.
 */
#include "crash_place.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "system_path.h"

namespace tamrel_validate {

namespace {

// A name that cannot be demangled comes back as it is: _Z3foov gives foo(), main stays main. The
// text comes from malloc, hence the free.
std::string demangled(const std::string& name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  if (text == nullptr) return name;
  std::string out = text;
  std::free(text);
  return out;
}

// Little-endian fields read within the bytes; false once one would lie beyond them.
class Fields {
 public:
  explicit Fields(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
  // Written without at + size, which could wrap for huge values from the file. With 100 bytes, at
  // 96 and size 8: 8 <= 4 is false.
  bool has(uint64_t at, uint64_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }
  uint64_t get(uint64_t at, unsigned size) {
    if (!has(at, size)) {
      // Stays false from here on, so a caller may read several fields and test ok once after them.
      ok = false;
      return 0;
    }
    uint64_t value = 0;
    // Goes from the last byte to the first: the bytes 34 12 give 0x12, then 0x1234.
    for (unsigned i = size; i-- > 0;) value = value << 8 | bytes_[static_cast<size_t>(at + i)];
    return value;
  }
  std::string text(uint64_t at, uint64_t end) const {
    if (at >= end || end > bytes_.size()) return "";
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + static_cast<size_t>(at));
    return std::string(start, strnlen(start, static_cast<size_t>(end - at)));
  }
  bool ok = true;

 private:
  const std::vector<unsigned char>& bytes_;
};

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// A file that cannot be opened gives no bytes, which the ELF lookup then rejects for lack of a
// header.
std::vector<unsigned char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Compares the offset with the symbols' values directly, as fits a shared library linked at
// address 0.
std::optional<CodePlace> elf_function_at(const std::vector<unsigned char>& file, uint64_t offset) {
  Fields f(file);
  // The signature is split in two literals because E is a hex digit and would be taken into \x7F.
  // Byte 5 must be 1, little-endian, the one order Fields reads.
  if (!f.has(0, 16) ||
      std::memcmp(file.data(),
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      file[5] != 1)
    return std::nullopt;
  // Byte 4 is 2 for a 64-bit file; the field positions and sizes below depend on it.
  const bool wide = file[4] == 2;
  const unsigned word = wide ? 8 : 4;
  const uint64_t section_table = f.get(wide ? 0x28 : 0x20, word);
  const uint64_t entry_size = f.get(wide ? 0x3A : 0x2E, 2);
  const uint64_t sections = f.get(wide ? 0x3C : 0x30, 2);
  const uint64_t header_size = wide ? 64 : 40;
  // The count and the entry size are two-byte fields, so their product cannot overflow. Once the
  // whole table is known to lie in the file, its entries can be read freely.
  if (!f.ok || entry_size < header_size || !f.has(section_table, sections * entry_size)) return std::nullopt;
  // A section's type, link, offset, size and entry size.
  auto section = [&](uint64_t i, uint64_t field) {
    const uint64_t at = section_table + i * entry_size;
    switch (field) {
      case 0:
        return f.get(at + 4, 4);  // type
      case 1:
        return f.get(at + (wide ? 0x28 : 0x18), 4);  // link
      case 2:
        return f.get(at + (wide ? 0x18 : 0x10), word);  // offset
      case 3:
        return f.get(at + (wide ? 0x20 : 0x14), word);  // size
      default:
        return f.get(at + (wide ? 0x38 : 0x24), word);  // entry size
    }
  };
  const uint64_t symtab_type = 2, dynsym_type = 11;
  // The full symbol table goes first. The dynamic one, which stripping leaves in place, is tried
  // when the first is absent or names no function at the offset.
  for (const uint64_t wanted : {symtab_type, dynsym_type}) {
    for (uint64_t i = 0; i < sections; ++i) {
      if (section(i, 0) != wanted) continue;
      const uint64_t at = section(i, 2), size = section(i, 3), each = section(i, 4), link = section(i, 1);
      const uint64_t symbol_size = wide ? 24 : 16;
      // An entry size below that of a symbol is refused, which also keeps the loop below from a
      // step of 0.
      if (!f.ok || each < symbol_size || !f.has(at, size) || link >= sections) continue;
      // The link of a symbol table is the index of the section that holds its names.
      const uint64_t strings = section(link, 2), strings_end = strings + section(link, 3);
      if (!f.ok || !f.has(strings, strings_end - strings)) continue;
      std::optional<CodePlace> best;
      uint64_t best_start = 0;
      for (uint64_t s = at; s + symbol_size <= at + size; s += each) {
        const uint64_t name = f.get(s, 4);
        const uint64_t info = f.get(s + (wide ? 4 : 12), 1);
        const uint64_t index = f.get(s + (wide ? 6 : 14), 2);
        const uint64_t value = f.get(s + (wide ? 8 : 4), word);
        const uint64_t length = f.get(s + (wide ? 16 : 8), word);
        const uint64_t function_type = 2;
        // The low four bits of info are the symbol's type. Index 0 marks a function defined in
        // another file, which has no place in this one.
        if ((info & 0xF) != function_type || index == 0 || value > offset) continue;
        // Inside a function of known size; else the nearest one below, of no size.
        if (length != 0 && offset - value >= length) continue;
        // The highest start wins; of two symbols with the same start, the later one.
        if (best && value < best_start) continue;
        best_start = value;
        best = CodePlace{demangled(f.text(strings + name, strings_end)), offset - value, ""};
      }
      if (best) return best;
    }
  }
  return std::nullopt;
}

// Reads a GNU ld map from top to bottom, keeping the input section it is in, and weighs each
// function as its line comes. The map has absolute addresses, so the offset is added to the image
// base: base 0x140000000 and offset 0x1450 look for 0x140001450, and a function at 0x140001400
// gives +0x50.
std::optional<CodePlace> map_function_at(const std::string& map, uint64_t rva) {
  std::istringstream lines(map);
  std::string line;
  uint64_t base = 0;
  bool have_base = false, in_text = false;
  // The .text input section being read: its start, size, object file and its own name.
  uint64_t start = 0, size = 0;
  std::string object, pending_name, section_name;
  std::optional<CodePlace> best;
  uint64_t best_start = 0;
  auto consider = [&](uint64_t at, const std::string& name) {
    const uint64_t target = base + rva;
    // The subtraction is unsigned: a target below start wraps to a huge number and is refused by
    // the same test. Before the first section size is 0, which refuses everything.
    if (!have_base || at > target || target - start >= size || at < start) return;
    if (best && at < best_start) return;
    best_start = at;
    best = CodePlace{name, target - at, object};
  };
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("__image_base__ = 0x") != std::string::npos) {
      // Skips "= " so that the number starts at its 0x, which base 16 accepts.
      base = std::strtoull(line.c_str() + line.find("= 0x") + 2, nullptr, 16);
      have_base = true;
      continue;
    }
    if (!line.empty() && line[0] != ' ') {  // an output section, or another part of the map
      in_text = line.compare(0, 6, ".text ") == 0 || line == ".text";
      continue;
    }
    if (!in_text) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Past this the line begins with a space and has a word, so line[1] exists.
    if (w.empty()) continue;
    // " .text$NAME" alone on its line: the section's address, size and file follow on the next.
    if (line[1] == '.' && w.size() == 1) {
      pending_name = w[0];
      continue;
    }
    if (line[1] == '.' && w.size() >= 4 && w[1].compare(0, 2, "0x") == 0) {
      section_name = w[0];
      start = std::strtoull(w[1].c_str(), nullptr, 16);
      size = std::strtoull(w[2].c_str(), nullptr, 16);
      object = std::filesystem::path(w[3]).filename().string();
    } else if (!pending_name.empty() && w.size() >= 3 && w[0].compare(0, 2, "0x") == 0 &&
               w[1].compare(0, 2, "0x") == 0) {
      section_name = pending_name;
      start = std::strtoull(w[0].c_str(), nullptr, 16);
      size = std::strtoull(w[1].c_str(), nullptr, 16);
      object = std::filesystem::path(w[2]).filename().string();
    } else if (w.size() >= 2 && w[0].compare(0, 2, "0x") == 0 && line.find('=') == std::string::npos &&
               line.find("*(") == std::string::npos) {
      // The name is the rest of the line, not just w[1], since a demangled one may hold spaces, as
      // in mix(float, int).
      consider(std::strtoull(w[0].c_str(), nullptr, 16), line.substr(line.find(w[1])));  // a function
      continue;
    } else {
      continue;
    }
    // The waiting name is used up; kept, it would be given to a later line that starts with two
    // numbers.
    pending_name.clear();
    // A section of one function (-ffunction-sections): named by the section itself.
    for (const char* prefix : {".text$", ".text."}) {
      // Both prefixes have six characters: .text$_Z3foov leaves _Z3foov, shown as foo(). A
      // function line at the same address further down replaces this name, as consider lets an
      // equal start through.
      if (section_name.compare(0, 6, prefix) == 0 && section_name.size() > 6)
        consider(start, demangled(section_name.substr(6)));
    }
  }
  return best;
}

std::string crash_place_line(const std::string& plugin, const std::string& module, uint64_t offset,
                             const std::string& loader_symbol) {
  const std::filesystem::path plugin_path(plugin);
  const std::string plugin_name = plugin_path.filename().string();
  // The two names are compared at their ends below, so a copy called 12-synth.dll still counts as
  // synth.dll.
  const std::string module_name = std::filesystem::path(module).filename().string();
  // The host loads a copy of the plug-in, named after it.
  const bool in_plugin =
      !plugin_name.empty() && module_name.size() >= plugin_name.size() &&
      module_name.compare(module_name.size() - plugin_name.size(), std::string::npos, plugin_name) == 0;
  // "in FUNCTION+OFFSET of FILE (SOURCE)", or "at offset OFFSET of FILE (WHY NO NAME)".
  const auto line = [](const std::string& place, const std::string& file, const std::string& note) {
    std::string text = "the crash: ";
    text.append(place).append(" of ").append(file);
    if (!note.empty()) text.append(" (").append(note).append(")");
    return text;
  };
  const std::string at = "at offset " + hex(offset);
  if (!in_plugin)
    return line(at, module.empty() ? "no module" : module_name, loader_symbol.empty() ? "" : "in " + loader_symbol);
  const auto named = [&](const CodePlace& place, const std::string& source) {
    return line("in " + place.function + "+" + hex(place.offset), plugin_name, source);
  };
  const std::vector<unsigned char> bytes = file_bytes(plugin);
  // "MZ" opens a Windows program or library, whose names are sought in a map and not in the file.
  const bool pe = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
  if (!pe) {
    if (const std::optional<CodePlace> place = elf_function_at(bytes, offset)) return named(*place, "by its symbols");
    return line(at, plugin_name, "it has no symbol there");
  }
  const std::string map_name = plugin_path.stem().string() + ".map";
  // The folder of the plug-in comes first, then product below it; for synth.dll both are searched
  // for synth.map.
  for (const std::filesystem::path& map :
       {plugin_path.parent_path() / map_name, plugin_path.parent_path() / "product" / map_name}) {
    const std::string text = file_text(system_path(map));
    // A missing or empty map passes the search on. The first one with text decides, even if it
    // lists no function at the offset.
    if (text.empty()) continue;
    if (const std::optional<CodePlace> place = map_function_at(text, offset))
      return named(*place, "by " + map_name + (place->object.empty() ? "" : ": " + place->object));
    return line(at, plugin_name, map_name + " lists no function there");
  }
  return line(at, plugin_name, "no " + map_name + " beside it to name the function: the release's debug zip has it");
}

}  // namespace tamrel_validate
