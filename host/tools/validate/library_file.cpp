#include "library_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tamrel_host/regular_file.h"

namespace tamrel_validate {

namespace {

// Bounds-checked little-endian reads of the file's bytes.
class Bytes {
 public:
  // Keeps a reference and no copy, so the vector must outlive this object.
  explicit Bytes(const std::vector<unsigned char>& bytes) : b_(bytes) {}
  // Compares by subtraction because offset + size could wrap: an offset near 2^64 fails the first
  // test, and after it the difference cannot go below zero.
  bool has(uint64_t offset, uint64_t size) const { return offset <= b_.size() && size <= b_.size() - offset; }
  // Out of range gives 0, which the table walks below take for an end mark or an absent field. The
  // loop runs from the highest byte down, so the bytes 4d 5a read as 0x5a4d.
  uint64_t get(uint64_t offset, int size) const {
    if (!has(offset, static_cast<uint64_t>(size))) return 0;
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | b_[static_cast<size_t>(offset) + static_cast<size_t>(i)];
    return value;
  }
  uint16_t u16(uint64_t offset) const { return static_cast<uint16_t>(get(offset, 2)); }
  uint32_t u32(uint64_t offset) const { return static_cast<uint32_t>(get(offset, 4)); }
  uint64_t u64(uint64_t offset) const { return get(offset, 8); }
  // Ends at a null byte, at the end of the file or at the limit, so a name without a terminator
  // stays bounded.
  std::string text(uint64_t offset, size_t limit = 512) const {
    std::string s;
    for (; has(offset, 1) && b_[static_cast<size_t>(offset)] != 0 && s.size() < limit; ++offset)
      s += static_cast<char>(b_[static_cast<size_t>(offset)]);
    return s;
  }
  size_t size() const { return b_.size(); }

 private:
  const std::vector<unsigned char>& b_;
};

// A bound on the time a scan of the file takes, whatever its bytes say: checked now and then.
class TimeBound {
 public:
  bool over() {
    if ((++steps_ & 0xffff) != 0) return over_;
    over_ = over_ || std::chrono::steady_clock::now() - start_ > kLongest;
    return over_;
  }
  bool was_over() const { return over_; }

 private:
  static constexpr std::chrono::seconds kLongest{10};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  uint64_t steps_ = 0;
  bool over_ = false;
};

// ---- PE -------------------------------------------------------------------------------------------

struct Section {
  std::string name;
  uint32_t rva = 0, virtual_size = 0, raw_offset = 0, raw_size = 0, flags = 0;
};

// The loaded view of a PE file: it maps an address through the section table to the bytes on disk.
// Where sections overlap, the first in the table wins.
class PeImage {
 public:
  PeImage(const Bytes& bytes, uint64_t sections, uint16_t count) : b_(bytes) {
    for (uint16_t i = 0; i < count; ++i) {
      // A section header takes 40 bytes. The product is made in 64 bits so that it cannot wrap.
      const uint64_t at = sections + uint64_t{40} * i;
      Section s;
      for (int c = 0; c < 8 && b_.u16(at) != 0; ++c) {
        const char ch = static_cast<char>(b_.get(at + static_cast<uint64_t>(c), 1));
        if (ch == 0) break;
        s.name += ch;
      }
      s.virtual_size = b_.u32(at + 8);
      s.rva = b_.u32(at + 12);
      s.raw_size = b_.u32(at + 16);
      s.raw_offset = b_.u32(at + 20);
      // What the file holds of the section, whatever its header says.
      const uint64_t held = s.raw_offset < b_.size() ? b_.size() - s.raw_offset : 0;
      // Clamped so that offset() never points past the file: with raw data at 0x600 in a file of
      // 0x800 bytes, a claimed 0x400 becomes 0x200.
      if (s.raw_size > held) s.raw_size = static_cast<uint32_t>(held);
      s.flags = b_.u32(at + 36);
      sections_.push_back(s);
    }
  }
  // The file offset of an address relative to the image base; none outside every section's data.
  std::optional<uint64_t> offset(uint32_t rva) const {
    for (const Section& s : sections_) {
      // A section at 0x1000 with raw data at 0x400 maps 0x1010 to 0x410. The range is that of the
      // raw data, so an address in the part that the loader fills with zeros has no offset, and
      // u32() gives 0 for it, as memory would.
      if (rva >= s.rva && rva - s.rva < s.raw_size) return uint64_t{s.raw_offset} + (rva - s.rva);
    }
    return std::nullopt;
  }
  uint32_t u32(uint32_t rva) const {
    const auto at = offset(rva);
    return at ? b_.u32(*at) : 0;
  }
  std::string text(uint32_t rva) const {
    const auto at = offset(rva);
    return at ? b_.text(*at) : std::string();
  }
  const std::vector<Section>& sections() const { return sections_; }

