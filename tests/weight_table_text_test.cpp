// Weight tables written by the stand-in's tools: the plug-in's own reader gives back every
// weight bit for bit, and what a table cannot hold is told before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/plugin_fixture.h"
#include "tamrel_host/weight_table.h"
#include "weights/table_lines.h"

namespace {

// The comparison goes by bit pattern because == takes -0.0f and 0.0f for equal, and the reader has
// to keep even that sign.
uint32_t bits(float value) {
  uint32_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

TEST(WeightTableText, ThePluginsReaderGivesBackEveryWeight) {
  // The ends of the float range and the near neighbours of 1.0f and 0.1f, which differ from them
  // in the last bit and are lost if the text has too few digits. 16777217 is 2^24 + 1, one more
  // bit than a float holds, so it is already 16777216 in the vector.
  std::vector<float> weights = {0.0f,
                                -0.0f,
                                1.0f,
                                0.1f,
                                -2.5f,
                                1e-5f,
                                std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::min(),
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max(),
                                std::nextafter(1.0f, 2.0f),
                                std::nextafter(0.1f, 0.0f),
                                16777217.0f,
                                3.4028235e38f};
  // The seed is fixed, so every run tries the same bit patterns.
  std::mt19937 random(30);
  for (int i = 0; i < 20000; ++i) {
    float value = 0;
    const uint32_t b = static_cast<uint32_t>(random());
    std::memcpy(&value, &b, sizeof value);
    // Patterns that come out infinite or NaN are left out: weight_table_problem reports them, and
    // the check below expects no problem.
    if (std::isfinite(value)) weights.push_back(value);
  }
  ASSERT_EQ(tamrel_host::weight_table_problem("Arm", weights), "");
  const std::string text = tamrel_host::weight_table_text("Arm", weights);
  // The head is "Arm" with its line end, 4 characters, then the digits of the count and one more
  // line end.
  EXPECT_EQ(text.substr(0, 4 + std::to_string(weights.size()).size() + 1),
            "Arm\n" + std::to_string(weights.size()) + "\n");

  TableLineReader reader;
  ASSERT_EQ(open_table_lines(&reader, write_scratch("table.wt", text).c_str()), 1);
  char name[TABLE_LINE_CHARS + 1];
  int cut = 0;
  ASSERT_EQ(next_table_line(&reader, name, &cut), 1);
  EXPECT_STREQ(name, "Arm\n");
  int32_t count = 0;
  ASSERT_EQ(read_table_count(&reader, &count, nullptr), 1);
  // This has to hold before the values are read, since `read` has room for weights.size() floats
  // and the reader is told `count`.
  ASSERT_EQ(static_cast<size_t>(count), weights.size());
  std::vector<float> read(weights.size());
  EXPECT_EQ(read_table_values(&reader, read.data(), static_cast<uint32_t>(count)), weights.size());
  close_table_lines(&reader);
  for (size_t i = 0; i < weights.size(); ++i) ASSERT_EQ(bits(read[i]), bits(weights[i])) << i << ": " << weights[i];
}

TEST(WeightTableText, WhatATableCannotHoldIsTold) {
  struct Case {
    std::string name;
    std::vector<float> weights;
    // A part of the expected message; empty where the table can be written.
    std::string problem;
  };
  const Case cases[] = {
      {"Arm", {0.5f}, ""},
      {"", {0.5f}, "the name is empty"},
      {"Arm\nLeg", {}, "holds a line end"},
      {"Arm\r", {}, "holds a line end"},
      {"A\x1a", {}, "holds a Ctrl-Z"},
      {"Arm", {1, std::nanf("")}, "weight 1 is nan"},
      {"Arm", {-std::numeric_limits<float>::infinity()}, "weight 0 is -inf"},
  };
  for (const Case& c : cases) {
    const std::string problem = tamrel_host::weight_table_problem(c.name, c.weights);
    // An empty string is found in any text, so the case without a problem needs a comparison of
    // its own.
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

}  // namespace
