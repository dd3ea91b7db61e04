#include "validate_command.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

#include "case_progress.h"
#include "check.h"
#include "child_process.h"
#include "command_line.h"
#include "crash_place.h"
#include "crash_record.h"
#include "fuzz_command.h"
#include "in_process_guard.h"
#include "junit_report.h"
#include "library_file.h"
#include "memory_left.h"
#include "report.h"
#include "system_path.h"
#include "tamrel_host/whole_file.h"
#include "validate_setup.h"

namespace tamrel_validate {

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  Settings settings;
  bool list = false;
  std::vector<std::string> only, skip;
  std::string json, junit;
  bool seed_given = false;
  // A child started for part of a check (Windows): its check, its cases, where it reports.
  std::string child, cases_file, result_file, progress;
  size_t from = 0, to = 0;
  uint32_t jobs = 1;  // child processes at once
};

// '*' any run of characters, '?' any one.
bool glob(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  // Tries the star as empty first, then lets it swallow one character and tries again. For "t*s"
  // on "tables" it swallows "able" before the final s fits.
  if (*pattern == '*') return glob(pattern + 1, text) || (*text != '\0' && glob(pattern, text + 1));
  return *text != '\0' && (*pattern == '?' || *pattern == *text) && glob(pattern + 1, text + 1);
}

// Whether a pattern (CHECK or CHECK/CASE) takes the check; and the case, when it names cases.
bool takes_check(const std::string& pattern, const std::string& check) {
  // Without a slash, find gives npos and substr takes the whole pattern.
  return glob(pattern.substr(0, pattern.find('/')).c_str(), check.c_str());
}
bool takes_case(const std::string& pattern, const std::string& check, const std::string& name) {
  const size_t slash = pattern.find('/');
  // A pattern without a slash takes every case of a matching check; otherwise the text after the
  // first slash must match the case name.
  return takes_check(pattern, check) && (slash == std::string::npos || glob(pattern.c_str() + slash + 1, name.c_str()));
}

bool selected_check(const Options& o, const std::string& check) {
  bool taken = o.only.empty();
  for (const std::string& p : o.only) taken = taken || takes_check(p, check);
  for (const std::string& p : o.skip) {
    // A skip pattern that names cases must not drop the whole check: "tables/fuzzed-*" leaves the
    // check selected, and selected_case removes those cases later.
    if (p.find('/') == std::string::npos && takes_check(p, check)) taken = false;
  }
  return taken;
}

bool selected_case(const Options& o, const std::string& check, const std::string& name) {
  bool taken = o.only.empty();
  for (const std::string& p : o.only) taken = taken || takes_case(p, check, name);
  for (const std::string& p : o.skip) {
    if (takes_case(p, check, name)) taken = false;
  }
  return taken;
}

}  // namespace

