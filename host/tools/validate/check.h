// The validator's checks: one named claim about a plug-in file each, with its cases. A case runs
// in a child process of its own and ends passed, failed, skipped or crashed, or passed with a
// warning: something worth a look that is no fault (it never fails the run).
#ifndef TAMREL_VALIDATE_CHECK_H
#define TAMREL_VALIDATE_CHECK_H

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tamrel_host/host.h"

namespace tamrel_validate {

enum class Outcome { Passed, Failed, Skipped, Crashed, Warning };
const char* outcome_name(Outcome outcome);  // "passed", "failed", "skipped", "crashed", "warning"

constexpr double kDefaultTimeout = 60;

// What a run was asked for, the same in the validator and in every child it starts.
struct Settings {
  // Paths are absolute, taken against the folder the validator started in.
  std::string plugin;     // the plug-in file under test
  std::string self;       // this program, for the command lines it prints and starts
  std::string out_dir;    // where the checks write their tables, scenes and sessions
  std::string start_dir;  // the folder the validator started in
  uint64_t seed = 0;
  uint32_t repeat = 1;               // how deep the seeded and repeated checks go
  double timeout = kDefaultTimeout;  // seconds a case may take
  bool in_process = false;
};

// What a check needs of the plug-in file and of this process.
enum class Need {
  File,        // only the file's bytes
  Load,        // the plug-in loaded into this process
  HostDialog,  // loaded, with the stand-in host's own open-file dialog (not the system's)
};

class CaseProgress;
class CaseRun;

// A stand-in host of a case: the case knows it while it lives, to tell its last calls.
struct CaseHostEnd {
  CaseRun* run = nullptr;
  void operator()(tamrel_host::Host* host) const;
};
using CaseHost = std::unique_ptr<tamrel_host::Host, CaseHostEnd>;

// One case as it runs: its claims, each an expectation that holds or not (all are checked, each
// failed one kept with its message), or the reason it cannot run here.
class CaseRun {
 public:
  // Without a ring, a run made while a check's cases are listed keeps its calls in the listing's.
  CaseRun(const Settings& settings, size_t index, std::string name, CaseProgress* ring);
  ~CaseRun();
  CaseRun(const CaseRun&) = delete;
  CaseRun& operator=(const CaseRun&) = delete;

  const Settings& settings;
  const size_t index;
  const std::string name;

  bool expect(bool holds, const std::string& message);
  void skip(const std::string& reason);
  // Passed, but worth a look: the case ends "warning" unless it failed or was skipped.
  void warn(const std::string& message);
  void note(const std::string& line);  // shown with the result whether it holds or not

  bool failed() const { return !failures_.empty(); }
  bool skipped() const { return !skip_reason_.empty(); }
  Outcome outcome() const;
  std::string details() const;  // the failures (or the skip reason), the warnings and the notes, one a line

  // A stand-in host with a fresh copy of the plug-in loaded (not yet initialised); null after a
  // failed expectation when it cannot load. Its calls take the paths a user's session takes
  // (quick paths on): nothing watches them, the host keeps the last ones as it always does.
  CaseHost host();
  // The last host calls of the host made last that still lives, into the shared progress block
  // (when the case crashes or runs too long): they outlive the process.
  void keep_last_calls();
  // Every strictness failure the host recorded, as failed expectations.
  void expect_no_failures(const tamrel_host::Host& host, const std::string& where);
  // A scratch path in this case's own folder under the output folder (cases may run at once).
  std::string scratch(const std::string& file) const;
  // Removes the case's folder once it has ended, unless it failed: its files are kept to look at.
  void tidy() const;

 private:
  std::string folder() const;

  friend struct CaseHostEnd;
  CaseProgress* ring_;
  std::vector<const tamrel_host::Host*> hosts_;  // alive, in the order made
  std::vector<std::string> failures_;
  std::vector<std::string> warnings_;
  std::vector<std::string> notes_;
  std::string skip_reason_;
};

// Thrown by a check's `cases` when they cannot be had (the plug-in does not load, say): the check
// fails with the reason.
class NoCases : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Check {
  std::string name;         // kebab-case
  std::string description;  // one line
  Need need = Need::File;
  // The names of its cases (each a word without '/', '*' or '?'); null for one case named "".
  // Called in a child process when the check needs the plug-in loaded.
  std::function<std::vector<std::string>(const Settings&)> cases;
  std::function<void(CaseRun&)> run;
};

// Every check, in the order they run.
const std::vector<Check>& checks();
const Check* find_check(const std::string& name);

// The checks of each group, joined by checks() into the one table.
void add_file_checks(std::vector<Check>* table);
void add_frame_checks(std::vector<Check>* table);
void add_session_checks(std::vector<Check>* table);
void add_table_checks(std::vector<Check>* table);
void add_random_session_checks(std::vector<Check>* table);
void add_time_budget_checks(std::vector<Check>* table);
void add_scene_checks(std::vector<Check>* table);

const char* need_text(Need need);

// While a check's cases are listed (in a child, or in process): the ring the runs the listing
// makes keep their last host calls in; null when the listing ends.
void set_listing_ring(CaseProgress* ring);
// The last host calls of the latest run of the listing still alive, into that ring (when the
// listing crashes or runs too long).
void keep_listing_calls();

}  // namespace tamrel_validate

#endif
