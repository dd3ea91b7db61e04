// The ASCII weight table, read through the panel: "Refresh weight" on a stored path (every
// build), and "Load from ASCII" with the open-file dialog (not on Windows, where the system's
// dialog would open).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "support/scratch_file.h"
#include "support/weight_record.h"
#include "support/windows_skip.h"
#include "tamrel_host/host.h"
#include "weights/weight_state.h"

using tamrel_host::DialogRecord;
using tamrel_host::Handle;
using tamrel_host::MessageBox;

namespace {

// Fills a fixed-size text field of the record. The length check is strict, so at least one zero
// byte is left to end the text: a 4-byte field takes "Arm" but not "Arms". Clearing the whole
// field first removes the tail of a longer earlier text. A failed ASSERT leaves this helper alone,
// and the calling test goes on.
void set_text(char* field, size_t size, const std::string& text) {
  ASSERT_LT(text.size(), size);
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
}

// The three kinds of report a read ends with, and the allocation failure before one.
void expect_report(const MessageBox& box, const std::string& text) {
  // The text itself decides which box is expected: "3 values loaded succesfully." calls for the
  // title "Tamrel.mp" and 64, while a WARNING, a DEBUG line or "Error! File not opened." calls for
  // "Error" and 1088. The spelling "succesfully" has to stay as it is in the reports, or a success
  // would be compared with the error box.
  const bool success = text.find("values loaded succesfully.") != std::string::npos;
  EXPECT_EQ(box.line(), success ? message_line(nullptr, "Tamrel.mp", 64, text, nullptr)
                                : message_line(nullptr, "Error", 1088, text, "Error"));
}

// Gives each test a grid object carrying the effect, and the means to put a file name in its
// record, press a control and look at what changed. Tests work on the record directly through
// state(), so a table read by one press is still there at the next one within the same test.
class ReaderTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    object = host.add_grid_object("Carrier", 2, 2, 1.0);
    // A fatal failure here keeps the test body from running, so no test goes looking for the
    // record of an effect that was not added.
    ASSERT_EQ(host.add_effect(object), 0);
    // Adding the object and the effect may leave calls and messages behind; they are dropped so
    // that a test starts counting at zero.
    host.clear_calls();
    host.clear_messages();
  }

  // Looks the record up again on each call, so the helpers need not keep a pointer to it from one
  // press to the next.
  WeightState* state() { return weight_record(host, object); }

  // Writes `content` to a scratch file and reads it with "Refresh weight": the answer of the
  // control callback.
  int32_t refresh_from(const std::string& content, const std::string& file = "table.wt") {
    const std::string path = scratch_path(file);
    EXPECT_TRUE(write_file(path, content));
    // The path goes straight into the record, as if an earlier load had left it there, so no
    // dialog is needed.
    set_text(state()->filename, sizeof state()->filename, path);
    // Set before each read because a file that cannot be opened leaves FILETYPE_NONE behind, and
    // the next refresh in the same test would then start from that kind.
    state()->filetype = FILETYPE_ASCII;
    // Placed after the record is prepared and right before the press, so that messages() and
    // new_refreshes() show the results of this one read.
    mark();
    // The control still shows the look of the last refresh, when there was nothing to read.
    return host.press("Refresh weight", /*force=*/true);
  }

  // Forgets the calls and messages so far; new_refreshes() gives the refresh codes from here on.
  void mark() {
    host.clear_calls();
    host.clear_messages();
    // The refresh requests are not cleared like the calls and messages. Their number is remembered
    // instead: with 5 requests so far, new_refreshes() starts at index 5.
    refresh_mark = host.refresh_requests().size();
  }
  std::vector<int32_t> new_refreshes() const {
    // Both iterators must come from one vector, hence the local copy. The smaller of mark and size
    // keeps the start within it: should the list ever be shorter than the mark, the result is
    // empty instead of a range that begins past the end.
    const std::vector<int32_t> all = host.refresh_requests();
    return std::vector<int32_t>(all.begin() + static_cast<std::ptrdiff_t>(std::min(refresh_mark, all.size())),
                                all.end());
  }

  // Copies the table so that it can be compared as a whole. The null check has to come before
  // pcount is used, because a failed allocation leaves a count without a table: a declared count
  // of -3 gives pcount 0xFFFFFFFD and a null w_table.
  std::vector<float> weights() {
    const WeightState* s = state();
    if (s->w_table == nullptr) return {};
    return std::vector<float>(s->w_table, s->w_table + s->pcount);
  }

  Handle object = nullptr;
  size_t refresh_mark = 0;
};

