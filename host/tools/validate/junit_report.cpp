#include "junit_report.h"

#include <cstdio>

#include "system_path.h"
#include "tamrel_host/whole_file.h"

namespace tamrel_validate {

namespace {

// The length of the UTF-8 sequence at `at` that XML 1.0 allows, or 0: no overlong form, no
// surrogate, nothing beyond U+10FFFF, no control character but tab, line feed and return.
size_t xml_char_length(const std::string& s, size_t at) {
  const auto byte = [&s](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned lead = byte(at);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  size_t length = 0;
  unsigned code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool allowed = code >= least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                       code != 0xFFFE && code != 0xFFFF;
  return allowed ? length : 0;
}

// A text as XML character data or an attribute's value: markup characters escaped, line ends
// too in an attribute (where a plain one is read as a blank), and each byte that is not a
// character XML allows (a plug-in's own texts may hold any) as U+FFFD.
std::string escaped(const std::string& system_text, bool attribute = true) {
  const std::string text = utf8_from_system(system_text);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = xml_char_length(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    switch (text[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

struct Tally {
  size_t tests = 0, failures = 0, errors = 0, skipped = 0;
  void add(Outcome outcome) {
    ++tests;
    failures += outcome == Outcome::Failed;
    errors += outcome == Outcome::Crashed;
    skipped += outcome == Outcome::Skipped;
  }
  std::string attributes() const {
    return " tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
           std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) + "\"";
  }
};

void add_case(std::string* xml, const std::string& check, const CaseResult& c) {
  *xml += "    <testcase name=\"" + escaped(c.name.empty() ? check : c.name) + "\" classname=\"" + escaped(check) +
          "\" time=\"" + seconds_text(c.seconds) + "\"";
  std::string body = c.details;
  if (!c.replay.empty()) body += (body.empty() ? "" : "\n") + std::string("replay: ") + c.replay;
  const char* element = c.outcome == Outcome::Failed    ? "failure"
                        : c.outcome == Outcome::Crashed ? "error"
                        : c.outcome == Outcome::Skipped ? "skipped"
                                                        : nullptr;
  if (c.outcome == Outcome::Warning) {
    // A passed case whose note is worth a look: the schema has no warning element.
    *xml += " status=\"warning\">\n      <system-out>" + escaped("WARNING: " + body, false) +
            "</system-out>\n    </testcase>\n";
    return;
  }
  if (element == nullptr) {
    *xml += "/>\n";
    return;
  }
  *xml += ">\n      <" + std::string(element) + " message=\"" + escaped(first_line(c.details)) + "\" type=\"" +
          outcome_name(c.outcome) + "\">" + escaped(body, false) + "</" + element + ">\n    </testcase>\n";
}

}  // namespace

std::string junit_text(const Settings& settings, const std::vector<CheckResult>& results) {
  std::string suites;
  Tally all;
  double seconds = 0;
  for (const CheckResult& r : results) {
    std::vector<CaseResult> cases = r.cases;
    if (cases.empty()) cases.push_back({"", r.outcome, r.seconds, r.details, r.replay});
    Tally tally;
    for (const CaseResult& c : cases) {
      tally.add(c.outcome);
      all.add(c.outcome);
    }
    seconds += r.seconds;
    suites += "  <testsuite name=\"" + escaped(r.check->name) + "\"" + tally.attributes() + " time=\"" +
              seconds_text(r.seconds) + "\">\n";
    for (const CaseResult& c : cases) add_case(&suites, r.check->name, c);
    suites += "  </testsuite>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" +
         escaped("tamrel-host validate " + settings.plugin + " --seed " + std::to_string(settings.seed)) + "\"" +
         all.attributes() + " time=\"" + seconds_text(seconds) + "\">\n" + suites + "</testsuites>\n";
}

bool write_junit(const std::string& path, const Settings& settings, const std::vector<CheckResult>& results,
                 std::string* error) {
  return tamrel_host::write_whole_file(path, junit_text(settings, results), error);
}

}  // namespace tamrel_validate
