// One run of `validate fuzz` in a child process, judged as a check's case is: a random session
// played live, or a session file replayed by the runner's session loop. Children run up to a
// number at once, each with the limits of a case, in a folder of its own.
#ifndef TAMREL_VALIDATE_FUZZ_RUN_H
#define TAMREL_VALIDATE_FUZZ_RUN_H

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "child_process.h"

namespace tamrel_validate {

struct FuzzRun {
  enum class Kind { Random, Replay };
  Kind kind = Kind::Random;
  uint64_t number = 0;   // Random: the session's number (with the settings' seed)
  std::string script;    // Random: where its lines are written; Replay: the session file run
  std::string base_dir;  // Replay: where the session's relative paths are taken from
  std::string trace;     // Replay: where the host-call trace goes (as `tamrel-host --trace` prints it); empty: none
  std::string folder;    // the run's own folder: its case's files, its output, its temporary folder
};

// How a run ended.
struct Verdict {
  bool failed = false;  // crashed, timed out, a strictness failure or another broken expectation
  // One line, the kind of the failure and its place: the same for the same failure, whatever the
  // steps before it ("host strictness failure NoneHandle in fxObjectGetTypeData", "crashed:
  // killed by signal 11 (SIGSEGV); the crash: in f()+0xe of p.so (by its symbols)").
  std::string failure;
  std::string details;  // what the case said, for a crash also its last host calls
  std::string trouble;  // why the run could not be judged (its result could not be written); empty when it was
};

// Children of runs, up to `jobs` at once.
class FuzzChildren {
 public:
  FuzzChildren(const Settings& settings, uint32_t jobs);
  ~FuzzChildren();  // kills the children still running
  FuzzChildren(const FuzzChildren&) = delete;
  FuzzChildren& operator=(const FuzzChildren&) = delete;

  bool full() const { return running_.size() >= jobs_; }
  bool empty() const { return running_.empty(); }
  // Starts the run in a child; `tag` comes back with its verdict.
  void start(const FuzzRun& run, uint64_t tag);
  // Waits for a child to end; gives its tag and its verdict.
  std::pair<uint64_t, Verdict> next();

 private:
  struct Child;
  const Settings& settings_;
  uint32_t jobs_;
  std::list<std::unique_ptr<Child>> running_;
};

// The runs, up to `jobs` at once; their verdicts in the runs' order.
std::vector<Verdict> run_all(const Settings& settings, uint32_t jobs, const std::vector<FuzzRun>& runs);

// In the child: does the run as a case and writes its result to `result_file`; gives the exit
// status. The settings' out_dir is the run's folder.
int run_fuzz_child(const Settings& settings, const FuzzRun& run, const std::string& result_file, Progress* progress);

// The options that name a run on the command line of a child started as a program of its own.
std::vector<std::string> fuzz_run_args(const FuzzRun& run);

}  // namespace tamrel_validate

#endif