// One file content and the state expected after reading it. has_table stands apart from pcount
// because a count can remain when the table could not be allocated.
struct TableCase {
  const char* what;
  std::string content;
  std::string weight_name;  // expected afterwards; the record holds "Old" before the read
  // Unsigned, so a negative count appears wrapped around: -3 is 4294967293 here, while the report
  // still prints -3.
  uint32_t pcount;
  bool has_table;
  // Written as double for easy reading and narrowed to float in expect_table().
  std::vector<double> weights;       // when has_table
  std::vector<std::string> reports;  // every message, in order
};

// The three lengths lie around the 20 characters that are kept of a name. 19 characters leave room
// for the line feed, 20 fill the space and lose it, and 25 are cut after the T, which makes the
// expected name equal to k20.
const std::string k19 = "ABCDEFGHIJKLMNOPQRS";
const std::string k20 = "ABCDEFGHIJKLMNOPQRST";
const std::string k25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";

// Missing values are expected as zeros: "Arm\n3\n0.1\n0.5\n" declares 3, finds 2 and gives 0.1,
// 0.5, 0. In the long numbers the exponent undoes the zeros: 0.[70000 zeros]5 is 5e-70001, and
// e70001 brings it back to 5. Some literals are split after \x1a because a hexadecimal escape
// takes in all the hex digits that follow, so "\x1a5" would not be Ctrl-Z and a 5.
const TableCase kTables[] = {
    {"the five-line example",
     "Arm\n3\n0.1\n0.5\n1\n",
     "Arm\n",
     3,
     true,
     {0.1, 0.5, 1.0},
     {"3 values loaded succesfully."}},
    {"CRLF line ends",
     "Arm\r\n3\r\n0.1\r\n0.5\r\n1\r\n",
     "Arm\n",
     3,
     true,
     {0.1, 0.5, 1.0},
     {"3 values loaded succesfully."}},
    {"no line feed after the last value",
     "Arm\n3\n0.1\n0.5\n1",
     "Arm\n",
     3,
     true,
     {0.1, 0.5, 1.0},
     {"3 values loaded succesfully."}},
    {"shorter than declared",
     "Arm\n3\n0.1\n0.5\n",
     "Arm\n",
     3,
     true,
     {0.1, 0.5, 0.0},
     {"WARNING! 3 values declared in file, found  2 values"}},
    {"lines after the declared values are not read",
     "Arm\n1\n0.5\n0.7\n",
     "Arm\n",
     1,
     true,
     {0.5},
     {"1 values loaded succesfully."}},
    {"empty file keeps the previous name",
     "",
     "Old",
     0,
     false,
     {},
     {"WARNING! 0 values declared in file, found  0 values"}},
    {"name only", "Solo", "Solo", 0, false, {}, {"WARNING! 0 values declared in file, found  0 values"}},
    {"count 0", "Arm\n0\n0.1\n", "Arm\n", 0, false, {}, {"WARNING! 0 values declared in file, found  0 values"}},
    {"count of letters",
     "Arm\nabc\n0.1\n",
     "Arm\n",
     0,
     false,
     {},
     {"WARNING! 0 values declared in file, found  0 values"}},
    {"count with blanks before and letters after",
     "Arm\n  2xyz\n0.25\n0.75\n",
     "Arm\n",
     2,
     true,
     {0.25, 0.75},
     {"2 values loaded succesfully."}},
    {"count with a plus sign", "Arm\n+1\n0.25\n", "Arm\n", 1, true, {0.25}, {"1 values loaded succesfully."}},
    {"negative count",
     "Arm\n-3\n0.1\n",
     "Arm\n",
     0xFFFFFFFDu,
     false,
     {},
     {"DEBUG: couldn't allocate w_table", "WARNING! -3 values declared in file, found  0 values"}},
    {"count beyond 32 bits is held at the largest",
     "Arm\n99999999999\n0.1\n",
     "Arm\n",
     2147483647u,
     false,
     {},
     {"DEBUG: couldn't allocate w_table", "WARNING! 2147483647 values declared in file, found  0 values"}},
    {"a value line of letters gives 0 and counts",
     "Arm\n2\nabc\n0.5\n",
     "Arm\n",
     2,
     true,
     {0.0, 0.5},
     {"2 values loaded succesfully."}},
    {"an empty value line gives 0 and counts",
     "Arm\n2\n\n0.5\n",
     "Arm\n",
     2,
     true,
     {0.0, 0.5},
     {"2 values loaded succesfully."}},
    {"name of 19 characters keeps its line feed",
     k19 + "\n1\n0.5\n",
     k19 + "\n",
     1,
     true,
     {0.5},
     {"1 values loaded succesfully."}},
    {"name of 20 characters: the count comes from line 2",
     k20 + "\n2\n0.25\n0.75\n",
     k20,
     2,
     true,
     {0.25, 0.75},
     {"2 values loaded succesfully."}},
    {"name of 25 characters is cut and the rest skipped",
     k25 + "\n2\n0.25\n0.75\n",
     k20,
     2,
     true,
     {0.25, 0.75},
     {"2 values loaded succesfully."}},
    {"long name with CRLF", k25 + "\r\n1\r\n0.5\r\n", k20, 1, true, {0.5}, {"1 values loaded succesfully."}},
    {"value line of 25 characters gives one value",
     "Arm\n2\n0.25" + std::string(17, ' ') + "9999\n0.5\n",
     "Arm\n",
     2,
     true,
     {0.25, 0.5},
     {"2 values loaded succesfully."}},
    {"value lines longer than 20 characters are read whole",
     "Arm\n3\n0.00000000000000000005\n123456789012345678901234\n0.1250000000000000009999\n",
     "Arm\n",
     3,
     true,
     {5e-20, 1.2345679e23, 0.125},
     {"3 values loaded succesfully."}},
    {"long last value line without a line feed",
     "Arm\n1\n0.75" + std::string(30, '0') + "1",
     "Arm\n",
     1,
     true,
     {0.75},
     {"1 values loaded succesfully."}},
    {"a value line longer than the read buffer",
     "Arm\n2\n0.75" + std::string(70000, ' ') + "9\n0.5\n",
     "Arm\n",
     2,
     true,
     {0.75, 0.5},
     {"2 values loaded succesfully."}},
    {"a last line longer than the read buffer, without a line feed",
     "Arm\n2\n0.75\n-0.5" + std::string(70000, '1'),
     "Arm\n",
     2,
     true,
     {0.75, -0.5111111111111111},
     {"2 values loaded succesfully."}},
    {"numbers longer than the read buffer are read whole",
     "Arm\n5\n1" + std::string(70000, '0') + "e-70000\n0." + std::string(70000, '0') + "5e70001\r\n" +
         std::string(70000, ' ') + "-2.5\n0." + std::string(70000, '0') + "1\n1" + std::string(70000, '0') + "\n",
     "Arm\n",
     5,
     true,
     {1.0, 5.0, -2.5, 0.0, HUGE_VAL},
     {"5 values loaded succesfully."}},
    {"count line longer than 20 characters",
     "Arm\n" + std::string(22, ' ') + "3\n0.5\n0.25\n1\n",
     "Arm\n",
     3,
     true,
     {0.5, 0.25, 1.0},
     {"3 values loaded succesfully."}},
    {"count line longer than the read buffer",
     "Arm\n" + std::string(70000, ' ') + "+0002" + std::string(70000, 'x') + "\n0.5\n0.25\n",
     "Arm\n",
     2,
     true,
     {0.5, 0.25},
     {"2 values loaded succesfully."}},
    {"a count of digits longer than the read buffer is held at the largest",
     "Arm\n" + std::string(70000, '0') + "3" + std::string(70000, '9') + "\n0.5\n",
     "Arm\n",
     2147483647u,
     false,
     {},
     {"DEBUG: couldn't allocate w_table", "WARNING! 2147483647 values declared in file, found  0 values"}},
    {"Ctrl-Z on a line of its own ends the table",
     "Arm\n3\n0.1\n0.5\n\x1a\n1\n",
     "Arm\n",
     3,
     true,
     {0.1, 0.5, 0.0},
     {"WARNING! 3 values declared in file, found  2 values"}},
    {"Ctrl-Z after the last value line",
     "Arm\r\n2\r\n0.1\r\n0.5\r\n\x1a",
     "Arm\n",
     2,
     true,
     {0.1, 0.5},
     {"2 values loaded succesfully."}},
    {"Ctrl-Z within a value line ends it and the table",
     "Arm\n3\n0.25\n0.7\x1a"
     "5\n1\n",
     "Arm\n",
     3,
     true,
     {0.25, 0.7, 0.0},
     {"WARNING! 3 values declared in file, found  2 values"}},
    {"Ctrl-Z within the count line",
     "Arm\n1\x1a"
     "2\n0.5\n",
     "Arm\n",
     1,
     true,
     {0.0},
     {"WARNING! 1 values declared in file, found  0 values"}},
    {"Ctrl-Z within the name",
     "Ar\x1am\n1\n0.5\n",
     "Ar",
     0,
     false,
     {},
     {"WARNING! 0 values declared in file, found  0 values"}},
    {"Ctrl-Z first: an empty table",
     "\x1a"
     "Arm\n1\n0.5\n",
     "Old",
     0,
     false,
     {},
     {"WARNING! 0 values declared in file, found  0 values"}},
    {"Ctrl-Z past the read buffer",
     "Arm\n3\n0.5\n" + std::string(70000, ' ') + "0.25\x1a\n1\n",
     "Arm\n",
     3,
     true,
     {0.5, 0.25, 0.0},
     {"WARNING! 3 values declared in file, found  2 values"}},
    {"hexadecimal, nan and inf are not numbers",
     "Arm\n4\n0x10\nnan\ninf\n-infinity\n",
     "Arm\n",
     4,
     true,
     {0.0, 0.0, 0.0, 0.0},
     {"4 values loaded succesfully."}},
    {"signs, blanks, exponents and bare points",
     "Arm\n7\n  -0.25\n+2\n1e-1\n2.5E+1\n.5\n5.\n1e\n",
     "Arm\n",
     7,
     true,
     {-0.25, 2.0, 0.1, 25.0, 0.5, 5.0, 1.0},
     {"7 values loaded succesfully."}},
    {"a comma ends the number", "Arm\n1\n1,5\n", "Arm\n", 1, true, {1.0}, {"1 values loaded succesfully."}},
    {"nine digits and ten, and a sum that 32 bits cannot hold",
     "Arm\n8\n123456789\n1234567890\n0.123456789\r\n0.1234567891\n4294967297\n-0.000000001\n000000000.5\n-0\n",
     "Arm\n",
     8,
     true,
     {123456789.0, 1234567890.0, 0.123456789, 0.1234567891, 4294967297.0, -0.000000001, 0.5, -0.0},
     {"8 values loaded succesfully."}},
    {"values beyond 0 and 1 are kept",
     "Arm\n2\n-3.5\n250\n",
     "Arm\n",
     2,
     true,
     {-3.5, 250.0},
     {"2 values loaded succesfully."}},
};

