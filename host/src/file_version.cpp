#include "tamrel_host/file_version.h"

#include <cstdio>
#include <vector>

#include "tamrel_host/regular_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tamrel_host {

namespace {

constexpr uint32_t kVersionResourceType = 16;  // RT_VERSION
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
// The resources are the third entry of the optional header's data directories (8 bytes each).
constexpr uint64_t kResourceSlot = uint64_t{2} * 8;
#if defined(_WIN32)
constexpr DWORD kMostVersionInfo = 1u << 20;  // the most the version API's answer is taken at
#endif

FileVersion from_words(uint32_t most, uint32_t least) {
  FileVersion version;
  version.major = static_cast<uint16_t>(most >> 16);
  version.minor = static_cast<uint16_t>(most & 0xFFFFu);
  version.patch = static_cast<uint16_t>(least >> 16);
  version.build = static_cast<uint16_t>(least & 0xFFFFu);
  return version;
}

// Little-endian reads that fail instead of reading past the end.
class Bytes {
 public:
  explicit Bytes(const std::vector<unsigned char>& data) : data_(data) {}
  bool has(uint64_t offset, uint64_t size) const { return offset <= data_.size() && size <= data_.size() - offset; }
  std::optional<uint32_t> u16(uint64_t offset) const {
    if (!has(offset, 2)) return std::nullopt;
    return byte(offset) | (byte(offset + 1) << 8);
  }
  std::optional<uint32_t> u32(uint64_t offset) const {
    if (!has(offset, 4)) return std::nullopt;
    return byte(offset) | (byte(offset + 1) << 8) | (byte(offset + 2) << 16) | (byte(offset + 3) << 24);
  }

 private:
  uint32_t byte(uint64_t offset) const { return data_[static_cast<size_t>(offset)]; }  // checked by has()
  const std::vector<unsigned char>& data_;
};

struct Section {
  uint32_t address, virtual_size, raw_size, raw_offset;
};

// The file offset of `size` bytes at the relative virtual address `rva`, when a section holds
// them in the file.
std::optional<uint64_t> file_offset(const std::vector<Section>& sections, uint32_t rva, uint32_t size) {
  for (const Section& s : sections) {
    if (rva < s.address) continue;
    const uint64_t into = rva - s.address;
    if (into + size <= s.raw_size) return static_cast<uint64_t>(s.raw_offset) + into;
  }
  return std::nullopt;
}

// The entry of the resource directory at `directory` (an offset into the resource section) with
// the numeric id `id`, or its first entry when `id` is none. Gives the entry's target word.
std::optional<uint32_t> directory_entry(const Bytes& bytes, uint64_t base, uint64_t section_size, uint32_t directory,
                                        std::optional<uint32_t> id) {
  const auto named = bytes.u16(base + directory + 12);
  const auto numbered = bytes.u16(base + directory + 14);
  if (!named || !numbered || uint64_t{directory} + 16 > section_size) return std::nullopt;
  const uint64_t count = uint64_t{*named} + *numbered;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t entry = uint64_t{directory} + 16 + i * 8;
    if (entry + 8 > section_size) return std::nullopt;
    const auto name = bytes.u32(base + entry);
    const auto target = bytes.u32(base + entry + 4);
    if (!name || !target) return std::nullopt;
    if (!id || (!(*name & kSubdirectoryBit) && *name == *id)) return target;
  }
  return std::nullopt;
}

}  // namespace

std::string version_text(const FileVersion& version) {
  std::string text =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  if (version.build != 0) text += "." + std::to_string(version.build);
  return text;
}