 private:
  const Bytes& b_;
  std::vector<Section> sections_;
};

void read_pe(const Bytes& b, LibraryFile* f) {
  f->format = LibraryFile::Format::Pe;
  const uint32_t pe = b.u32(0x3c);
  if (!b.has(pe, 24) || b.u32(pe) != 0x00004550) {
    f->description = "an MZ file without a PE header";
    return;
  }
  const uint16_t machine = b.u16(pe + 4);
  const uint16_t section_count = b.u16(pe + 6);
  const uint16_t optional_size = b.u16(pe + 20);
  const uint16_t characteristics = b.u16(pe + 22);
  const uint64_t opt = pe + 24;
  const uint16_t magic = b.u16(opt);
  const bool dll = (characteristics & 0x2000) != 0;
  const std::string kind = magic == 0x10b ? "PE32" : magic == 0x20b ? "PE32+" : "PE (unknown optional header)";
  const std::string arch = machine == 0x14c    ? "i386"
                           : machine == 0x8664 ? "x86-64"
                                               : "machine " + std::to_string(machine);
  f->description = kind + " " + arch + (dll ? " DLL" : " program");
  f->library = magic == 0x10b && machine == 0x14c && dll;
  if (magic != 0x10b) return;
  const uint32_t image_base = b.u32(opt + 28);
  const uint32_t directories = b.u32(opt + 92);
  auto directory = [&](uint32_t n) -> std::pair<uint32_t, uint32_t> {
    if (n >= directories) return {0, 0};
    return {b.u32(opt + 96 + uint64_t{8} * n), b.u32(opt + 100 + uint64_t{8} * n)};
  };
  // The loader takes at most 96 sections.
  if (section_count > 96) {
    f->description += " with " + std::to_string(section_count) + " sections";
    f->library = false;
    return;
  }
  const PeImage image(b, opt + optional_size, section_count);

  // Exports: the name table and the number of addresses (an export by ordinal only has no name).
  const auto [export_rva, export_size] = directory(0);
  if (export_rva != 0 && export_size != 0) {
    f->export_entries = image.u32(export_rva + 20);
    const uint32_t names = image.u32(export_rva + 24);
    const uint32_t name_table = image.u32(export_rva + 32);
    for (uint32_t i = 0; i < names && i < 4096; ++i) f->exports.push_back(image.text(image.u32(name_table + 4 * i)));
  }

  // Imports: each DLL with its functions, at most kMaxImports in all whatever the table says.
  constexpr size_t kMaxImports = 4096;
  size_t imported = 0;
  const uint32_t import_rva = directory(1).first;
  for (uint32_t d = import_rva; import_rva != 0 && d - import_rva < 20u * 512 && imported < kMaxImports; d += 20) {
    const uint32_t name = image.u32(d + 12);
    if (name == 0) break;
    ImportedLibrary lib;
    lib.name = image.text(name);
    uint32_t thunk = image.u32(d);
    if (thunk == 0) thunk = image.u32(d + 16);
    for (uint32_t i = 0; thunk != 0 && imported < kMaxImports; ++i, ++imported) {
      const uint32_t entry = image.u32(thunk + 4 * i);
      if (entry == 0) break;
      lib.functions.push_back((entry & 0x80000000u) ? "#" + std::to_string(entry & 0xffff) : image.text(entry + 2));
    }
    f->imports.push_back(lib);
  }

  // The addresses the loader relocates: every pointer the image holds (at most kMostRelocations,
  // far beyond any plug-in's), sorted.
  constexpr size_t kMostRelocations = size_t{1} << 22;
  TimeBound time;
  std::vector<uint32_t> relocations;
  const auto [reloc_rva, reloc_size] = directory(5);
  for (uint32_t block = reloc_rva; reloc_rva != 0 && block - reloc_rva + 8 <= reloc_size;) {
    const uint32_t page = image.u32(block);
    const uint32_t size = image.u32(block + 4);
    const std::optional<uint64_t> at = image.offset(block);
    if (size < 8 || size > reloc_size - (block - reloc_rva) || !at || !b.has(*at, size)) break;
    for (uint32_t e = 8; e + 2 <= size && relocations.size() < kMostRelocations; e += 2) {
      const uint16_t word = b.u16(*at + e);
      if ((word >> 12) == 3) relocations.push_back(page + (word & 0xfff));
    }
    block += size;
  }
  std::sort(relocations.begin(), relocations.end());
  auto relocated = [&relocations](uint32_t rva) {
    return std::binary_search(relocations.begin(), relocations.end(), rva);
  };

  // TLS callbacks: the null-ended array the TLS directory names.
  const uint32_t tls_rva = directory(9).first;
  if (tls_rva != 0) {
    const uint32_t callbacks = image.u32(tls_rva + 12);
    for (uint32_t i = 0; callbacks > image_base && i < 64; ++i) {
      if (image.u32(callbacks - image_base + 4 * i) == 0) break;
      ++f->tls_callbacks;
    }
  }

  for (const Section& s : image.sections()) {
    // The .CRT section holds the pointer lists the C runtime walks at load (initialisers, TLS).
    if (s.name == ".CRT") {
      for (uint32_t at = 0; at + 4 <= s.raw_size && at + 4 <= s.virtual_size; at += 4) {
        if (relocated(s.rva + at) && b.u32(uint64_t{s.raw_offset} + at) != 0) ++f->crt_pointers;
      }
    }
    // The constructor list: -1, pointers, 0, then the destructor list: -1, pointers, 0. The
    // linker places both in the code; the pointers are the relocated words.
    if ((s.flags & 0x20) == 0) continue;
    // A -1 inside a run of relocated words already walked ends where that run ends: each word
    // is walked once, however many of them are -1.
    uint32_t walked = 0;
    for (uint32_t at = 0; at + 16 <= s.raw_size && !time.over(); at += 4) {
      if (b.u32(uint64_t{s.raw_offset} + at) != 0xffffffffu || (at > 0 && at < walked)) continue;
      uint32_t end = at + 4, count = 0;
      while (end + 4 <= s.raw_size && relocated(s.rva + end) && !time.over()) end += 4, ++count;
      walked = end;
      if (b.u32(uint64_t{s.raw_offset} + end) != 0 || relocated(s.rva + end) ||
          b.u32(uint64_t{s.raw_offset} + end + 4) != 0xffffffffu)
        continue;
      uint32_t dtor = end + 8;
      while (dtor + 4 <= s.raw_size && relocated(s.rva + dtor) && !time.over()) dtor += 4;
      if (b.u32(uint64_t{s.raw_offset} + dtor) != 0) continue;
      if (!f->constructors || count > *f->constructors) f->constructors = count;
    }
  }
  if (time.was_over()) {
    f->description += " whose scan stopped after 10 s";
    f->library = false;
  }
}

// ---- ELF ------------------------------------------------------------------------------------------

void read_elf(const Bytes& b, LibraryFile* f) {
  f->format = LibraryFile::Format::Elf;
  const bool wide = b.get(4, 1) == 2;
  if (b.get(5, 1) != 1) {
    f->description = "a big-endian ELF file";
    return;
  }
  const uint16_t type = b.u16(16);
  const uint16_t machine = b.u16(18);
  const std::string arch = machine == 62 ? "x86-64" : machine == 3 ? "i386" : "machine " + std::to_string(machine);
  f->description = std::string(wide ? "ELF 64-bit " : "ELF 32-bit ") + arch + (type == 3 ? " shared object" : " file");
  f->library = type == 3;
  const uint64_t shoff = wide ? b.u64(0x28) : b.u32(0x20);
  const uint16_t shentsize = b.u16(wide ? 0x3a : 0x2e);
  const uint16_t shnum = b.u16(wide ? 0x3c : 0x30);
  struct Sh {
    uint32_t type = 0, link = 0;
    uint64_t offset = 0, size = 0, entsize = 0;
  };
  // The section headers as the format has them, every one of them within the file; otherwise
  // none is read (a header size of 0 would make every section the same one).
  const uint16_t header_size = wide ? 64 : 40;
  std::vector<Sh> sections;
  if (shnum > 0 && (shentsize != header_size || !b.has(shoff, uint64_t{shentsize} * shnum))) {
    f->description += " with section headers outside the file or of the wrong size";
    f->library = false;
    return;
  }
  sections.reserve(shnum);
  for (uint16_t i = 0; i < shnum; ++i) {
    const uint64_t at = shoff + uint64_t{shentsize} * i;
    Sh s;
    s.type = b.u32(at + 4);
    s.offset = wide ? b.u64(at + 24) : b.u32(at + 16);
    s.size = wide ? b.u64(at + 32) : b.u32(at + 20);
    s.link = b.u32(at + (wide ? 40 : 24));
    s.entsize = wide ? b.u64(at + 56) : b.u32(at + 36);
    sections.push_back(s);
  }
  auto strings = [&](uint32_t index) { return index < sections.size() ? sections[index].offset : uint64_t{0}; };
  // Only the first table of dynamic symbols and the first dynamic section, each wholly within
  // the file: a library has one of each.
  bool symbols_read = false, dynamic_read = false;
  for (const Sh& s : sections) {
    if (!b.has(s.offset, s.size)) continue;
    if (s.type == 11 && s.entsize == (wide ? 24u : 16u) && !symbols_read) {  // the dynamic symbols
      symbols_read = true;
      const uint64_t names = strings(s.link);
      for (uint64_t at = s.offset + s.entsize; at + s.entsize <= s.offset + s.size && b.has(at, s.entsize);
           at += s.entsize) {
        const std::string name = b.text(names + b.u32(at));
        const uint8_t info = static_cast<uint8_t>(b.get(at + (wide ? 4 : 12), 1));
        const uint16_t shndx = b.u16(at + (wide ? 6 : 14));
        const int bind = info >> 4;
        if (shndx == 0) {
          f->undefined.push_back(name);
        } else if (bind == 1 || bind == 2) {
          f->exports.push_back(name);
        }
      }
    }
    if (s.type == 6 && !dynamic_read) {  // the dynamic section
      dynamic_read = true;
      const uint64_t step = wide ? 16 : 8;
      const uint64_t names = strings(s.link);
      for (uint64_t at = s.offset; at + step <= s.offset + s.size && b.has(at, step); at += step) {
        const uint64_t tag = wide ? b.u64(at) : b.u32(at);
        const uint64_t value = wide ? b.u64(at + 8) : b.u32(at + 4);
        if (tag == 0) break;
        if (tag == 1) f->imports.push_back({b.text(names + value), {}});
        if (tag == 12) f->has_init_function = true;
        if (tag == 27 || tag == 33) f->init_entries += static_cast<uint32_t>(value / (wide ? 8 : 4));
      }
    }
  }
}

}  // namespace

LibraryFile parse_library_file(const std::vector<unsigned char>& bytes) {
  LibraryFile file;
  const Bytes b(bytes);
  if (b.u16(0) == 0x5a4d) {
    read_pe(b, &file);
  } else if (b.u32(0) == 0x464c457f) {
    read_elf(b, &file);
  } else {
    file.description = "neither a PE image nor an ELF file";
  }
  return file;
}

bool read_library_file(const std::string& path, LibraryFile* file, std::string* error) {
  // A folder, a pipe or a device is no plug-in (a pipe would keep the reader waiting, /dev/zero
  // would never end): refused before anything is read.
  std::string why;
  std::FILE* in = tamrel_host::open_regular_file(path, &why);
  if (in == nullptr) {
    *error = "cannot open " + path + ": " + why;
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char buffer[1 << 16];
  bool too_large = false;
  for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    if (bytes.size() + got > kLargestLibrary) {
      too_large = true;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed || too_large) {
    *error =
        "cannot read " + path +
        (too_large ? ": larger than " + std::to_string(kLargestLibrary >> 20) + " MiB, no plug-in" : ": a read failed");
    return false;
  }
  *file = parse_library_file(bytes);
  return true;
}

}  // namespace tamrel_validate