// Compares the record and the messages of one read with a row. It takes the messages as an
// argument, so it must be called before the next mark() clears them in the host.
void expect_table(const WeightState* s, const std::vector<MessageBox>& messages, const TableCase& c) {
  EXPECT_EQ(std::string(s->weight_name), c.weight_name);
  EXPECT_EQ(s->pcount, c.pcount);
  EXPECT_EQ(s->w_table != nullptr, c.has_table);
  if (c.has_table && s->w_table != nullptr) {
    // The sizes must agree before the loop, since the row's length sets how far w_table is
    // indexed.
    ASSERT_EQ(s->pcount, c.weights.size());
    for (size_t i = 0; i < c.weights.size(); ++i) {
      // The expected value is narrowed first: 0.1 as a double differs from the float nearest to
      // 0.1, so an unconverted comparison would fail. Zeros compare equal whatever their sign, so
      // the "-0" row does not check the sign.
      EXPECT_EQ(s->w_table[i], static_cast<float>(c.weights[i])) << "weight " << i;
    }
  }
  // Stops here on a different number of messages, as the loop below would index past the shorter
  // list. The order counts too: the allocation failure comes before the warning.
  ASSERT_EQ(messages.size(), c.reports.size());
  for (size_t i = 0; i < c.reports.size(); ++i) expect_report(messages[i], c.reports[i]);
}

}  // namespace

