// The stand-in host's scene file: what it writes reads back as the same scene, and what it reads
// is checked field by field, so that a damaged or foreign file is refused with its line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "support/mesh_lists.h"
#include "support/plugin_fixture.h"
#include "support/scratch_file.h"
#include "support/weight_record.h"
#include "tamrel/call_arguments.h"

namespace {

using tamrel_host::Handle;
using tamrel_host::Mesh;
using tamrel_host::Point;

// Compares the bytes, because == would let -0 pass for 0. The sign of zero is part of what the
// file must carry, and a difference in the last bit must show as well. A NaN is looked at apart,
// as its bits are not fixed.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The flag word every weight is saved with, as the scene file writes it.
const std::string kFlags = std::to_string(SAVE_FLOAT_FLAGS);

// A scene as the host writes it: a mesh of odd coordinates, one polygon without points, an
// object with the effect whose weights and texts are at the edges of what the file carries.
const std::string kScene = std::string() +
                           "tamrel-host scene 2\n"
                           "object \"Odd \\\"mesh\\\"\\t\\xC3\\xA9\"\n"
                           "points 6\n"
                           "0 -0 0.1\n"
                           "1e-310 1.7976931348623157e+308 -2.5\n"
                           "123456789.123 1e+20 0.30000000000000004\n"
                           "nan inf -inf\n"
                           "5e-324 -1e-05 1234567890123456.8\n"
                           "0.01 0.07 1e-07\n"
                           "polygons 3\n"
                           "0 1 2 3\n"
                           "\n"
                           "5 4 3\n"
                           "object \"Grid\" effect\n"
                           "points 3\n"
                           "0 0 0\n"
                           "1 0 0\n"
                           "2 0 0\n"
                           "polygons 0\n"
                           "block \"TamrelData\" 7\n"
                           "string \"weight_name\" \"Arm\\r\\n\"\n"
                           "int \"pcount\" 3\n"
                           "string \"filename\" \"C:\\\\tables\\\\arm.wt\"\n"
                           "int \"filetype\" -2147483648\n"
                           "floats \"v\" 1 3 " +
                           kFlags +
                           "\n"
                           "-0\n"
                           "1e-45\n"
                           "3.4028235e+38\n"
                           "end\n";

class SceneFileTest : public PluginTest {};

TEST_F(SceneFileTest, ASavedSceneReadsBackAsTheSameText) {
  const std::string path = write_scratch("in.scene", kScene);
  std::string error;
  // The rest of the test walks the loaded mesh and weight record, so a failed load stops here with
  // the reader's own reason.
  ASSERT_TRUE(host.load_scene(path, &error)) << error;

  // The name as the reader must decode it: the quotes, the tab and the two bytes that kScene
  // spells as backslash escapes have become the bytes themselves.
  const Handle odd = host.find_object("Odd \"mesh\"\t\xC3\xA9");
  ASSERT_NE(odd, nullptr);
  const Mesh& mesh = host.mesh(odd);
  const double inf = std::numeric_limits<double>::infinity();
  // One row for each points line of kScene, in the same order. 0.1 + 0.2 is the double that prints
  // as 0.30000000000000004, so a reader that rounds to fewer digits ends on 0.3 and fails.
  const double expected[][3] = {{0, -0.0, 0.1},
                                {1e-310, 1.7976931348623157e+308, -2.5},
                                {123456789.123, 1e+20, 0.1 + 0.2},
                                {std::nan(""), inf, -inf},
                                {5e-324, -1e-05, 1234567890123456.8},
                                {0.01, 0.07, 1e-07}};
  // The loop below asks for points 0 to 5 by number, so the count has to be right first.
  ASSERT_EQ(mesh.point_count(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const Point& p = mesh.point(i);
    const double got[3] = {p.x, p.y, p.z};
    for (size_t k = 0; k < 3; ++k) {
      if (std::isnan(expected[i][k])) {
        EXPECT_TRUE(std::isnan(got[k])) << i << " " << k;
      } else {
        EXPECT_TRUE(same_bits(got[k], expected[i][k])) << i << " " << k << ": " << got[k];
      }
    }
  }
  // The blank line among the polygons is a polygon of no points. It must stay as an empty list in
  // the middle; skipping it as white space would leave two polygons.
  EXPECT_EQ(polygon_lists(mesh), (IndexLists{{0, 1, 2, 3}, {}, {5, 4, 3}}));

  const Handle grid = host.find_object("Grid");
  const WeightState* s = weight_record(host, grid);
  ASSERT_NE(s, nullptr);
  // The block declares 7 values: two strings, two ints and a run of 3 floats. The run counts as
  // three values, not as one, and w_table is read below only once pcount is known to be 3.
  ASSERT_EQ(s->pcount, 3u);
  EXPECT_STREQ(s->weight_name, "Arm\r\n");
  EXPECT_STREQ(s->filename, "C:\\tables\\arm.wt");
  // The lowest 32-bit int, which a reader that takes the digits first and the sign afterwards
  // would overflow on.
  EXPECT_EQ(s->filetype, INT32_MIN);
  // The run starts at v1, and v1 lands in w_table[0]. Its three numbers are a minus zero, the
  // smallest float above zero and the largest finite float, each compared by its bits.
  EXPECT_TRUE(same_bits(s->w_table[0], -0.0f));
  EXPECT_TRUE(same_bits(s->w_table[1], 1e-45f));
  EXPECT_TRUE(same_bits(s->w_table[2], 3.4028235e+38f));

  // Bytes from 0x80 are written as they are, as the call log writes them; a file that escapes
  // them, as saves before did, reads the same.
  std::string written = kScene;
  const std::string escaped_name = "\\xC3\\xA9";
  // kScene spells the two bytes as eight characters, and the saved file holds the bytes, so the
  // expected text differs from the input in this one place.
  written.replace(written.find(escaped_name), escaped_name.size(), "\xC3\xA9");
  const std::string saved = scratch_path("out.scene");
  ASSERT_TRUE(host.save_scene(saved, &error)) << error;
  // Comparing the whole text also holds the writer to the spelling of numbers and to the order of
  // objects, blocks and values, not just to their meaning.
  EXPECT_EQ(file_text(saved), written);
}

// Each case replaces one line of a good scene; the load must fail at that line and change nothing.
TEST_F(SceneFileTest, ReaderRefusesWhatIsNotExactlyAScene) {
  // The expected line numbers count from this text: header 1, object 2, points 3 to 5, polygons 6
  // and 7, block 8, its values 9 and 10, end 11. A line added here shifts the numbers in the
  // table.
  const std::string good =
      "tamrel-host scene 2\nobject \"Grid\" effect\npoints 2\n0 0 0\n1 0 0\npolygons 1\n0 1\n"
      "block \"TamrelData\" 2\nint \"pcount\" 2\nfloat \"v1\" 0.5 " +
      kFlags + "\nend\n";
  const std::string run_head = "floats \"v\" 1 ";
  const struct {
    const char* name;
    std::string from;  // the text replaced
    // 4294967299 is 2^32 + 3: a reader that cuts it to 32 bits before checking would see a
    // harmless 3. The run of 2 floats is too long because pcount already takes one of the block's
    // 2 values.
    std::string to;
    const char* error;  // a fragment of the reason
  } cases[] = {
      {"huge_count", "points 2", "points 1e300", "line 3: a line points COUNT was expected"},
      {"count_beyond_the_file", "points 2", "points 4294967299", "line 3: points declares 4294967299 lines"},
      {"negative_count", "polygons 1", "polygons -1", "line 6: a line polygons COUNT was expected"},
      {"int_beyond_32_bits", "int \"pcount\" 2", "int \"pcount\" 4294967299", "line 9: an int value is"},
      {"int_with_a_fraction", "int \"pcount\" 2", "int \"pcount\" 3.7", "line 9: an int value is"},
      {"float_not_a_number", "\"v1\" 0.5", "\"v1\" bogus", "line 10: a float value is"},
      {"float_beyond_its_range", "\"v1\" 0.5", "\"v1\" 1e39", "line 10: a float value is"},
      {"coordinate_beyond_a_double", "1 0 0", "1 1e400 0", "line 5: a point is three decimal numbers"},
      {"point_of_two_numbers", "1 0 0", "1 0", "line 5: a point is three decimal numbers"},
      {"missing_point", "0 1\n", "0 2\n", "line 7: a polygon of \"Grid\" uses a missing point"},
      {"unknown_escape", "\"Grid\"", "\"Gr\\qid\"", "line 2: an object line was expected"},
      {"open_quote", "\"Grid\" effect", "\"Grid effect", "line 2: an object line was expected"},
      {"unknown_value_type", "int \"pcount\" 2", "double \"pcount\" 2", "line 9: a value line starts with"},
      {"run_beyond_the_block", "float \"v1\" 0.5 " + kFlags, run_head + "2 " + kFlags + "\n0.5\n0.5",
       "line 10: a run of 2 floats is more than the block or the file holds"},
      {"run_value_of_two_numbers", "float \"v1\" 0.5 " + kFlags, run_head + "1 " + kFlags + "\n0.5 1",
       "line 11: a value of a run of floats is one NUMBER"},
      {"cut_short", "end\n", "", "line 10: the file ends early"},
      {"after_the_end", "end\n", "end\nobject \"Box\"\n", "line 12: something follows the end line"},
      {"another_version", "scene 2", "scene 3", "line 1: it is not a scene file"},
      {"earlier_json", "tamrel-host scene 2", "{\"objects\": []}", "line 1: it is a JSON scene of an earlier version"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.from);
    EXPECT_NE(at, std::string::npos) << c.name;
    // replace() throws when the position is npos, which would end the test; skipping reports this
    // case and lets the others run.
    if (at == std::string::npos) continue;
    text.replace(at, c.from.size(), c.to);
    const std::string path = write_scratch(std::string(c.name) + ".scene", text);
    std::string error;
    EXPECT_FALSE(host.load_scene(path, &error)) << c.name;
    EXPECT_NE(error.find("scene file " + path + ": " + c.error), std::string::npos) << c.name << ": " << error;
    // Several cases fail only after the object, its points and its polygons were read well,
    // after_the_end even past the end line. None of that may be left in the host.
    EXPECT_TRUE(host.objects().empty()) << c.name;
  }
}

TEST_F(SceneFileTest, AFolderOrADeviceIsNoScene) {
  // A path that exists but is no file, tried for reading and for writing; the reason given must
  // name the folder rather than a damaged scene.
  const std::string folder = ::testing::TempDir();
  std::string error;
  EXPECT_FALSE(host.load_scene(folder, &error));
  EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
  EXPECT_FALSE(host.save_scene(folder, &error));
  EXPECT_NE(error.find("cannot write scene file " + folder + ": it is a folder"), std::string::npos) << error;
#if defined(_WIN32)
  // The null device opens like a file, reads as empty and swallows what is written. Without a
  // check of its own a save to it would seem to succeed and keep nothing.
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  EXPECT_FALSE(host.load_scene(device, &error));
  EXPECT_NE(error.find("it is a device or a pipe, not a file"), std::string::npos) << error;
  EXPECT_FALSE(host.save_scene(device, &error));
  EXPECT_NE(error.find("it is a device or a pipe, not a file"), std::string::npos) << error;
}

}  // namespace
