// The handle names and scene keys that the plug-in makes for every point, and the counter that
// edit mode and the scene count them up with, against the text that formatted printing gives:
// point after point across every change in the number of digits and the ends of the signed and
// unsigned ranges, and at a million indices spread over the whole 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/edit_armature.h"
#include "weights/decimal_text.h"
#include "weights/scene_persistence.h"

namespace {

// In the order asked for: runs of consecutive indices (as edit mode and the scene ask, point by
// point) across every change in the number of digits and the ends of the ranges, then single
// indices spread over the whole range.
std::vector<uint32_t> indices() {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < 1100000; ++i) out.push_back(i);
  std::vector<uint32_t> starts = {0x7fffffffu - 10, 0xffffffffu - 10};
  for (uint64_t power = 10; power <= 1000000000u; power *= 10) starts.push_back(static_cast<uint32_t>(power - 10));
  for (uint32_t start : starts) {
    for (uint32_t i = 0; i < 21; ++i) out.push_back(start + i);  // the last run wraps to 0
  }
  // An odd stride across the whole range from a start off the round numbers.
  for (uint64_t i = 0, index = 12345; i < 1000000; ++i, index += 4295) out.push_back(static_cast<uint32_t>(index));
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

TEST(HostTextsTest, TheCounterShowsWhatFormattedPrintingGives) {
  char digits[16];
  DecimalCounter counter = {digits, 0, 0};
  int mismatches = 0;
  for (uint32_t i : indices()) {
    set_decimal_counter(&counter, i);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%u", i);
    if (std::string(digits) != printed && ++mismatches <= 5) ADD_FAILURE() << i << ": " << digits << " != " << printed;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