// The rows run one after another on the same record, so each read also has to replace what the row
// before left. The empty file, for instance, follows a row with one weight and must end with no
// table.
TEST_F(ReaderTest, TablesAreReadLineByLine) {
  for (const TableCase& c : kTables) {
    SCOPED_TRACE(c.what);
    // Put back before each row, so that "Old" afterwards proves that the read left the name alone,
    // as for an empty file or a leading Ctrl-Z.
    set_text(state()->weight_name, sizeof state()->weight_name, "Old");
    EXPECT_EQ(refresh_from(c.content), 0);
    expect_table(state(), host.messages(), c);
    EXPECT_EQ(state()->filetype, FILETYPE_ASCII);
    // One request per read is expected, also for the rows that end in a warning.
    EXPECT_EQ(new_refreshes(), std::vector<int32_t>{REFRESH_INTERFACE});
  }
}

TEST_F(ReaderTest, NumbersUseAPointInEveryLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale() call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous ? previous : "C";
  // Two spellings of the locale name are tried, since systems differ. A failed setlocale() changes
  // nothing, so the skip has nothing to put back.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE") == nullptr) {
    GTEST_SKIP() << "no German locale installed";
  }
  // Under a comma locale the C library would read "0.5" as 0 and "1,5" as 1.5. The expected 0.5
  // and 1.0 therefore show that the point alone separates the decimals.
  const TableCase c = {
      "point and comma under a comma locale", "Arm\n3\n0.5\n1,5\n2.25e1\n", "Arm\n", 3, true, {0.5, 1.0, 22.5},
      {"3 values loaded succesfully."}};
  const int32_t answer = refresh_from(c.content);
  // The locale belongs to the whole process. It is restored before the checks, so a failing one
  // cannot leave the comma in force for later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(answer, 0);
  expect_table(state(), host.messages(), c);
}

