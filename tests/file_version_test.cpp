// The version that tamrel-host reads from a Windows plug-in file: the fixed part of the version
// resource of a PE image, found through the resource directory, and nothing read outside the
// file whatever its offsets say.
#include "tamrel_host/file_version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using tamrel_host::FileVersion;
using tamrel_host::pe_file_version;

namespace {

// Offsets in the small image below.
constexpr uint32_t kPe = 0x40;            // "PE\0\0"
constexpr uint32_t kOptional = kPe + 24;  // optional header (PE32)
constexpr uint32_t kSectionTable = kOptional + 224;
constexpr uint32_t kResource = 0x200;      // the .rsrc section in the file
constexpr uint32_t kResourceRva = 0x1000;  // and in memory
constexpr uint32_t kNameDirectory = 0x18;  // offsets into the resource section
constexpr uint32_t kLanguageDirectory = 0x30;
constexpr uint32_t kDataEntry = 0x48;
constexpr uint32_t kVersionInfo = 0x58;
constexpr uint32_t kVersionInfoSize = 92;
constexpr uint32_t kResourceSize = kVersionInfo + kVersionInfoSize;

void put16(std::vector<unsigned char>& image, uint32_t at, uint32_t value) {
  image[at] = static_cast<unsigned char>(value);
  image[at + 1] = static_cast<unsigned char>(value >> 8);
}
void put32(std::vector<unsigned char>& image, uint32_t at, uint32_t value) {
  put16(image, at, value & 0xFFFF);
  put16(image, at + 2, value >> 16);
}

// A PE32 image with one section, .rsrc, holding one version resource of version 1.2.3.4.
std::vector<unsigned char> image_with_version() {
  std::vector<unsigned char> image(kResource + kResourceSize, 0);
  image[0] = 'M';
  image[1] = 'Z';
  put32(image, 0x3C, kPe);
  image[kPe] = 'P';
  image[kPe + 1] = 'E';
  put16(image, kPe + 4, 0x14C);      // i386
  put16(image, kPe + 6, 1);          // one section
  put16(image, kPe + 20, 224);       // size of the optional header
  put16(image, kOptional, 0x10B);    // PE32
  put32(image, kOptional + 92, 16);  // data directories
  put32(image, kOptional + 96 + 16, kResourceRva);
  put32(image, kOptional + 96 + 20, kResourceSize);
  put32(image, kSectionTable + 8, kResourceSize);
  put32(image, kSectionTable + 12, kResourceRva);
  put32(image, kSectionTable + 16, kResourceSize);
  put32(image, kSectionTable + 20, kResource);
  // type 16 (version) -> name 1 -> language 0x409 -> data entry
  put16(image, kResource + 14, 1);
  put32(image, kResource + 16, 16);
  put32(image, kResource + 20, 0x80000000u | kNameDirectory);
  put16(image, kResource + kNameDirectory + 14, 1);
  put32(image, kResource + kNameDirectory + 16, 1);
  put32(image, kResource + kNameDirectory + 20, 0x80000000u | kLanguageDirectory);
  put16(image, kResource + kLanguageDirectory + 14, 1);
  put32(image, kResource + kLanguageDirectory + 16, 0x409);
  put32(image, kResource + kLanguageDirectory + 20, kDataEntry);
  put32(image, kResource + kDataEntry, kResourceRva + kVersionInfo);
  put32(image, kResource + kDataEntry + 4, kVersionInfoSize);
  const uint32_t info = kResource + kVersionInfo;
  put16(image, info, kVersionInfoSize);
  put16(image, info + 2, 52);
  const std::string key = "VS_VERSION_INFO";
  for (size_t i = 0; i < key.size(); ++i) put16(image, info + 6 + 2 * static_cast<uint32_t>(i), key[i]);
  put32(image, info + 40, 0xFEEF04BDu);
  put32(image, info + 44, 0x10000);
  put32(image, info + 48, (1u << 16) | 2);  // file version 1.2
  put32(image, info + 52, (3u << 16) | 4);  // .3.4
  return image;
}

TEST(FileVersionTest, ReadsTheFixedFileVersion) {
  const auto version = pe_file_version(image_with_version());
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(tamrel_host::version_text(*version), "1.2.3.4");
  EXPECT_EQ(tamrel_host::version_text(FileVersion{1, 0, 0, 0}), "1.0.0");
}

// Every prefix of the image is refused, and (under AddressSanitizer) read within its bounds.
TEST(FileVersionTest, TruncatedImagesHaveNone) {
  const std::vector<unsigned char> whole = image_with_version();
  for (size_t size = 0; size < whole.size(); ++size) {
    const std::vector<unsigned char> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(pe_file_version(prefix).has_value()) << "truncated to " << size << " bytes";
  }
}

TEST(FileVersionTest, DamagedImagesHaveNone) {
  struct Case {
    const char* what;
    uint32_t at, value;
    uint32_t at2 = 0, value2 = 0;  // a second change, when at2 is not 0
  };
  const uint32_t root = kResource, data = kResource + kDataEntry;
  const Case cases[] = {
      {"no MZ", 0, 0x457F},
      {"PE header beyond the file", 0x3C, 0xFFFFFFF0u},
      {"no PE signature", kPe, 0x4C457F},
      {"neither PE32 nor PE32+", kOptional, 0x107},
      {"no resource directory slot", kOptional + 92, 2},
      {"optional header too short for it", kPe + 20, 96},
      {"resources in no section", kOptional + 96 + 16, 0x9000},
      {"resource size wrapping around", kOptional + 96 + 20, 0xFFFFFFFFu},
      {"section beyond the file", kSectionTable + 20, 0xFFFFFF00u},
      {"no version type", root + 16, 3},
      {"type entry not a directory", root + 20, kNameDirectory},
      {"directory beyond the section", root + 20, 0x80000000u | 0x7FFFFFF0u},
      {"entry counts beyond the section", root + 12, 0xFFFF0000u, root + 16, 3},
      {"data entry beyond the section", kResource + kLanguageDirectory + 20, 0x7FFFFFFFu},
      {"language entry a directory", kResource + kLanguageDirectory + 20, 0x80000000u | kNameDirectory},
      {"data in no section", data, 0x50000},
      {"data larger than the section", data + 4, 0x7FFFFFFFu},
      {"data too short for the fixed part", data + 4, 40},
      {"another key", kResource + kVersionInfo + 6, 'W'},
      {"no fixed-part signature", kResource + kVersionInfo + 40, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> image = image_with_version();
    put32(image, c.at, c.value);
    if (c.at2 != 0) put32(image, c.at2, c.value2);
    EXPECT_FALSE(pe_file_version(image).has_value()) << c.what;
  }
}

}  // namespace
