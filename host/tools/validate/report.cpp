/*
 * Turns finished results into text for a reader and JSON for a program, and folds the outcomes of
 * a check's cases into one. print_check writes one check and its notable cases to a stream, while
 * summary_line and write_json take the whole list and draw their totals from the same count, so
 * the two agree. Nothing is kept between calls. Each CheckResult must point to its Check, because
 * the name is read through that pointer without a test.
 */
#include "report.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "system_path.h"
#include "tamrel_host/whole_file.h"

namespace tamrel_validate {

namespace {

// Keeps the JSON times short: 1.23678 becomes 1.24.
double hundredths(double seconds) { return std::round(seconds * 100) / 100; }

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

// Shifts each character by the distance from 'a' to 'A', so the word may hold lowercase ASCII
// letters only; a space or hyphen would turn into another character.
std::string upper(const char* word) {
  std::string s = word;
  for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Empty text writes nothing. Text that ends in a newline gets one more line holding just the
// indent, since start may equal the size.
void indented(std::ostream& out, const std::string& text, const char* indent) {
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t end = text.find('\n', start);
    out << indent << text.substr(start, end == std::string::npos ? std::string::npos : end - start) << '\n';
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

struct Counts {
  size_t passed = 0, failed = 0, skipped = 0, warnings = 0;
};

// Counts checks, not cases: a check with 40 failed cases adds one to failed.
Counts count(const std::vector<CheckResult>& results) {
  Counts c;
  for (const CheckResult& r : results) {
    if (r.outcome == Outcome::Passed) ++c.passed;
    if (r.outcome == Outcome::Failed || r.outcome == Outcome::Crashed) ++c.failed;
    if (r.outcome == Outcome::Skipped) ++c.skipped;
    if (r.outcome == Outcome::Warning) ++c.warnings;
  }
  return c;
}

}  // namespace

Outcome combined(const std::vector<CaseResult>& cases) {
  bool crashed = false, failed = false, passed = false, warned = false;
  for (const CaseResult& c : cases) {
    crashed = crashed || c.outcome == Outcome::Crashed;
    failed = failed || c.outcome == Outcome::Failed;
    passed = passed || c.outcome == Outcome::Passed;
    warned = warned || c.outcome == Outcome::Warning;
  }
  if (crashed) return Outcome::Crashed;
  if (failed) return Outcome::Failed;
  if (cases.empty()) return Outcome::Failed;  // a check that ran nothing has shown nothing
  if (warned) return Outcome::Warning;
  // With nothing crashed, failed or warned, one passed case among skipped ones is enough for
  // Passed.
  return passed ? Outcome::Passed : Outcome::Skipped;
}

void print_check(std::ostream& out, const CheckResult& result) {
  char head[16];
  // Pads the word to 8 columns so that the check names line up.
  std::snprintf(head, sizeof head, "%-8s", upper(outcome_name(result.outcome)).c_str());
  size_t passed = 0, skipped = 0, warned = 0;
  for (const CaseResult& c : result.cases) {
    passed += c.outcome == Outcome::Passed;
    skipped += c.outcome == Outcome::Skipped;
    warned += c.outcome == Outcome::Warning;
  }
  out << head << result.check->name << " (" << seconds_text(result.seconds) << " s";
  // With 5 cases, of which 3 passed, 1 warned and 1 was skipped, this adds ", 3 of 5 cases passed,
  // 1 with a warning, 1 skipped". Failed cases are not counted here but listed below.
  if (result.cases.size() > 1) {
    out << ", " << passed << " of " << result.cases.size() << " cases passed";
    if (warned > 0) out << ", " << warned << " with a warning";
    if (skipped > 0) out << ", " << skipped << " skipped";
  }
  out << ")\n";
  if (!result.details.empty()) indented(out, result.details, "    ");
  if (!result.replay.empty()) out << "    replay: " << result.replay << "\n";
  // A lone case without a name needs no heading of its own, as the check's line already stands for
  // it.
  const bool single = result.cases.size() == 1 && result.cases[0].name.empty();
  for (const CaseResult& c : result.cases) {
    if (c.outcome == Outcome::Passed) continue;
    // Skipped cases are listed only when the whole check was skipped; otherwise the count above is
    // all that shows them.
    if (c.outcome == Outcome::Skipped && result.outcome != Outcome::Skipped) continue;
    // When every case was skipped for the same reason, only the first is printed. The address
    // comparison keeps that first case from matching itself.
    if (result.cases.size() > 1 && result.outcome == Outcome::Skipped && &c != &result.cases.front() &&
        c.details == result.cases.front().details)
      continue;
    if (!single) out << "  " << outcome_name(c.outcome) << ": " << result.check->name << "/" << c.name << "\n";
    indented(out, c.details, "    ");
    if (!c.replay.empty()) out << "    replay: " << c.replay << "\n";
  }
  // Pushes the result out now, so it is not left in a buffer while later checks run or if the
  // process dies.
  out.flush();
}

std::string summary_line(const std::vector<CheckResult>& results) {
  const Counts c = count(results);
  std::string line = "validate: " + std::to_string(c.passed) + " passed, " + std::to_string(c.failed) + " failed, " +
                     std::to_string(c.skipped) + " skipped";
  if (c.warnings > 0) line += ", " + std::to_string(c.warnings) + (c.warnings == 1 ? " warning" : " warnings");
  return line;
}

// Builds the whole document in memory before writing. The replace handler in dump matters: by
// default the library throws on invalid UTF-8, and the report would be lost.
bool write_json(const std::string& path, const Settings& settings, const std::vector<CheckResult>& results,
                std::string* error) {
  using json = nlohmann::ordered_json;  // the keys in the order written
  const Counts c = count(results);
  // An explicit array is written as [] when there are no results; a default json value would be
  // written as null.
  json checks = json::array();
  for (const CheckResult& r : results) {
    json cases = json::array();
    for (const CaseResult& cr : r.cases) {
      json one = {{"name", utf8_from_system(cr.name)},
                  {"result", outcome_name(cr.outcome)},
                  {"seconds", hundredths(cr.seconds)},
                  {"details", utf8_from_system(cr.details)}};
      // The key is left out when there is no command, so a reader of the JSON must not expect it.
      if (!cr.replay.empty()) one["replay"] = utf8_from_system(cr.replay);
      cases.push_back(std::move(one));
    }
    checks.push_back({{"name", utf8_from_system(r.check->name)},
                      {"description", utf8_from_system(r.check->description)},
                      {"result", outcome_name(r.outcome)},
                      {"seconds", hundredths(r.seconds)},
                      {"details", utf8_from_system(r.details)}});
    if (!r.replay.empty()) checks.back()["replay"] = utf8_from_system(r.replay);
    // Added last so that "cases" follows "replay" in the ordered output.
    checks.back()["cases"] = std::move(cases);
  }
  const json report = {{"plugin", utf8_from_system(settings.plugin)},
                       {"seed", settings.seed},
                       {"repeat", settings.repeat},
                       {"passed", c.passed},
                       {"failed", c.failed},
                       {"skipped", c.skipped},
                       {"warnings", c.warnings},
                       {"checks", std::move(checks)}};
  // Bytes that are not UTF-8 (a plug-in's own texts may hold any) become U+FFFD.
  const std::string text = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  return tamrel_host::write_whole_file(path, text, error);
}

}  // namespace tamrel_validate