std::optional<FileVersion> pe_file_version(const std::vector<unsigned char>& image) {
  const Bytes bytes(image);
  // The DOS header names the PE header; its COFF part the optional header and the sections.
  if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
  const auto pe = bytes.u32(0x3C);
  if (!pe || !bytes.has(*pe, 24) || image[*pe] != 'P' || image[*pe + 1] != 'E' || image[*pe + 2] != 0 ||
      image[*pe + 3] != 0)
    return std::nullopt;
  const uint64_t coff = uint64_t{*pe} + 4;
  const auto section_count = bytes.u16(coff + 2);
  const auto optional_size = bytes.u16(coff + 16);
  const uint64_t optional = coff + 20;
  const auto magic = bytes.u16(optional);
  if (!section_count || !optional_size || !magic) return std::nullopt;
  // PE32 and PE32+ differ in where the data directories start.
  uint64_t directories = 0;
  if (*magic == 0x10B)
    directories = 96;
  else if (*magic == 0x20B)
    directories = 112;
  else
    return std::nullopt;
  const auto directory_count = bytes.u32(optional + directories - 4);
  if (!directory_count || *directory_count < 3 || directories + kResourceSlot + 8 > *optional_size) return std::nullopt;
  const auto resource_rva = bytes.u32(optional + directories + kResourceSlot);
  const auto resource_size = bytes.u32(optional + directories + kResourceSlot + 4);
  if (!resource_rva || !resource_size || *resource_rva == 0 || *resource_size == 0) return std::nullopt;

  std::vector<Section> sections;
  const uint64_t table = optional + *optional_size;
  for (uint32_t i = 0; i < *section_count; ++i) {
    const uint64_t at = table + uint64_t{i} * 40;
    const auto virtual_size = bytes.u32(at + 8), address = bytes.u32(at + 12);
    const auto raw_size = bytes.u32(at + 16), raw_offset = bytes.u32(at + 20);
    if (!virtual_size || !address || !raw_size || !raw_offset) return std::nullopt;
    if (!bytes.has(*raw_offset, *raw_size)) continue;  // a section the file does not hold
    sections.push_back(Section{*address, *virtual_size, *raw_size, *raw_offset});
  }
  const auto base = file_offset(sections, *resource_rva, *resource_size);
  if (!base) return std::nullopt;

  // Three levels: the type (the version resource), its name and its language, each the first.
  std::optional<uint32_t> target = directory_entry(bytes, *base, *resource_size, 0, kVersionResourceType);
  for (int level = 0; level < 2 && target; ++level) {
    if (!(*target & kSubdirectoryBit)) return std::nullopt;
    target = directory_entry(bytes, *base, *resource_size, *target & ~kSubdirectoryBit, std::nullopt);
  }
  if (!target || (*target & kSubdirectoryBit) || uint64_t{*target} + 16 > *resource_size) return std::nullopt;
  const auto data_rva = bytes.u32(*base + *target);
  const auto data_size = bytes.u32(*base + *target + 4);
  if (!data_rva || !data_size) return std::nullopt;
  const auto data = file_offset(sections, *data_rva, *data_size);
  if (!data) return std::nullopt;

  // VS_VERSIONINFO: lengths and type, the key "VS_VERSION_INFO" in UTF-16, padding to a 32-bit
  // boundary, then the fixed part: signature, structure version, file version (two words).
  static const char kKey[] = "VS_VERSION_INFO";
  const uint64_t fixed = 40;
  if (*data_size < fixed + 16) return std::nullopt;
  for (uint64_t i = 0; i < sizeof kKey; ++i) {
    const auto unit = bytes.u16(*data + 6 + 2 * i);
    if (!unit || *unit != static_cast<unsigned char>(kKey[i])) return std::nullopt;
  }
  const auto signature = bytes.u32(*data + fixed);
  const auto most = bytes.u32(*data + fixed + 8);
  const auto least = bytes.u32(*data + fixed + 12);
  if (!signature || *signature != kFixedInfoSignature || !most || !least) return std::nullopt;
  return from_words(*most, *least);
}

std::optional<FileVersion> plugin_file_version(const std::string& path) {
#if defined(_WIN32)
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  // A version block is a few KiB; a damaged resource can report anything.
  if (size == 0 || size > kMostVersionInfo) return std::nullopt;
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT fixed_size = 0;
  if (!VerQueryValueA(info.data(), "\\", &fixed, &fixed_size) || fixed == nullptr ||
      fixed_size < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  const auto* file_info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  if (file_info->dwSignature != kFixedInfoSignature) return std::nullopt;
  return from_words(file_info->dwFileVersionMS, file_info->dwFileVersionLS);
#else
  // A folder or a pipe has no version (and a folder cannot be read as a stream).
  std::FILE* file = open_regular_file(path, nullptr);
  if (file == nullptr) return std::nullopt;
  std::vector<unsigned char> image;
  unsigned char chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) != 0;)
    image.insert(image.end(), chunk, chunk + got);
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  if (!read) return std::nullopt;
  return pe_file_version(image);
#endif
}

}  // namespace tamrel_host