TEST_F(ReaderTest, LinesAcrossTheReadBufferAreReadWhole) {
  // Line breaks, CRLF pairs and cut lines land on every offset of a 64 KiB read.
  struct Shape {
    std::string line;
    float value;
    uint32_t count;
  };
  // The counts make each file longer than 65536 bytes: 12000 lines of 6 bytes are 72000, 2600 of
  // 27 are 70200 and 17000 of 4 are 68000. With fewer lines the whole file could fit in one read
  // and no line would meet its end.
  const Shape shapes[] = {
      {"0.25\r\n", 0.25f, 12000},
      {"0.75" + std::string(20, ' ') + "9\r\n", 0.75f, 2600},
      {"0.5\n", 0.5f, 17000},
  };
  for (const Shape& shape : shapes) {
    // Each step makes the header one byte longer, which moves the end of the first 64 KiB by one
    // place within a line. For "0.25\r\n" at offset 3 the header takes 11 bytes; the remaining
    // 65525 are 10920 whole lines and 5 bytes, so the read ends between the CR and the LF.
    for (size_t offset = 0; offset < shape.line.size(); ++offset) {
      SCOPED_TRACE(testing::Message() << shape.line.size() << "-byte lines, header offset " << offset);
      // Name of 1 to 19 characters, then blanks before the count.
      const size_t name_length = 1 + std::min<size_t>(offset, 18);
      // Takes over once the name has reached 19 characters, the longest that keeps its line feed.
      // Offset 18 gives a name of 19 and no blanks, offset 20 the same name and 2 blanks.
      const size_t blanks = offset + 1 - name_length;
      std::string content =
          std::string(name_length, 'N') + "\n" + std::string(blanks, ' ') + std::to_string(shape.count) + "\n";
      for (uint32_t i = 0; i < shape.count; ++i) content += shape.line;
      ASSERT_EQ(refresh_from(content), 0);
      ASSERT_EQ(state()->pcount, shape.count);
      ASSERT_NE(state()->w_table, nullptr);
      // ASSERT stops at the first wrong weight; a reader that slips by one line would otherwise
      // print thousands of failures.
      for (uint32_t i = 0; i < shape.count; ++i) ASSERT_EQ(state()->w_table[i], shape.value) << "weight " << i;
      ASSERT_EQ(host.messages().size(), 1u);
      EXPECT_EQ(host.messages()[0].text, std::to_string(shape.count) + " values loaded succesfully.");
    }
  }
}

TEST_F(ReaderTest, LinesLongerThanTheBufferReadAsTheirNumberAlone) {
  // A line too long for the read buffer is read on its own way: its number must come out as the
  // same float as the number on a short line.
  const std::string numbers[] = {"0.1",
                                 "-2.5e-3",
                                 "1e",
                                 "  .5x",
                                 "123456789012345678901234",
                                 "1e400",
                                 "-0",
                                 "5.",
                                 ".e5",
                                 "+-1",
                                 "1e+",
                                 "1e-5000",
                                 "0.0e7",
                                 "-.000123E+2",
                                 "7e0000000000000000000000001",
                                 "abc",
                                 "",
                                 "3.4028235677973366e38"};
  const std::string blanks(70000, ' ');
  for (const std::string& number : numbers) {
    SCOPED_TRACE("[" + number + "]");
    ASSERT_EQ(refresh_from("Arm\n1\n" + number + "\n"), 0);
    ASSERT_EQ(weights().size(), 1u);
    // The short line supplies the expected value, so the test proves that both ways agree, while
    // kTables holds the fixed results.
    const float expected = weights()[0];
    // The 70000 blanks stand before the number, after it, or on both sides, so the number may come
    // at the far end of an overlong line or at its start with the rest to be skipped.
    for (const std::string& line : {blanks + number, number + "\t" + blanks + "x", blanks + number + blanks}) {
      ASSERT_EQ(refresh_from("Arm\n1\n" + line + "\r\n"), 0);
      ASSERT_EQ(weights().size(), 1u);
      const float got = weights()[0];
      // Compares the bytes, because == would accept 0 where the short line gave -0.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " expected " << expected;
      EXPECT_EQ(host.messages().back().text, "1 values loaded succesfully.");
    }
  }
}

