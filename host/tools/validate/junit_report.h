// The report as JUnit XML, for the test views of build servers: a test suite a check, a test
// case a case of it.
#ifndef TAMREL_VALIDATE_JUNIT_REPORT_H
#define TAMREL_VALIDATE_JUNIT_REPORT_H

#include <string>
#include <vector>

#include "report.h"

namespace tamrel_validate {

// The XML text: a failed case has a <failure>, a crashed one an <error>, a skipped one a
// <skipped>, each with its details (and the replay command); a check that ran no case has one
// test case of its own name with the check's outcome and reason.
std::string junit_text(const Settings& settings, const std::vector<CheckResult>& results);

// The text replaced whole at `path`; false with the reason when it cannot be written.
bool write_junit(const std::string& path, const Settings& settings, const std::vector<CheckResult>& results,
                 std::string* error);

}  // namespace tamrel_validate

#endif
