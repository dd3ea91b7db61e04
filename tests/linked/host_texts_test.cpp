// The handle names and scene keys that the plug-in makes for every point, against the text that
// formatted printing gives: at every change in the number of digits, at the ends of the signed
// and unsigned ranges, and at a million indices spread over the whole 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/edit_armature.h"
#include "weights/scene_persistence.h"

namespace {

std::vector<uint32_t> indices() {
  std::vector<uint32_t> out = {0u, 1u, 0x7fffffffu, 0x80000000u, 0x80000001u, 0xfffffffeu, 0xffffffffu};
  for (uint64_t power = 1; power <= 1000000000u; power *= 10) {
    for (int64_t d = -1; d <= 1; ++d) out.push_back(static_cast<uint32_t>(static_cast<int64_t>(power) + d));
    out.push_back(static_cast<uint32_t>(0u - power));  // the same digit counts as negatives
  }
  // An odd stride across the whole range from a start off the round numbers.
  for (uint64_t i = 0, index = 12345; i < 1000000; ++i, index += 4295) {
    out.push_back(static_cast<uint32_t>(index));
  }
  return out;
}

TEST(HostTextsTest, NamesAndKeysAreWhatFormattedPrintingGives) {
  const struct {
    const char* what;
    std::string (*made)(uint32_t);
    std::string (*printed)(uint32_t);
  } texts[] = {
      {"point handle name", [](uint32_t i) { return std::string(point_handle_name(i)); },
       [](uint32_t i) {
         char text[32];
         std::snprintf(text, sizeof text, "MT_edit_handle_%d", static_cast<int>(i));
         return std::string(text);
       }},
      {"scene key", [](uint32_t i) { return std::string(weight_key(i)); },
       [](uint32_t i) {
         char text[16];
         std::snprintf(text, sizeof text, "v%u", i + 1u);
         return std::string(text);
       }},
  };
  const std::vector<uint32_t> all = indices();
  for (const auto& t : texts) {
    int mismatches = 0;
    for (uint32_t i : all) {
      const std::string made = t.made(i);
      const std::string printed = t.printed(i);
      if (made != printed && ++mismatches <= 5)
        ADD_FAILURE() << t.what << " " << i << ": " << made << " != " << printed;
    }
    EXPECT_EQ(mismatches, 0) << t.what;
  }
}

}  // namespace
