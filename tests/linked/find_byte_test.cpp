// The byte search of the weight-table reader against memchr: every length up to a few blocks of
// 64, the byte at every place or nowhere, at every alignment, and a second one behind the first.
#include "weights/find_byte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Search = const char* (*)(const char*, char, size_t);

const struct {
  const char* name;
  Search search;
} kSearches[] = {
    {"find_byte", &find_byte},
#if defined(__SSE2__)
    {"find_byte_sse2", &find_byte_sse2},
#endif
};

TEST(FindByteTest, FindsWhatMemchrFinds) {
  std::vector<char> text(16 + 200 + 1, '5');
  for (const auto& s : kSearches) {
    for (size_t offset = 0; offset < 16; ++offset) {
      for (size_t length = 0; length <= 200; ++length) {
        // `at` == length: the byte lies just behind the range, which must not be read as in it.
        for (size_t at = 0; at <= length; ++at) {
          char* const p = text.data() + offset;
          std::fill(text.begin(), text.end(), '5');
          p[at] = '\x1a';
          if (at + 3 < length) p[at + 3] = '\x1a';
          const auto* expected = static_cast<const char*>(std::memchr(p, '\x1a', length));
          ASSERT_EQ(s.search(p, '\x1a', length), expected)
              << s.name << ": offset " << offset << ", length " << length << ", at " << at;
        }
      }
    }
  }
}

TEST(FindByteTest, EveryByteValueIsFound) {
  std::vector<char> text(256);
  for (int i = 0; i < 256; ++i) text[static_cast<size_t>(i)] = static_cast<char>(i);
  for (const auto& s : kSearches) {
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(s.search(text.data(), static_cast<char>(i), text.size()), text.data() + i) << s.name << ": byte " << i;
    }
  }
}

}  // namespace
