// Known and fuzzed weight tables: what check-wt predicts for each is the message the plug-in
// shows when it loads it.
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "check.h"
#include "example_files.h"
#include "session_driver.h"
#include "table_check.h"

namespace tamrel_validate {

namespace {

#ifdef _WIN32
// The tables of a case are drawn one after another from one generator, so these are the first two
// of the 25 that other systems try for the same seed and case.
constexpr int kFuzzedPerCase = 2;  // each load waits for the system's dialog
#else
constexpr int kFuzzedPerCase = 25;
#endif

std::vector<std::string> table_cases(const Settings& settings) {
  std::vector<std::string> cases;
  for (const ExampleFile& f : example_files()) {
    if (f.name.size() > 3 && f.name.compare(f.name.size() - 3, 3, ".wt") == 0) {
      std::string name = f.name.substr(0, f.name.size() - 3);
      // A slash divides CHECK from CASE in a pattern, so check-wt/x.wt is listed as check-wt-x;
      // tables() turns the name back into the path.
      for (char& c : name) c = c == '/' ? '-' : c;
      cases.push_back(name);
    }
  }
  for (uint32_t i = 1; i <= 4 * settings.repeat; ++i) cases.push_back("fuzzed-" + std::to_string(i));
  return cases;
}

// A table made of pieces a weight table may hold, good and odd, from the seed.
std::string fuzzed_table(std::mt19937_64& random) {
  static const std::vector<std::string> values = {"0.5",
                                                  "1",
                                                  "0",
                                                  "-0.25",
                                                  "1.5",
                                                  "0,75",
                                                  ",75",
                                                  "1e",
                                                  "-.5.5",
                                                  "  0.3 ",
                                                  "zz",
                                                  "",
                                                  "0.123456789012345678901234",
                                                  "1e-5",
                                                  "+0.1",
                                                  "nan",
                                                  "inf",
                                                  "0x1p-1",
                                                  "\t1",
                                                  "9999999999",
                                                  ".",
                                                  "-",
                                                  "1.0\r",
                                                  "0.2 0.3"};
  static const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
  // The standard fixes the numbers mt19937_64 gives but not those of its distributions, so the
  // plain remainder draws the same table from a seed with every library. `n` must not be 0.
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  std::string table;
  const size_t name_length = pick(30);
  for (size_t i = 0; i < name_length; ++i) table += static_cast<char>(' ' + pick(95));
  const std::string& end = ends[pick(2)];
  table += end;
  const int found = static_cast<int>(pick(12));
  const int choice = static_cast<int>(pick(6));
  // With 3 values, choices 0 to 5 write 4, 2, a number from -0 to -4, x, 3 and 3. With no values
  // choice 1 writes 0, as one less would be negative.
  const std::string count = choice == 0   ? std::to_string(found + 1)
                            : choice == 1 ? std::to_string(found > 0 ? found - 1 : 0)
                            : choice == 2 ? "-" + std::to_string(pick(5))
                            : choice == 3 ? "x"
                                          : std::to_string(found);
  table += count + end;
  for (int i = 0; i < found; ++i) table += values[pick(values.size())] + end;
  // The + 1 lets the cut keep the whole table; a cut to 0 leaves nothing but what the next line
  // may add.
  if (pick(4) == 0) table.resize(pick(table.size() + 1));  // cut anywhere
  if (pick(8) == 0) table += std::string(pick(40), '7');   // a last line without its end
  return table;
}

// check-wt's prediction for `path`, then the message "Load from ASCII" shows for it.
void agrees(CaseRun& run, const std::string& label, const std::string& path, const std::string& dir) {
  std::ostringstream report;
  check_weight_table(path, report);
  static const std::regex predicted_line("the plug-in would (show|warn): \"([^\"]*)\"");
  std::smatch match;
  // The match holds iterators into this string, so it needs a name and must outlive both searches.
  const std::string text = report.str();
  if (!run.expect(std::regex_search(text, match, predicted_line), label + ": check-wt names no message:\n" + text))
    return;
  const std::string predicted = match[2];
  CaseHost host = run.host();
  if (!host) return;
  std::string output;
  std::string quoted;
  // The path stands in quotes in the script, so each backslash or quote in it gets a backslash
  // before it.
  for (char c : path) quoted += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
  const std::string script =
      "object G grid 1 1 1\nadd-effect G\ndialog \"" + quoted + "\"\npress \"Load from ASCII\"\n";
  run_script(*host, script, dir, &output);
  // The last message other than the greeting is the one compared; "(none)" stays when there is no
  // other.
  std::string shown = "(none)";
  for (const tamrel_host::MessageBox& box : host->messages()) {
    if (box.text != "Tamrel initialized") shown = box.text;
  }
  // A table a 32-bit host may not be able to allocate: either outcome is the one predicted.
  static const std::regex no_table_line("where it cannot allocate the table, it would warn: \"([^\"]*)\"");
  std::smatch no_table;
  const bool without_table = std::regex_search(text, no_table, no_table_line) && shown == no_table[1].str();
  run.expect(shown == predicted || without_table,
             label + ": check-wt predicts \"" + predicted + "\", the plug-in shows \"" + shown + "\"; table: " + path);
  run.expect_no_failures(*host, label);
}

// A known name leads back to its example file, while a fuzzed case writes its own tables and stops
// at the first that fails.
void tables(CaseRun& run) {
  const std::string dir = examples_dir(run);
  if (run.name.rfind("fuzzed-", 0) != 0) {
    std::string file = run.name + ".wt";
    if (file.rfind("check-wt-", 0) == 0) file = "check-wt/" + file.substr(9);
    agrees(run, run.name, dir + "/" + file, dir);
    return;
  }
  const uint64_t number = std::stoull(run.name.substr(7));
  // Each case starts its own sequence from the seed and its number, so it gives the same tables
  // when run alone: seed 2 and fuzzed-3 start from 2000009.
  std::mt19937_64 random(run.settings.seed * 1000003u + number);
  for (int i = 0; i < kFuzzedPerCase && !run.failed(); ++i) {
    const std::string path = run.scratch(run.name + "-" + std::to_string(i) + ".wt");
    // Binary mode keeps the line ends as drawn, and the unnamed stream closes the file at the end
    // of this statement, before agrees() has it read.
    std::ofstream(path, std::ios::binary) << fuzzed_table(random);
    agrees(run, "table " + std::to_string(i), path, dir);
    // A table that failed stays on disk, since the failure names its path.
    if (!run.failed()) std::remove(path.c_str());
  }
  run.note(std::to_string(kFuzzedPerCase) + " tables from the seed");
}

}  // namespace

void add_table_checks(std::vector<Check>* table) {
  // Need::Load has the validator skip this check when the plug-in cannot be loaded.
  table->push_back({"tables", "known and fuzzed weight tables load with the message check-wt predicts", Need::Load,
                    table_cases, tables});
}

}  // namespace tamrel_validate