// Keeps multi-line details within one tab-separated result line. Backslashes are doubled so that a
// literal \n in the details is not read back as a line break.
std::string escaped_field(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
  return out;
}
std::string unescaped_field(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to combine with and is kept as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

Outcome outcome_of(const std::string& word) {
  if (word == "failed") return Outcome::Failed;
  if (word == "skipped") return Outcome::Skipped;
  if (word == "crashed") return Outcome::Crashed;
  if (word == "warning") return Outcome::Warning;
  return Outcome::Passed;
}

namespace {

// A file that cannot be opened gives no lines, which out_of_process relies on when a child ends
// before its first result. Empty lines are kept, because an empty name stands for the single case
// of a check without a case list.
std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// ---- in the child ------------------------------------------------------------------------------------

std::atomic<CaseRun*> running_case{nullptr};  // the case this child runs now

// The case's last host calls into the shared block: when the child crashes, and by the watchdog
// when the case runs into its timeout (best effort: the case's own thread is stuck then).
void keep_last_calls_of_running_case() {
  if (CaseRun* run = running_case.load()) {
    run->keep_last_calls();
  } else {
    keep_listing_calls();
  }
}

// A crash's last host calls, kept by the watchdog's thread while the thread that crashed waits:
// the crash may be the heap's own check aborting (a heap the plug-in damaged), and the next
// allocation of that thread, as formatting the calls makes, would end the process first.
std::atomic<bool> watchdog_watches{false};
std::atomic<int> calls_at_crash{0};  // 1 asked for, 2 kept
constexpr int kAskedForCalls = 1, kKeptCalls = 2;

void keep_last_calls_at_crash() {
  if (!watchdog_watches) return keep_last_calls_of_running_case();
  calls_at_crash = kAskedForCalls;
  for (int waited = 0; waited < 200 && calls_at_crash != kKeptCalls; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Keeps the last host calls of a case that is about to time out, before the validator kills it,
// and those of a case that crashed (see keep_last_calls_at_crash).
class Watchdog {
 public:
  explicit Watchdog(double timeout)
      : before_(std::chrono::duration<double>(std::max(timeout - 0.5, timeout * 0.5))), thread_([this] { watch(); }) {}
  ~Watchdog() {
    watchdog_watches = false;
    done_ = true;
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  void watch() {
    CaseRun* seen = nullptr;
    Clock::time_point since = Clock::now();
    bool kept = false;
    watchdog_watches = true;
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (calls_at_crash == kAskedForCalls) {
        keep_last_calls_of_running_case();
        calls_at_crash = kKeptCalls;
      }
      CaseRun* now = running_case.load();
      if (now != seen) {
        seen = now;
        since = Clock::now();
        kept = false;
      } else if (now != nullptr && !kept && Clock::now() - since > before_) {
        keep_last_calls_of_running_case();
        kept = true;
      }
    }
  }

  const std::chrono::duration<double> before_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

#ifndef _WIN32
// A plug-in that forks in a callback fails its case; the copy it made ends at once, before it
// runs anything of the case a second time.
void forked_in_case() {
  if (CaseRun* run = running_case.load()) run->expect(false, "the plug-in forked a process during the case");
}
void end_forked_copy() { _exit(0); }
#endif

// Standard input, output and error are the validator's: a case that closed one fails.
void expect_standard_streams(CaseRun& run) {
  static const char* const kNames[] = {"input", "output", "error"};
  for (int fd = 0; fd < 3; ++fd) {
#ifdef _WIN32
    const bool open = _get_osfhandle(fd) != -1;
#else
    const bool open = fcntl(fd, F_GETFD) != -1;
#endif
    run.expect(open, std::string("the plug-in closed standard ") + kNames[fd]);
  }
}

}  // namespace

int run_cases(const Settings& settings, const Check& check, const std::vector<std::string>& names, size_t from,
              size_t to, const std::string& result_file, Progress* progress) {
#ifndef _WIN32
  pthread_atfork(forked_in_case, nullptr, end_forked_copy);
#endif
  CaseProgress ring(progress);
  record_crashes(progress, keep_last_calls_at_crash);
  const Watchdog watchdog(settings.timeout);
  std::ofstream out(result_file, std::ios::binary | std::ios::app);
  for (size_t i = from; i < to; ++i) {
    ring.case_started();
    CaseRun run(settings, i, names[i], &ring);
    const Clock::time_point start = Clock::now();
    running_case = &run;
    check.run(run);
    running_case = nullptr;
    expect_standard_streams(run);
    run.tidy();
    out << i << '\t' << outcome_name(run.outcome()) << '\t' << seconds_since(start) << '\t'
        << escaped_field(run.details()) << '\n';
    out.flush();
    if (!out) return kCannotWriteStatus;
    ring.case_finished();
  }
  return 0;
}

namespace {

constexpr int kNoCasesStatus = 3;  // a child's exit status when the check's cases cannot be had

// The names of a check's cases, written to `result_file`; or why there are none, with
// kNoCasesStatus. A crash while they are listed is recorded in `progress` as a case's is.
int list_cases(const Settings& settings, const Check& check, const std::string& result_file, Progress* progress) {
  CaseProgress ring(progress);
  set_listing_ring(progress != nullptr ? &ring : nullptr);
  record_crashes(progress, keep_last_calls_of_running_case);
  std::ofstream out(result_file, std::ios::binary | std::ios::trunc);
  try {
    for (const std::string& name : check.cases(settings)) out << name << '\n';
  } catch (const NoCases& none) {
    out.close();
    std::ofstream(result_file, std::ios::binary | std::ios::trunc) << none.what();
    return kNoCasesStatus;
  }
  out.flush();
  return out ? 0 : kCannotWriteStatus;
}

// ---- in the validator ---------------------------------------------------------------------------------

std::string seed_arg(const Settings& s) { return std::to_string(s.seed); }

// Seconds as --timeout reads them back: decimal digits and a point, no exponent.
std::string seconds_arg(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// A case as --only names it: CHECK/CASE, or CHECK for a check of one case.
std::string case_label(const Check& check, const std::string& name) {
  return check.name + (name.empty() ? "" : "/" + name);
}

// Why what came after a case that ended the process in process did not run: the crashed one of
// `cases`, or the listing of the check's cases.
std::string ended_by(const Check& check, const std::vector<CaseResult>& cases) {
  for (const CaseResult& c : cases) {
    if (c.outcome == Outcome::Crashed)
      return "the case " + case_label(check, c.name) + " ended the process (--in-process)";
  }
  return "listing the cases of " + check.name + " ended the process (--in-process)";
}

// The command that runs one case again as it ran: from the same folder, on the same file, with
// the same seed and depth, in a child process or in process as it did.
std::string replay_command(const Settings& s, const Check& check, const std::string& name) {
  std::string pattern = case_label(check, name);
#ifdef _WIN32
  std::string line = "cd /d " + shell_quoted(s.start_dir) + " && ";
#else
  std::string line = "cd " + shell_quoted(s.start_dir) + " && ";
#endif
  line += shell_quoted(s.self) + " validate " + shell_quoted(s.plugin) + (s.in_process ? " --in-process" : "") +
          " --only " + shell_quoted(pattern) + " --seed " + seed_arg(s);
  if (s.repeat != 1) line += " --repeat " + std::to_string(s.repeat);
  if (s.timeout != kDefaultTimeout) line += " --timeout " + seconds_arg(s.timeout);
  return line;
}

std::vector<std::string> child_argv(const Settings& s, const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {s.self, "validate", s.plugin};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const std::vector<std::string> common = {
      "--seed", seed_arg(s), "--repeat", std::to_string(s.repeat), "--timeout", seconds_arg(s.timeout),
      "--out",  s.out_dir};
  argv.insert(argv.end(), common.begin(), common.end());
  return argv;
}

#ifdef _WIN32
constexpr bool kCasePerProcess = false;  // a process per check: starting one costs much there
#else
constexpr bool kCasePerProcess = true;
#endif
// Where a child takes a run of cases: how many runs a job gets, taken as jobs come free.
constexpr size_t kRunsPerJob = 4;

class Validator {
 public:
  explicit Validator(const Options& options) : o_(options), s_(options.settings) {}

  // The cases of a check that the patterns take; otherwise how the check ends without running
  // any, with `why`: failed when the check has none, crashed when listing them crashed, skipped
  // when the patterns left every one out.
  std::optional<Outcome> cases_of(const Check& check, std::vector<std::string>* names, std::string* why) {
    std::vector<std::string> all = {""};
    if (check.cases) {
      if (s_.in_process || check.need == Need::File) {
        try {
          running_ = Running{&check, nullptr, {}, Clock::now(), Clock::now()};
          if (guard_ != nullptr) {
            set_listing_ring(&listing_ring);
            guard_->started();
          }
          all = check.cases(s_);
          if (guard_ != nullptr) guard_->ended();
          set_listing_ring(nullptr);
          running_ = Running{};
        } catch (const NoCases& none) {
          if (guard_ != nullptr) guard_->ended();
          set_listing_ring(nullptr);
          running_ = Running{};
          *why = none.what();
          return Outcome::Failed;
        }
      } else {
        const std::string file = work_file("cases-" + check.name + ".txt");
        std::remove(file.c_str());
        SharedProgress progress;
        ChildWork work;
        work.body = [&] { return list_cases(s_, check, file, progress.get()); };
        work.argv = child_argv(s_, {"--list-cases", check.name, "--result", file, "--progress", progress.name()});
        work.timeout = s_.timeout;
        const ChildEnd end = run_child(work, progress);
        if (end.exited && end.exit_code == kNoCasesStatus) {
          std::ifstream in(file, std::ios::binary);
          std::getline(in, *why, '\0');
          return Outcome::Failed;
        }
        if (!end.exited || end.exit_code != 0) {
          *why = listing_crash_details(end.how, progress.get());
          return Outcome::Crashed;
        }
        all = read_lines(file);
      }
    }
    if (all.empty()) {
      *why = "the check has no case to run";
      return Outcome::Failed;
    }
    for (const std::string& name : all) {
      if (selected_case(o_, check.name, name)) names->push_back(name);
    }
    if (names->empty()) {
      *why = "--only and --skip leave none of its " + std::to_string(all.size()) + " cases";
      return Outcome::Skipped;
    }
    return std::nullopt;
  }

  CheckResult run(const Check& check) {
    CheckResult result;
    result.check = &check;
    const Clock::time_point start = Clock::now();
    std::vector<std::string> names;
    std::string why;
    if (check.need != Need::File && !loadable_) {
      result.outcome = Outcome::Skipped;
      result.details = "needs the plug-in loaded: " + not_loadable_;
    } else if (const std::optional<Outcome> without = cases_of(check, &names, &why)) {
      result.outcome = *without;
      result.details = why;
      if (*without != Outcome::Skipped) result.replay = replay_command(s_, check, "");
    } else {
      result.cases = s_.in_process ? in_process(check, names) : out_of_process(check, names);
      result.outcome = combined(result.cases);
    }
    result.seconds = seconds_since(start);
    return result;
  }

  void set_loadable(bool loadable, const std::string& why) {
    loadable_ = loadable;
    not_loadable_ = why;
  }

  // With --in-process: the guard that ends the run when a case crashes or runs too long.
  void guard_with(InProcessGuard* guard) {
    guard_ = guard;
    listing_ring = CaseProgress(guard->progress());
  }

  // The check that was running in process when a case (or the listing of its cases) ended the
  // process `how`: the cases before it, that case crashed, the ones after it not run.
  CheckResult interrupted(const std::string& how) const {
    CheckResult result;
    result.check = running_.check;
    result.seconds = seconds_since(running_.start);
    result.outcome = Outcome::Crashed;
    if (running_.names == nullptr) {
      result.details = listing_crash_details(how, guard_->progress());
      result.replay = replay_command(s_, *running_.check, "");
      return result;
    }
    result.cases = running_.results;
    const std::vector<std::string>& names = *running_.names;
    const Check& check = *running_.check;
    const size_t at = result.cases.size();
    result.cases.push_back({names[at], Outcome::Crashed, seconds_since(running_.case_start),
                            crash_details(check, names[at], how, guard_->progress()), ""});
    for (size_t k = at + 1; k < names.size(); ++k) {
      result.cases.push_back({names[k], Outcome::Skipped, 0, "not run: " + ended_by(check, result.cases), ""});
    }
    add_replays(check, &result.cases);
    result.outcome = combined(result.cases);
    return result;
  }

 private:
  std::string work_file(const std::string& name) const {
    return system_path(std::filesystem::path(s_.out_dir) / ".work" / name);
  }

  // The cases one after another in this process, under the guard: a case that crashes or runs
  // too long ends the run (see interrupted()).
  std::vector<CaseResult> in_process(const Check& check, const std::vector<std::string>& names) {
    running_ = Running{&check, &names, {}, Clock::now(), Clock::now()};
    std::vector<CaseResult>& results = running_.results;
    CaseProgress ring(guard_ != nullptr ? guard_->progress() : nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
      CaseRun run(s_, i, names[i], &ring);
      running_.case_start = Clock::now();
      running_case = &run;
      if (guard_ != nullptr) guard_->started();
      check.run(run);
      if (guard_ != nullptr) guard_->ended();
      running_case = nullptr;
      run.tidy();
      results.push_back({names[i], run.outcome(), seconds_since(running_.case_start), run.details(), ""});
      tick(check, results.size(), names.size());
    }
    std::vector<CaseResult> ran = std::move(results);
    running_ = Running{};
    add_replays(check, &ran);
    return ran;
  }

  // The check running in process, and its cases so far.
  struct Running {
    const Check* check = nullptr;
    const std::vector<std::string>* names = nullptr;  // null while its cases are listed
    std::vector<CaseResult> results;
    Clock::time_point start, case_start;
  };

  // What the report tells of a case that ended its process `how`: where it crashed, when the
  // crash was recorded, and the last host calls.
  std::string crash_details(const Check& check, const std::string& name, const std::string& how,
                            Progress* progress) const {
    return crash_report("the case " + case_label(check, name) + " " + how + " (seed " + seed_arg(s_) + ")", progress);
  }
  // The same of the listing of a check's cases.
  std::string listing_crash_details(const std::string& how, Progress* progress) const {
    return crash_report("listing the cases " + how + " (seed " + seed_arg(s_) + ")", progress);
  }
  std::string crash_report(std::string details, Progress* progress) const {
    if (progress != nullptr && progress->crashed != 0) {
      details +=
          "\n" + crash_place_line(s_.plugin, progress->crash_module, progress->crash_offset, progress->crash_symbol);
      const std::string used_up = memory_left_line(progress->memory_left);
      if (!used_up.empty()) details += "\n" + used_up;
    }
    const std::vector<std::string> calls = CaseProgress(progress).last_calls();
    details += calls.empty() ? "\nno host call before it" : "\nthe last host calls:";
    for (const std::string& call : calls) details += "\n  " + call;
    return details;
  }

  // The cases in child processes, up to --jobs at once: a child a case on POSIX systems, a child
  // a run of cases on Windows (with more than one job, the cases split into kRunsPerJob runs a job). When a child ends
  // before its last case, that case is the one that crashed and a new child takes the cases after it. Each result has
  // its case's place, whichever child ends first.
  std::vector<CaseResult> out_of_process(const Check& check, const std::vector<std::string>& names) {
    const std::string cases_file = work_file("run-" + check.name + ".txt");
    std::deque<std::pair<size_t, size_t>> pending;
    if (kCasePerProcess) {
      for (size_t i = 0; i < names.size(); ++i) pending.emplace_back(i, i + 1);
    } else {
      std::ofstream out(cases_file, std::ios::binary | std::ios::trunc);
      for (const std::string& name : names) out << name << '\n';
      // More runs than jobs, so that a job whose run is slow (a check's cases differ much in time:
      // the scene cases wait for the system's dialog) does not hold the whole check up.
      const size_t runs = std::min<size_t>(o_.jobs == 1 ? 1 : o_.jobs * kRunsPerJob, names.size());
      for (size_t r = 0; r < runs; ++r) pending.emplace_back(names.size() * r / runs, names.size() * (r + 1) / runs);
    }
    std::vector<std::optional<CaseResult>> results(names.size());
    size_t done = 0;
    std::list<Batch> running;
    while (!pending.empty() || !running.empty()) {
      while (running.size() < o_.jobs && !pending.empty()) {
        Batch& batch = running.emplace_back();
        std::tie(batch.from, batch.to) = pending.front();
        pending.pop_front();
        batch.result_file = work_file("result-" + check.name + "-" + std::to_string(batch.from) + ".txt");
        std::remove(batch.result_file.c_str());
        batch.work.body = [&] {
          return run_cases(s_, check, names, batch.from, batch.to, batch.result_file, batch.progress.get());
        };
        batch.work.argv = child_argv(
            s_, {"--child", check.name, "--cases", cases_file, "--from", std::to_string(batch.from), "--to",
                 std::to_string(batch.to), "--result", batch.result_file, "--progress", batch.progress.name()});
        batch.work.timeout = s_.timeout;
        batch.work.log = work_file("output-" + check.name + "-" + std::to_string(batch.from) + ".txt");
        batch.work.temp_dir = work_file("temp-" + check.name + "-" + std::to_string(batch.from));
        std::remove(batch.work.log.c_str());
        batch.start = Clock::now();
        batch.child = std::make_unique<RunningChild>(batch.work, batch.progress);
      }
      bool ended = false;
      size_t finished_now = 0;
      for (auto it = running.begin(); it != running.end();) {
        ChildEnd end;
        if (!it->child->poll(&end)) {
          finished_now += CaseProgress(it->progress.get()).finished();
          ++it;
          continue;
        }
        const size_t crashed_at = collect(check, names, *it, end, &results);
        done += crashed_at - it->from + (crashed_at < it->to ? 1 : 0);
        if (crashed_at + 1 < it->to) pending.emplace_front(crashed_at + 1, it->to);
        it = running.erase(it);
        ended = true;
      }
      tick(check, done + finished_now, names.size());
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<CaseResult> all;
    all.reserve(results.size());
    for (std::optional<CaseResult>& r : results) all.push_back(std::move(*r));
    add_replays(check, &all);
    return all;
  }

  // A run of cases [from, to) in a child of its own.
  struct Batch {
    size_t from = 0, to = 0;
    std::string result_file;
    SharedProgress progress;
    ChildWork work;
    Clock::time_point start;
    std::unique_ptr<RunningChild> child;
  };

  // The results a child wrote for its cases, in their places; gives the first case of its run
  // it did not finish (`to` when it finished them all), which is then the one that crashed.
  size_t collect(const Check& check, const std::vector<std::string>& names, const Batch& batch, const ChildEnd& end,
                 std::vector<std::optional<CaseResult>>* results) const {
    size_t at = batch.from;
    for (const std::string& line : read_lines(batch.result_file)) {
      if (at >= batch.to) break;
      std::istringstream fields(line);
      std::string index, outcome, seconds, details;
      std::getline(fields, index, '\t');
      std::getline(fields, outcome, '\t');
      std::getline(fields, seconds, '\t');
      std::getline(fields, details);
      (*results)[at] = CaseResult{names[at], outcome_of(outcome), std::strtod(seconds.c_str(), nullptr),
                                  unescaped_field(details), ""};
      ++at;
    }
    if (at < batch.to && end.exited && end.exit_code == kCannotWriteStatus) {
      CaseResult lost;
      lost.name = names[at];
      lost.outcome = Outcome::Failed;
      lost.details = "the validator could not write the case's result to " + batch.result_file +
                     " (a full or unwritable work folder): nothing is known of it";
      (*results)[at] = std::move(lost);
    } else if (at < batch.to) {
      CaseResult crashed;
      crashed.name = names[at];
      crashed.outcome = Outcome::Crashed;
      crashed.seconds = seconds_since(batch.start);
      crashed.details = crash_details(check, crashed.name, end.how, batch.progress.get());
      (*results)[at] = std::move(crashed);
    }
    // The last case the child ran: the one left processes and output are told with.
    CaseResult& last = *(*results)[at < batch.to ? at : at - 1];
    if (end.left_processes && last.outcome != Outcome::Crashed) {
      last.outcome = Outcome::Failed;
      last.details.insert(0, "processes started by the plug-in were still running when the case ended (killed)\n");
    }
    keep_output(batch.work.log, &last);
    return at;
  }

  // What the child printed (the plug-in may print anything) is kept apart from the report: its
  // file is named with a case that did not pass, and removed otherwise.
  static void keep_output(const std::string& log, CaseResult* result) {
    std::error_code ignored;
    if (std::filesystem::file_size(log, ignored) > 0 && result->outcome != Outcome::Passed &&
        result->outcome != Outcome::Skipped) {
      result->details += "\nits output: " + log;
    } else {
      std::filesystem::remove(log, ignored);
    }
  }

  void add_replays(const Check& check, std::vector<CaseResult>* results) const {
    for (CaseResult& r : *results) {
      if (r.outcome == Outcome::Failed || r.outcome == Outcome::Crashed) r.replay = replay_command(s_, check, r.name);
    }
  }

  // A count now and then on a long check, so that a person sees it move.
  void tick(const Check& check, size_t done, size_t total) {
    if (total < 2 || seconds_since(last_tick_) < 5) return;
    last_tick_ = Clock::now();
    std::cout << "  " << check.name << ": " << done << " of " << total << " cases\n";
    std::cout.flush();
  }

  const Options& o_;
  const Settings& s_;
  InProcessGuard* guard_ = nullptr;
  CaseProgress listing_ring{nullptr};  // in process: where the listing's last host calls are kept
  Running running_;
  bool loadable_ = false;
  std::string not_loadable_;
  Clock::time_point last_tick_ = Clock::now();
};

constexpr uint64_t kMostRepeat = 1000;
// The command line's definitions: the user's options, and those of a child started for part of a
// check (Windows), which are left out of the usage.
void define_options(CLI::App& app, Options* o) {
  Settings& s = o->settings;
  app.add_option("PLUGIN", s.plugin, "the plug-in file to validate")->type_name("");
  app.add_flag("--list", o->list, "lists the checks and what each needs");
  app.add_option("--only", o->only, "runs only the checks (CHECK) or cases (CHECK/CASE) the pattern takes")
      ->type_name("PATTERN")
      ->allow_extra_args(false);
  app.add_option("--skip", o->skip, "leaves out the checks or cases the pattern takes")
      ->type_name("PATTERN")
      ->allow_extra_args(false);
  app.add_option("--seed", s.seed, "the seed of the fuzzed tables and the random sessions (a new one by default)")
      ->type_name("N")
      ->check(whole_number(0, std::numeric_limits<uint64_t>::max()))
      ->each([o](const std::string&) { o->seed_given = true; });
  app.add_option("--repeat", s.repeat, "runs N times as many rounds, tables and sessions")
      ->type_name("N")
      ->check(whole_number(1, kMostRepeat));
  app.add_option("--timeout", s.timeout, "seconds a case may run before it counts as crashed (default 60)")
      ->type_name("S")
      ->check(decimal_seconds());
  app.add_flag("--in-process", s.in_process,
               "runs every case in this process; a case that crashes or runs past --timeout ends the run");
  app.add_option("-j,--jobs", o->jobs, "runs the cases in N child processes at once (default 1)")
      ->type_name("N")
      ->check(whole_number(1, kMostJobs));
  app.add_option("--json", o->json, "writes the report as JSON")->type_name("FILE");
  app.add_option("--junit", o->junit, "writes the report as JUnit XML")->type_name("FILE");
  app.add_option("--out", s.out_dir, "where the checks write their files (a new temporary folder by default)")
      ->type_name("DIR");
  const char* child = "";  // no group: not in the usage
  app.add_option("--child", o->child)->group(child);
  app.add_option("--list-cases", o->child)->group(child)->each([o](const std::string&) {
    o->cases_file.clear();
    o->list = true;
  });
  app.add_option("--cases", o->cases_file)->group(child);
  app.add_option("--from", o->from)->group(child);
  app.add_option("--to", o->to)->group(child);
  app.add_option("--result", o->result_file)->group(child);
  app.add_option("--progress", o->progress)->group(child);
}

// The end of a run: the time, the seed and the verdict, then the reports; the exit status.
int end_of_run(const Options& o, const std::vector<CheckResult>& results, double seconds, bool own_out_dir) {
  const Settings& s = o.settings;
  char took[64];
  std::snprintf(took, sizeof took, "validate: %.1f s, seed %llu\n", seconds, static_cast<unsigned long long>(s.seed));
  std::cout << took << summary_line(results) << "\n";
  std::cout.flush();
  bool written = true;
  std::string write_error;
  if (!o.json.empty() && !write_json(o.json, s, results, &write_error)) {
    std::cerr << "tamrel-host validate: cannot write " << o.json << ": " << write_error << "\n";
    written = false;
  }
  if (!o.junit.empty() && !write_junit(o.junit, s, results, &write_error)) {
    std::cerr << "tamrel-host validate: cannot write " << o.junit << ": " << write_error << "\n";
    written = false;
  }
  if (!written) return 1;
  bool failed = false;
  for (const CheckResult& r : results) failed = failed || r.outcome == Outcome::Failed || r.outcome == Outcome::Crashed;
  // The files of a run that found nothing are of no use; those of a failed one are kept.
  std::error_code ignored;
  if (own_out_dir && !failed) std::filesystem::remove_all(s.out_dir, ignored);
  return failed ? 1 : 0;
}

}  // namespace

int validate_command(const std::vector<std::string>& words, const std::string& self) {
  Options o;
  CLI::App app("Runs the validator's checks on a plug-in file, each case in a child process.", "tamrel-host validate");
  define_options(app, &o);
  app.footer(
      "tamrel-host validate fuzz PLUGIN --duration D [--seed N] [-j N] [--out DIR]: random sessions, each "
      "failure shrunk to a session file; tamrel-host validate fuzz PLUGIN --reproduce FILE replays one "
      "(tamrel-host validate fuzz --help tells its options)");
  if (!words.empty() && words[0] == "fuzz") return fuzz_command({words.begin() + 1, words.end()}, self);
  if (const std::optional<int> status = tamrel_host::read_command_line(app, words)) return *status;
  if (!o.list && o.settings.plugin.empty())
    return tamrel_host::command_line_error(app, "which plug-in? PLUGIN is needed");
  if (o.settings.in_process && o.jobs > 1)
    return tamrel_host::command_line_error(app, "--in-process runs every case in this process: -j needs children");
  Settings& s = o.settings;
  s.self = own_program(self);
  std::error_code no_folder;
  s.start_dir = system_path(std::filesystem::current_path(no_folder));
  s.plugin = absolute_path(s.plugin);
  s.out_dir = absolute_path(s.out_dir);
  o.json = absolute_path(o.json);
  o.junit = absolute_path(o.junit);
  if (!o.child.empty()) {  // a child started for part of a check
    end_quietly_on_crash();
    const Check* check = find_check(o.child);
    if (check == nullptr) return 2;
    SharedProgress progress(o.progress);
    if (o.list) return list_cases(s, *check, o.result_file, progress.get());
    const std::vector<std::string> names = read_lines(o.cases_file);
    return run_cases(s, *check, names, o.from, std::min(o.to, names.size()), o.result_file, progress.get());
  }
  if (o.list) {
    for (const Check& check : checks()) {
      std::cout << std::left << std::setw(20) << check.name << ' ' << check.description << '\n'
                << std::string(23, ' ') << "needs " << need_text(check.need) << '\n';
    }
    return 0;
  }
  for (const std::string& pattern : o.only) {
    bool any = false;
    for (const Check& check : checks()) any = any || takes_check(pattern, check.name);
    if (!any) return tamrel_host::command_line_error(app, "no check matches " + pattern + " (--list names them)");
  }
  if (!o.seed_given) s.seed = fresh_seed();
  // Where the run writes, checked before anything runs: a case that cannot write its result
  // would count as crashed, and a report that cannot be written would be lost at the end.
  bool own_out_dir = false;
  if (const std::optional<int> status = set_up_work_folder("tamrel-host validate", &s.out_dir, &own_out_dir))
    return *status;
  std::error_code ignored;
  for (const auto& [option, path] : {std::pair<std::string, std::string>{"--json", o.json}, {"--junit", o.junit}}) {
    if (path.empty()) continue;
    tamrel_host::WholeFileWriter report;
    std::string why;
    if (!report.open(path, &why)) {
      std::string message = option;
      message.append(": cannot write ").append(path).append(": ").append(why);
      return tamrel_host::command_line_error(app, message);
    }
  }

  LibraryFile file;
  std::string error;
  const bool readable = read_library_file(s.plugin, &file, &error);
  std::cout << "validate: " << s.plugin << ": " << (readable ? file.description : error) << "\n"
            << "validate: seed " << s.seed << ", repeat " << s.repeat << ", timeout " << s.timeout << " s, files in "
            << s.out_dir << "\n";
  std::cout.flush();
  Validator validator(o);
  std::string why;
  const bool loadable = loadable_here(s.plugin, &why);
  validator.set_loadable(loadable, why);

  std::vector<const Check*> selected;
  for (const Check& check : checks()) {
    if (selected_check(o, check.name)) selected.push_back(&check);
  }
  std::vector<CheckResult> results;
  const Clock::time_point start = Clock::now();
  std::unique_ptr<InProcessGuard> guard;
  if (s.in_process) {
    // A case that crashes or runs too long in this process ends the run as it is, with the
    // checks after it not run, and the verdict and the reports of what it found.
    guard = std::make_unique<InProcessGuard>(s.timeout, keep_last_calls_of_running_case, [&](const std::string& how) {
      std::vector<CheckResult> all = results;
      all.push_back(validator.interrupted(how));
      print_check(std::cout, all.back());
      const CheckResult& ended = all.back();
      for (size_t k = all.size(); k < selected.size(); ++k) {
        CheckResult rest;
        rest.check = selected[k];
        rest.outcome = Outcome::Skipped;
        rest.details = "not run: " + ended_by(*ended.check, ended.cases);
        all.push_back(rest);
        print_check(std::cout, all.back());
      }
      return end_of_run(o, all, seconds_since(start), own_out_dir);
    });
    validator.guard_with(guard.get());
  }
  for (const Check* check : selected) {
    results.push_back(validator.run(*check));
    print_check(std::cout, results.back());
  }
  guard.reset();
  return end_of_run(o, results, seconds_since(start), own_out_dir);
}

}  // namespace tamrel_validate
