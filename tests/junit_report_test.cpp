// The validator's JUnit report: a test case for each case, each outcome in the element build
// servers read it from, and an XML file the common schema takes whatever bytes the details hold.
#include "junit_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_path.h"

using tamrel_validate::CaseResult;
using tamrel_validate::Check;
using tamrel_validate::CheckResult;
using tamrel_validate::Outcome;

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Texts reach the report in the system's code page on Windows (Windows-1252 under Wine), in
// UTF-8 elsewhere; the report is UTF-8.
#ifdef _WIN32
const char* const kPluginName = "/plug-ins/T\xE4mrel <1>.mp";
#else
const char* const kPluginName = "/plug-ins/T\xC3\xA4mrel <1>.mp";
#endif

struct Fixture {
  Check exports{"exports", "", tamrel_validate::Need::File, nullptr, nullptr};
  Check sessions{"random-sessions", "", tamrel_validate::Need::Load, nullptr, nullptr};
  Check version{"version-resource", "", tamrel_validate::Need::File, nullptr, nullptr};
  std::vector<CheckResult> results;
  tamrel_validate::Settings settings;

  Fixture() {
    settings.plugin = kPluginName;
    settings.seed = 42;
    results.push_back({&exports, Outcome::Passed, 0.25, "", {{"", Outcome::Passed, 0.25, "", ""}}, ""});
    // The details a plug-in's texts reach: markup, control bytes, bytes that are not UTF-8, a
    // surrogate and an overlong form written as UTF-8, and a character beyond the BMP.
    const std::string hostile = "expected \"Tamrel\" & <none>\n\x01\x1F\xFF\xFE\xED\xA0\x80\xC0\xAF \xF0\x9F\x98\x80";
    results.push_back({&sessions,
                       Outcome::Crashed,
                       1.5,
                       "",
                       {{"session-1", Outcome::Passed, 0.5, "", ""},
                        {"session-2", Outcome::Failed, 0.5, hostile, "cd /x && tamrel-host validate 'a b'"},
                        {"session-3", Outcome::Crashed, 0.25, "killed by signal 11\nthe last host calls:", ""},
                        {"session-4", Outcome::Skipped, 0.25, "needs the stand-in host's dialog", ""}},
                       ""});
    // Skipped as a whole: no case ran.
    results.push_back({&version, Outcome::Skipped, 0, "only a Windows DLL carries a version resource", {}, ""});
  }
};

TEST(JunitReportTest, EachCaseIsATestCaseWithItsOutcome) {
  Fixture f;
  const std::string xml = tamrel_validate::junit_text(f.settings, f.results);
  EXPECT_EQ(occurrences(xml, "<testsuite "), 3u) << xml;
  EXPECT_EQ(occurrences(xml, "<testcase "), 6u) << xml;
  EXPECT_NE(xml.find("<testsuites name=\"tamrel-host validate /plug-ins/T\xC3\xA4mrel &lt;1&gt;.mp --seed 42\" "
                     "tests=\"6\" failures=\"1\" errors=\"1\" skipped=\"2\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testsuite name=\"random-sessions\" tests=\"4\" failures=\"1\" errors=\"1\" skipped=\"1\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testcase name=\"session-1\" classname=\"random-sessions\" time=\"0.500\"/>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<error message=\"killed by signal 11\" type=\"crashed\">killed by signal 11\nthe last host"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<skipped message=\"needs the stand-in host's dialog\" type=\"skipped\">"), std::string::npos)
      << xml;
  // The check that ran no case is a test case of its own name, with its reason.
  EXPECT_NE(xml.find("<testcase name=\"version-resource\" classname=\"version-resource\" time=\"0.000\">\n"
                     "      <skipped message=\"only a Windows DLL carries a version resource\""),
            std::string::npos)
      << xml;
  // The failure keeps its replay command.
  EXPECT_NE(xml.find("replay: cd /x &amp;&amp; tamrel-host validate 'a b'</failure>"), std::string::npos) << xml;
}

TEST(JunitReportTest, HostileDetailsBecomeCharactersXmlAllows) {
  Fixture f;
  const std::string xml = tamrel_validate::junit_text(f.settings, f.results);
  const std::string replaced = "\xEF\xBF\xBD";
  EXPECT_NE(xml.find("expected &quot;Tamrel&quot; &amp; &lt;none&gt;\n" + replaced + replaced), std::string::npos)
      << "control characters are no characters: " << xml;
  for (const char bad : {'\x01', '\x1F'}) EXPECT_EQ(xml.find(bad), std::string::npos);
#ifdef _WIN32
  EXPECT_NE(xml.find(replaced + replaced + "\xC3\xBF\xC3\xBE"), std::string::npos) << "code page bytes as UTF-8";
#else
  EXPECT_NE(xml.find(replaced + replaced + replaced + replaced), std::string::npos) << "bytes that are not UTF-8";
  EXPECT_NE(xml.find("\xF0\x9F\x98\x80"), std::string::npos) << "a character beyond the BMP is kept";
  EXPECT_EQ(xml.find("\xED\xA0\x80"), std::string::npos) << "a surrogate is no character";
  EXPECT_EQ(xml.find("\xC0\xAF"), std::string::npos) << "an overlong form is no character";
#endif
}

#ifndef _WIN32
// The report as written, against the schema of tests/validate/junit.xsd (xmllint, libxml2-utils).
TEST(JunitReportTest, TheWrittenFileIsValidAgainstTheSchema) {
  Fixture f;
  const std::string path = scratch_path("junit.xml");
  std::string error;
  ASSERT_TRUE(tamrel_validate::write_junit(path, f.settings, f.results, &error)) << error;
  const std::string command =
      "xmllint --noout --schema '" TAMREL_SOURCE_DIR "/tests/validate/junit.xsd' '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::remove(path.c_str());
}
#endif

// The write is checked: a folder cannot take the report, and nothing is left of it.
TEST(JunitReportTest, AReportThatCannotBeWrittenSaysWhy) {
  Fixture f;
  const std::string folder = scratch_path("junit-folder");
  std::filesystem::create_directory(folder);
  std::string error;
  EXPECT_FALSE(tamrel_validate::write_junit(folder, f.settings, f.results, &error));
  EXPECT_EQ(error, "it is a folder");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove(folder);
}

}  // namespace
