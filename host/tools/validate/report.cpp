#include "report.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "tamrel_host/whole_file.h"

namespace tamrel_validate {

namespace {

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

std::string upper(const char* word) {
  std::string s = word;
  for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void indented(std::ostream& out, const std::string& text, const char* indent) {
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t end = text.find('\n', start);
    out << indent << text.substr(start, end == std::string::npos ? std::string::npos : end - start) << '\n';
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || u >= 0x80) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", u);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct Counts {
  size_t passed = 0, failed = 0, skipped = 0;
};

Counts count(const std::vector<CheckResult>& results) {
  Counts c;
  for (const CheckResult& r : results) {
    if (r.outcome == Outcome::Passed) ++c.passed;
    if (r.outcome == Outcome::Failed || r.outcome == Outcome::Crashed) ++c.failed;
    if (r.outcome == Outcome::Skipped) ++c.skipped;
  }
  return c;
}

}  // namespace

Outcome combined(const std::vector<CaseResult>& cases) {
  bool crashed = false, failed = false, passed = false;
  for (const CaseResult& c : cases) {
    crashed = crashed || c.outcome == Outcome::Crashed;
    failed = failed || c.outcome == Outcome::Failed;
    passed = passed || c.outcome == Outcome::Passed;
  }
  if (crashed) return Outcome::Crashed;
  if (failed) return Outcome::Failed;
  if (cases.empty()) return Outcome::Failed;  // a check that ran nothing has shown nothing
  return passed ? Outcome::Passed : Outcome::Skipped;
}

void print_check(std::ostream& out, const CheckResult& result) {
  char head[16];
  std::snprintf(head, sizeof head, "%-8s", upper(outcome_name(result.outcome)).c_str());
  size_t passed = 0, skipped = 0;
  for (const CaseResult& c : result.cases) {
    passed += c.outcome == Outcome::Passed;
    skipped += c.outcome == Outcome::Skipped;
  }
  out << head << result.check->name << " (" << seconds_text(result.seconds) << " s";
  if (result.cases.size() > 1) {
    out << ", " << passed << " of " << result.cases.size() << " cases passed";
    if (skipped > 0) out << ", " << skipped << " skipped";
  }
  out << ")\n";
  if (!result.details.empty()) indented(out, result.details, "    ");
  const bool single = result.cases.size() == 1 && result.cases[0].name.empty();
  for (const CaseResult& c : result.cases) {
    if (c.outcome == Outcome::Passed) continue;
    if (c.outcome == Outcome::Skipped && result.outcome != Outcome::Skipped) continue;
    if (result.cases.size() > 1 && result.outcome == Outcome::Skipped && &c != &result.cases.front() &&
        c.details == result.cases.front().details)
      continue;
    if (!single) out << "  " << outcome_name(c.outcome) << ": " << result.check->name << "/" << c.name << "\n";
    indented(out, c.details, "    ");
    if (!c.replay.empty()) out << "    replay: " << c.replay << "\n";
  }
  out.flush();
}

std::string summary_line(const std::vector<CheckResult>& results) {
  const Counts c = count(results);
  return "validate: " + std::to_string(c.passed) + " passed, " + std::to_string(c.failed) + " failed, " +
         std::to_string(c.skipped) + " skipped";
}

bool write_json(const std::string& path, const Settings& settings, const std::vector<CheckResult>& results) {
  std::ostringstream out;
  const Counts c = count(results);
  out << "{\n  \"plugin\": " << json_text(settings.plugin) << ",\n  \"seed\": " << settings.seed
      << ",\n  \"repeat\": " << settings.repeat << ",\n  \"passed\": " << c.passed << ",\n  \"failed\": " << c.failed
      << ",\n  \"skipped\": " << c.skipped << ",\n  \"checks\": [";
  for (size_t i = 0; i < results.size(); ++i) {
    const CheckResult& r = results[i];
    out << (i ? "," : "") << "\n    {\"name\": " << json_text(r.check->name)
        << ", \"description\": " << json_text(r.check->description) << ", \"result\": \"" << outcome_name(r.outcome)
        << "\", \"seconds\": " << seconds_text(r.seconds) << ", \"details\": " << json_text(r.details)
        << ", \"cases\": [";
    for (size_t k = 0; k < r.cases.size(); ++k) {
      const CaseResult& cr = r.cases[k];
      out << (k ? "," : "") << "\n      {\"name\": " << json_text(cr.name) << ", \"result\": \""
          << outcome_name(cr.outcome) << "\", \"seconds\": " << seconds_text(cr.seconds)
          << ", \"details\": " << json_text(cr.details);
      if (!cr.replay.empty()) out << ", \"replay\": " << json_text(cr.replay);
      out << "}";
    }
    out << "]}";
  }
  out << "\n  ]\n}\n";
  return tamrel_host::write_whole_file(path, out.str(), nullptr);
}

}  // namespace tamrel_validate