// Paths that name no readable regular file, each made for the test; an empty path where the
// system has no such thing.
struct UnreadablePath {
  const char* what;
  std::string path;
};

// Makes the files, folders and pipes as it goes and returns their paths. The entries differ by
// system, and a path is left empty where the thing could not be made or would be readable after
// all.
std::vector<UnreadablePath> unreadable_paths() {
  std::vector<UnreadablePath> paths;
  const std::string missing = scratch_path("gone.wt");
  // Clears away a leftover of that name. The result is ignored, since the file is normally not
  // there.
  std::remove(missing.c_str());
  paths.push_back({"a file that is gone", missing});
  const std::string folder = scratch_path("folder.wt");
#if defined(_WIN32)
  _mkdir(folder.c_str());
  paths.push_back({"a folder", folder});
  paths.push_back({"the null device", "NUL"});
  paths.push_back({"the console", "CON"});
#else
  mkdir(folder.c_str(), 0700);
  paths.push_back({"a directory", folder});
  const std::string fifo = scratch_path("pipe.wt");
  // mkfifo() fails when the name already exists, so a pipe from an earlier run has to go first.
  std::remove(fifo.c_str());
  paths.push_back({"a FIFO with no writer", mkfifo(fifo.c_str(), 0600) == 0 ? fifo : ""});
  // Opens without trouble but never comes to an end, so a reader that looks for a line feed or the
  // end of the file would go on for ever.
  paths.push_back({"the zero device", "/dev/zero"});
  paths.push_back({"the null device", "/dev/null"});
  const std::string locked = scratch_path("locked.wt");
  EXPECT_TRUE(write_file(locked, "Other\n1\n0.5\n"));
  // Comes after the write, because the permissions taken away here include the one to write.
  chmod(locked.c_str(), 0);
  // The superuser reads it anyway.
  FILE* probe = std::fopen(locked.c_str(), "rb");
  if (probe != nullptr) std::fclose(probe);
  paths.push_back({"a file without read permission", probe == nullptr ? locked : ""});
#endif
  return paths;
}

