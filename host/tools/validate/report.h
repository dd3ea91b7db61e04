// What a validation found: a result per case and per check, the lines a person reads as they
// come, and the JSON file for a machine.
#ifndef TAMREL_VALIDATE_REPORT_H
#define TAMREL_VALIDATE_REPORT_H

#include <iosfwd>
#include <string>
#include <vector>

#include "check.h"

namespace tamrel_validate {

struct CaseResult {
  std::string name;
  Outcome outcome = Outcome::Passed;
  double seconds = 0;
  std::string details;
  std::string replay;  // the command that runs the case again as it ran, for a failed one
};

struct CheckResult {
  const Check* check = nullptr;
  Outcome outcome = Outcome::Passed;
  double seconds = 0;
  std::string details;  // why it ended as a whole, without running a case
  std::vector<CaseResult> cases;
  std::string replay;  // with details, when it failed or crashed: the command that lists its cases again
};

// Crashed above failed above warning above passed; skipped only when every case was; failed when
// none ran.
Outcome combined(const std::vector<CaseResult>& cases);

// The line of a check as it ends, with the cases that did not pass.
void print_check(std::ostream& out, const CheckResult& result);
// "validate: N passed, N failed, N skipped" (crashed counts as failed), and ", N warning(s)" when
// a check ended with a warning.
std::string summary_line(const std::vector<CheckResult>& results);
// The report as JSON in UTF-8, replaced whole; false with the reason when it cannot be written.
bool write_json(const std::string& path, const Settings& settings, const std::vector<CheckResult>& results,
                std::string* error);

}  // namespace tamrel_validate

#endif
