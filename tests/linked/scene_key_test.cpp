// The keys of the weights in the scene block: "v" and the one-based point index, whole for
// every 32-bit count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "weights/scene_persistence.h"

namespace {

TEST(SceneKeyTest, EveryIndexGetsItsWholeNumber) {
  const struct {
    uint32_t index;
    const char* key;
  } cases[] = {
      {0u, "v1"},
      {9u, "v10"},
      {99999998u, "v99999999"},
      {99999999u, "v100000000"},
      {999999999u, "v1000000000"},
      {4294967294u, "v4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(weight_key(c.index)), c.key) << c.index;
}

}  // namespace
