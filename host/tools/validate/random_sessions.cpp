// The random-sessions check: seeded random sessions (random_user.h), each failing one kept as a
// session of the runner's language that replays with `tamrel-host PLUGIN FILE.session`.
#include <cstdio>

#include "check.h"
#include "child_process.h"
#include "random_user.h"
#include "session_driver.h"

namespace tamrel_validate {

namespace {

#ifdef _WIN32
constexpr uint32_t kSessions = 4;  // each dialog waits for the system's
#else
constexpr uint32_t kSessions = 8;
#endif

// Numbered from 1 and running on through the repeats, so a repeat plays new sessions: with 8
// sessions and a repeat of 3 the names are session-1 to session-24.
std::vector<std::string> random_cases(const Settings& settings) {
  std::vector<std::string> cases;
  for (uint32_t i = 1; i <= kSessions * settings.repeat; ++i) cases.push_back("session-" + std::to_string(i));
  return cases;
}

void random_session(CaseRun& run) {
  const std::string dir = examples_dir(run);
  const std::string path = dir + "/random-" + std::to_string(run.settings.seed) + "-" + run.name + ".session";
  CaseHost host = initialised_host(run);
  if (!host) return;
  const std::string header =
      "# A random session of the validator: seed " + std::to_string(run.settings.seed) + ", " + run.name + "\n";
  // The name without the eight characters of "session-" is the session's number: "session-12"
  // gives 12. A change of the prefix in random_cases has to change this offset too.
  run.expect(play_random_session(*host, run.settings.seed, std::stoull(run.name.substr(8)), dir, path, header),
             "cannot write " + path);
  run.expect_no_failures(*host, "the random session");
  // The file was written while the session played, so a passed one is deleted here. A crash during
  // play never gets this far, which leaves its file in place for the replay.
  if (!run.failed()) {
    std::remove(path.c_str());
    return;
  }
  run.note("session: " + path);
  run.note("replay: " + shell_quoted(run.settings.self) + " " + shell_quoted(run.settings.plugin) + " " +
           shell_quoted(path));
}

}  // namespace

void add_random_session_checks(std::vector<Check>* table) {
  table->push_back({"random-sessions",
                    "seeded random sessions of user actions: no crash, no strictness failure; a failing one is "
                    "written out as a .session file",
                    Need::Load, random_cases, random_session});
}

}  // namespace tamrel_validate