// Stops the test program when a read has not come back in time, instead of waiting for ever.
class Watchdog {
 public:
  // Starts the waiting thread. It may print `what` up to the moment the destructor joins it, so
  // the text must live at least as long as the object.
  explicit Watchdog(const char* what)
      : thread_([this, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          // Waiting with a condition covers a read that ends before the thread begins to wait:
          // done_ is tested first, so the missed notification does no harm. A false result means
          // that 20 seconds went by and done_ was still not set.
          if (!done_cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
            std::fprintf(stderr, "reading %s has not ended\n", what);
            // The thread under test is stuck inside the press and cannot be made to return, so the
            // whole process ends.
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      // The lock is held just for setting done_ and is released before the notification, so the
      // woken thread can take it at once.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    // The thread uses the mutex, the condition variable and done_, so it must have ended before
    // they are destroyed. Destroying a thread that was not joined would also terminate the
    // program.
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  // Has to stay the last member: members are initialised in the order of declaration, and the
  // thread uses the other three as soon as it starts.
  std::thread thread_;
};

TEST_F(ReaderTest, RefreshOfWhatIsNoReadableFileKeepsTheTable) {
  for (const UnreadablePath& c : unreadable_paths()) {
    SCOPED_TRACE(c.what);
    if (c.path.empty()) {
      std::printf("not tried here: %s\n", c.what);
      continue;
    }
    // Each case begins with a good read, which gives it a known table to keep and sets the kind
    // back to ASCII after the NONE of the case before.
    EXPECT_EQ(refresh_from("Arm\n2\n0.25\n0.75\n"), 0);
    const float* table = state()->w_table;
    EXPECT_NE(table, nullptr);
    if (table == nullptr) continue;  // the next case still runs
    set_text(state()->filename, sizeof state()->filename, c.path);
    mark();

    int32_t answer = 0;
    {
      // The inner block ends the watchdog as soon as the press returns, so the 20 seconds cover
      // the read and not the checks. A FIFO without a writer needs it, since a plain open for
      // reading waits there until a writer comes.
      Watchdog watchdog(c.what);
      answer = host.press("Refresh weight");
    }
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(host.messages().size(), 1u);
    if (host.messages().size() == 1) expect_report(host.messages()[0], "Error! File not opened.");
    // The same address, besides the same values below, shows that the table was not replaced by a
    // new one.
    EXPECT_EQ(state()->w_table, table);
    EXPECT_EQ(weights(), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(state()->pcount, 2u);
    EXPECT_EQ(std::string(state()->weight_name), "Arm\n");
    // The kind falls back to NONE although the record keeps the path that failed, so a filename in
    // the record does not mean that the table came from it.
    EXPECT_EQ(state()->filetype, FILETYPE_NONE);
    EXPECT_EQ(std::string(state()->filename), c.path);
    // The panel shows the kind the map has now.
    EXPECT_EQ(new_refreshes(), std::vector<int32_t>{REFRESH_INTERFACE});
    EXPECT_EQ(host.summary_line(), "WEIGHT: Arm\n POINTS: 2 FILE: NONE");
  }
}

// ---- the open-file dialog ----------------------------------------------------------------------

namespace {

class DialogTest : public ReaderTest {
 protected:
  void SetUp() override {
    // Comes before ReaderTest::SetUp(), so a skipped test adds no object and no effect.
    TAMREL_SKIP_ON_WINDOWS_DIALOG();
    ReaderTest::SetUp();
  }
};

}  // namespace

TEST_F(DialogTest, DialogIsFilledForWeightTablesWhateverTheSourceWas) {
  const std::string path = scratch_path("arm.wt");
  EXPECT_TRUE(write_file(path, "Arm\n3\n0.1\n0.5\n1\n"));
  for (int32_t previous : {FILETYPE_NONE, FILETYPE_ASCII, FILETYPE_LWO, FILETYPE_CREATED}) {
    SCOPED_TRACE(previous);
    // Changes the kind alone. The rest of the record stays as the round before left it, so the
    // later rounds open the dialog with a table and a filename already stored.
    state()->filetype = previous;
    const size_t before = host.dialogs().size();
    mark();
    // Queued before the press, because the dialog is answered while the control callback runs.
    host.queue_dialog_file(path);

    EXPECT_EQ(host.press("Load from ASCII"), 0);

    // Counted from `before`, as the host keeps the dialogs of earlier rounds. The fatal check also
    // makes sure that back() has an entry to return.
    ASSERT_EQ(host.dialogs().size(), before + 1);
    const DialogRecord& d = host.dialogs().back();
    EXPECT_EQ(d.struct_size, 76u);
    EXPECT_TRUE(d.owner_null);
    EXPECT_TRUE(d.instance_null);
    EXPECT_EQ(d.filter, (std::vector<std::string>{"Weighttable", "*.wt", "All", "*.*"}));
    EXPECT_TRUE(d.custom_filter_null);
    EXPECT_EQ(d.max_cust_filter, 0u);
    EXPECT_EQ(d.filter_index, 1u);
    // From the second round on the record already holds the path of arm.wt, so the empty text
    // shows that the dialog does not start from the stored filename.
    EXPECT_EQ(d.file_initial, "");
    EXPECT_EQ(d.max_file, 260u);
    EXPECT_TRUE(d.file_title_null);
    EXPECT_EQ(d.max_file_title, 0u);
    EXPECT_TRUE(d.initial_dir_null);
    EXPECT_TRUE(d.title_null);
    EXPECT_EQ(d.flags, 0x1800u);
    EXPECT_EQ(d.file_offset, 0);
    EXPECT_EQ(d.file_extension, 0);
    EXPECT_TRUE(d.def_ext_null);
    EXPECT_EQ(d.cust_data, 0);
    EXPECT_TRUE(d.hook_null);
    EXPECT_TRUE(d.template_null);
    ASSERT_TRUE(d.answered.has_value());
    EXPECT_EQ(*d.answered, path);

    EXPECT_EQ(std::string(state()->filename), path);
    EXPECT_EQ(state()->filetype, FILETYPE_ASCII);
    EXPECT_EQ(weights(), (std::vector<float>{0.1f, 0.5f, 1.0f}));
    ASSERT_EQ(host.messages().size(), 1u);
    expect_report(host.messages()[0], "3 values loaded succesfully.");
    EXPECT_EQ(new_refreshes(), std::vector<int32_t>{REFRESH_INTERFACE});
  }
}

// What "Load from ASCII" leaves after each way the dialog can end, over a record that holds a
// table read earlier from kept.wt.
TEST_F(DialogTest, EachOutcomeOfTheDialog) {
  enum class Answer { Chosen, Cancelled, Missing };
  struct Outcome {
    const char* what;
    Answer answer;
    int32_t status;
    // Holds the complete line because the cancelled dialog brings a box of its own, "Tamrel.mp"
    // with 256, which fits neither form known to expect_report().
    std::string report;    // the message box, as its line
    // A bare name that scratch_path() completes. For the cancelled dialog it is the file read
    // before, and for the missing one the path that failed, which replaces kept.wt in the record.
    const char* filename;  // the record's afterwards: the chosen file, or the one kept
    int32_t filetype;
    std::vector<float> weights;
    std::string weight_name;
    // Empty for the cancelled dialog: the kind changes to NONE there as well, but no refresh is
    // requested.
    std::vector<int32_t> refreshes;
  };
  const Outcome outcomes[] = {
      {"a file is chosen",
       Answer::Chosen,
       0,
       message_line(nullptr, "Tamrel.mp", 64, "3 values loaded succesfully.", nullptr),
       "leg.wt",
       FILETYPE_ASCII,
       {0.1f, 0.5f, 1.0f},
       "Leg\n",
       {REFRESH_INTERFACE}},
      {"the dialog is cancelled",
       Answer::Cancelled,
       1,
       message_line(nullptr, "Tamrel.mp", 256, "File not found!!!", "Error"),
       "kept.wt",
       FILETYPE_NONE,
       {0.25f, 0.75f},
       "Arm\n",
       {}},
      {"the chosen file cannot be opened",
       Answer::Missing,
       1,
       message_line(nullptr, "Error", 1088, "Error! File not opened.", "Error"),
       "missing.wt",
       FILETYPE_NONE,
       {0.25f, 0.75f},
       "Arm\n",
       {REFRESH_INTERFACE}},
  };
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.what);
    // Read anew for each outcome, so none of them depends on the one before. It goes through
    // refresh_from(), which opens no dialog and so uses up no queued answer.
    ASSERT_EQ(refresh_from("Arm\n2\n0.25\n0.75\n", "kept.wt"), 0);
    const float* const earlier_table = state()->w_table;
    const std::string chosen = scratch_path(o.filename);
    switch (o.answer) {
      case Answer::Chosen:
        write_scratch(o.filename, "Leg\n3\n0.1\n0.5\n1\n");
        host.queue_dialog_file(chosen);
        break;
      case Answer::Cancelled:
        host.queue_dialog_cancel();
        break;
      case Answer::Missing:
        // Makes sure that no file of this name is left, so that the dialog returns a path which
        // then cannot be opened.
        std::remove(chosen.c_str());
        host.queue_dialog_file(chosen);
        break;
    }
    mark();

    EXPECT_EQ(host.press("Load from ASCII"), o.status);

    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].line(), o.report);
    ASSERT_FALSE(host.dialogs().empty());
    // A missing file still counts as an answer, since the dialog did hand over a path; the failure
    // comes later, when that path is opened.
    EXPECT_EQ(host.dialogs().back().answered.has_value(), o.answer != Answer::Cancelled);
    EXPECT_EQ(std::string(state()->filename), scratch_path(o.filename));
    EXPECT_EQ(state()->filetype, o.filetype);
    EXPECT_EQ(weights(), o.weights);
    if (o.answer == Answer::Chosen) {
      EXPECT_EQ(host.summary_line(), "WEIGHT: Leg\n POINTS: 3 FILE: ASCII");
    } else {
      // The summary is compared where a refresh is requested, which the cancelled dialog does not
      // do.
      if (o.answer == Answer::Missing) {
        EXPECT_EQ(host.summary_line(), "WEIGHT: Arm\n POINTS: 2 FILE: NONE");
      }
      // kept.wt still exists, and reading it again would give the same weights, so equal values
      // would prove nothing; the unchanged address tells the two apart.
      EXPECT_EQ(state()->w_table, earlier_table) << "the earlier table is kept, not read again";
    }
    EXPECT_EQ(std::string(state()->weight_name), o.weight_name);
    EXPECT_EQ(new_refreshes(), o.refreshes);
  }
}
