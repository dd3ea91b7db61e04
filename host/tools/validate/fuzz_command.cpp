/*
 * Searches for random user sessions that make a plug-in fail and cuts each down to a short session
 * file. Parent and child share one entry point: with --run the program plays a single session and
 * reports it, otherwise it replays one given file or fuzzes for a set time. Fuzzing collects one
 * session per distinct failure text from parallel children, then shrinks each by replaying shorter
 * candidates, and writes the result and its trace to the output folder. A run that cannot be
 * judged, or a file that cannot be written, ends the whole search with that reason.
 */
#include "fuzz_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "child_process.h"
#include "command_line.h"
#include "example_files.h"
#include "fuzz_run.h"
#include "library_file.h"
#include "session_shrinker.h"
#include "system_path.h"
#include "tamrel_host/regular_file.h"
#include "tamrel_host/whole_file.h"
#include "user_action.h"
#include "validate_setup.h"

namespace tamrel_validate {

namespace {

using Clock = std::chrono::steady_clock;

// What the command line gave. A `duration` of 0 and an empty `reproduce` both mean "not given"; a
// filled `run_kind` makes this process a child, and the hidden options then write straight into
// `run`.
struct FuzzOptions {
  Settings settings;
  double duration = 0;
  uint32_t jobs = 1;
  std::string reproduce;
  bool seed_given = false;
  // A child started for a run (Windows): the run, where it reports.
  std::string run_kind, result_file, progress;
  FuzzRun run;
};

// The options keep pointers into `o`, which therefore has to outlive the parsing.
void define_options(CLI::App& app, FuzzOptions* o) {
  Settings& s = o->settings;
  app.add_option("PLUGIN", s.plugin, "the plug-in file to fuzz")->type_name("");
  app.add_option("--duration", o->duration, "seconds of random sessions (new sessions start until they run out)")
      ->type_name("D")
      ->check(decimal_seconds());
  // The callback notes that a seed was given, because 0 is a valid seed and so cannot stand for
  // "none".
  app.add_option("--seed", s.seed, "the seed of the random sessions (a new one by default)")
      ->type_name("N")
      ->check(whole_number(0, std::numeric_limits<uint64_t>::max()))
      ->each([o](const std::string&) { o->seed_given = true; });
  app.add_option("-j,--jobs", o->jobs, "runs N child processes at once (default 1)")
      ->type_name("N")
      ->check(whole_number(1, kMostJobs));
  app.add_option("--timeout", s.timeout, "seconds a run may take before it counts as crashed (default 60)")
      ->type_name("S")
      ->check(decimal_seconds());
  app.add_option("--out", s.out_dir, "where the sessions found are written (a new temporary folder by default)")
      ->type_name("DIR");
  app.add_option("--reproduce", o->reproduce, "runs the session file once: its host-call trace and its verdict")
      ->type_name("FILE");
  const char* child = "";  // no group: not in the usage
  app.add_option("--run", o->run_kind)->group(child);
  app.add_option("--number", o->run.number)->group(child);
  app.add_option("--script", o->run.script)->group(child);
  app.add_option("--base-dir", o->run.base_dir)->group(child);
  app.add_option("--trace", o->run.trace)->group(child);
  app.add_option("--result", o->result_file)->group(child);
  app.add_option("--progress", o->progress)->group(child);
}

// Gives the lines that are steps: a carriage return at the end is dropped, and blank lines and
// those whose first visible character is # are left out, so they do not count as steps to shrink.
// A kept line keeps its indentation.
std::vector<std::string> read_steps(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> steps;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t word = line.find_first_not_of(" \t");
    if (word != std::string::npos && line[word] != '#') steps.push_back(line);
  }
  return steps;
}

// A file that cannot be opened gives an empty text, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The example table the random sessions load, beside a session that names it.
bool write_grid_table(const std::string& dir) {
  for (const ExampleFile& file : example_files()) {
    if (file.name != "grid.wt") continue;
    std::string ignored;
    return tamrel_host::write_whole_file(system_path(std::filesystem::path(dir) / file.name), file.bytes, &ignored);
  }
  // Reached when no file of that name is built in; callers treat it like a failed write.
  return false;
}

std::string indented(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) out += "  " + line + "\n";
  return out;
}

// A failing random session, as the fuzzer first found it.
struct Found {
  // The session's number among those of this seed; with several jobs it need not follow the order
  // in which sessions end.
  uint64_t number = 0;
  Steps steps;
  Verdict verdict;
  size_t times = 1;  // sessions that failed this way
};

// Call fuzz() first, then shrink_all() if it gave true; when either gives false, trouble() tells
// why. The object holds references to the options, which must outlive it.
class Fuzzer {
 public:
  Fuzzer(const FuzzOptions& o) : o_(o), s_(o.settings) {}

  // Random sessions until the duration runs out; each failure kept with the first session that
  // failed so.
  bool fuzz() {
    FuzzChildren children(s_, o_.jobs);
    std::map<uint64_t, FuzzRun> running;
    const Clock::time_point start = Clock::now();
    uint64_t next = 1, failed = 0;
    std::vector<Found> found;
    // The time limits the starting of sessions, not their end: once it is up the loop goes on
    // until the running children are done, so their failures still count.
    while (seconds_since(start) < o_.duration || !children.empty()) {
      while (seconds_since(start) < o_.duration && !children.full()) {
        FuzzRun run;
        run.kind = FuzzRun::Kind::Random;
        run.number = next;
        run.folder = fresh_folder();
        // The steps are read back from this path if the session fails.
        run.script = system_path(std::filesystem::path(run.folder) / "random.session");
        children.start(run, next);
        running[next++] = run;
      }
      std::pair<uint64_t, Verdict> ended = children.next();
      const uint64_t number = ended.first;
      const Verdict& verdict = ended.second;
      // Copied before the entry is erased, since a reference into the map would be left dangling.
      const FuzzRun run = running[number];
      running.erase(number);
      if (!verdict.trouble.empty()) return stop(verdict.trouble);
      if (verdict.failed) {
        ++failed;
        // Two failures are the same when their texts are equal, whatever steps led to them.
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const Found& f) { return f.verdict.failure == verdict.failure; });
        if (same == found.end()) {
          std::cout << "fuzz: session " << number << " failed: " << verdict.failure << "\n";
          std::cout.flush();
          // The steps must be read now, as the run's folder is removed further down.
          found.push_back(Found{number, read_steps(run.script), verdict, 1});
        } else {
          ++same->times;
          // The first session that failed so, whatever -j.
          if (number < same->number) *same = Found{number, read_steps(run.script), verdict, same->times};
        }
      }
      remove_folder(run.folder);
    }
    char line[160];
    // `next` is the number the following session would get, so next - 1 have been started, and by
    // now all of them have ended.
    std::snprintf(line, sizeof line, "fuzz: %llu session%s in %.1f s, %llu failed, %zu distinct failure%s\n",
                  static_cast<unsigned long long>(next - 1), next == 2 ? "" : "s", seconds_since(start),
                  static_cast<unsigned long long>(failed), found.size(), found.size() == 1 ? "" : "s");
    std::cout << line;
    std::cout.flush();
    // They were added in the order the children ended; sorted, the report does not depend on that.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.number < b.number; });
    failures_ = std::move(found);
    return true;
  }

  // Shrinks each failure and writes its session; false when the runs could not be judged.
  bool shrink_all() {
    for (Found& f : failures_) {
      if (!shrink(f)) return false;
    }
    return true;
  }

  size_t failures() const { return failures_.size(); }
  const std::string& trouble() const { return trouble_; }

 private:
  // Replays the session from a file first, and shrinks it if it fails there with the same text. If
  // it does not, the full session is written out and the report says what the replay did. False
  // means trouble, not a failure of the plug-in.
  bool shrink(Found& f) {
    std::cout << "fuzz: shrinking session " << f.number << " (" << f.steps.size() << " steps): " << f.verdict.failure
              << "\n";
    std::cout.flush();
    const Clock::time_point start = Clock::now();
    // The session file as the runner reads it must fail as the session did when it was played.
    Steps steps = f.steps;
    // Starts at 1 for the replay just below, so 40 candidates tried make 41 runs.
    size_t tried = 1;
    const std::vector<Verdict> replayed = replays({f.steps});
    if (!trouble_.empty()) return false;
    const bool same = replayed[0].failed && replayed[0].failure == f.verdict.failure;
    if (same) {
      // shrink_steps hands over candidates in batches, and the answers go back in the same order.
      // A candidate that fails with another text counts as not failing; otherwise the shrinking
      // could wander off to a different failure.
      const Shrunk shrunk = shrink_steps(f.steps, o_.jobs, [&](const std::vector<Steps>& candidates) {
        const std::vector<Verdict> verdicts = replays(candidates);
        std::vector<bool> fails(verdicts.size());
        for (size_t i = 0; i < verdicts.size(); ++i)
          fails[i] = verdicts[i].failed && verdicts[i].failure == f.verdict.failure;
        return fails;
      });
      // The callback has no way to report trouble, so it is looked at here, before the shrunk
      // steps are used.
      if (!trouble_.empty()) return false;
      steps = shrunk.steps;
      tried += shrunk.tried;
    }
    // Seed 42 and session 7 give fuzz-42-7.session and fuzz-42-7.trace.
    const std::string base = "fuzz-" + std::to_string(s_.seed) + "-" + std::to_string(f.number);
    const std::string session = system_path(std::filesystem::path(s_.out_dir) / (base + ".session"));
    const std::string trace = system_path(std::filesystem::path(s_.out_dir) / (base + ".trace"));
    std::string why;
    if (!write_grid_table(s_.out_dir) ||
        !tamrel_host::write_whole_file(session, header(f, steps, session, same) + joined(steps), &why)) {
      return stop("cannot write " + session + (why.empty() ? "" : ": " + why));
    }
    // Once more with the trace, from where the file is: what --reproduce shows.
    const Verdict traced = traced_replay(s_, session, trace);
    if (!traced.trouble.empty()) return stop(traced.trouble);
    char took[64];
    std::snprintf(took, sizeof took, " in %zu runs, %.1f s", tried, seconds_since(start));
    std::cout << "FAILED  session " << f.number << (same ? ", shrunk from " : ", not shrunk, of ") << f.steps.size()
              << " to " << steps.size() << " steps" << took << ": " << session << "\n"
              << "  failure: " << f.verdict.failure << "\n";
    // Two ways in which the written file may not show the failure are pointed out: it did not fail
    // alike when replayed, or it did but the traced run ended differently.
    if (!same) {
      std::cout << "  its file, replayed: " << (replayed[0].failed ? replayed[0].failure : "no failure") << "\n";
    } else if (!traced.failed || traced.failure != f.verdict.failure) {
      std::cout << "  traced: " << (traced.failed ? traced.failure : "no failure")
                << " (the host's calls take their full path while a trace watches them)\n";
    }
    std::cout << "  trace: " << trace << "\n"
              << "  replay: " << shell_quoted(s_.self) << " " << shell_quoted(s_.plugin) << " " << shell_quoted(session)
              << "\n"
              << "  reproduce: " << reproduce_command(session) << "\n";
    std::cout.flush();
    return true;
  }

  std::string reproduce_command(const std::string& session) const {
    return shell_quoted(s_.self) + " validate fuzz " + shell_quoted(s_.plugin) + " --reproduce " +
           shell_quoted(session);
  }

  // Each line begins with #, which keeps it out of the steps when the file is read. The first line
  // tells how many steps are left, as in "3 of its 40 steps".
  std::string header(const Found& f, const Steps& kept, const std::string& session, bool shrunk) const {
    std::string text = "# Found by tamrel-host validate fuzz: seed " + std::to_string(s_.seed) + ", random session " +
                       std::to_string(f.number) + ", " + std::to_string(kept.size()) + " of its " +
                       std::to_string(f.steps.size()) + " steps" +
                       (shrunk ? ", none of which can be taken out with the failure kept.\n"
                               : " (not shrunk: this file did not fail as the session did).\n");
    text += "# The failure: " + f.verdict.failure + "\n";
    // Only grid.wt is written with the file; a scene the session saves is written when it runs.
    const std::string save = tamrel_host::action_line(tamrel_host::act::SaveScene{"random.scene"});
    const bool saves = std::find(kept.begin(), kept.end(), save) != kept.end();
    text +=
        saves
            ? "# Run it (from any folder; grid.wt is beside this file, and the session saves random.scene beside it):\n"
            : "# Run it (from any folder; grid.wt is beside this file):\n";
    text += "#   " + shell_quoted(s_.self) + " " + shell_quoted(s_.plugin) + " " + shell_quoted(session) + "\n";
    text += "# Its host-call trace and verdict:\n";
    text += "#   " + reproduce_command(session) + "\n";
    return text;
  }

  // One step to a line, which read_steps turns back into the same list.
  static std::string joined(const Steps& steps) {
    std::string text;
    for (const std::string& step : steps) text += step + "\n";
    return text;
  }

  // Each list of steps as a session file in a folder of its own, replayed; the verdicts in order.
  std::vector<Verdict> replays(const std::vector<Steps>& candidates) {
    std::vector<FuzzRun> runs;
    for (const Steps& steps : candidates) {
      FuzzRun run;
      run.kind = FuzzRun::Kind::Replay;
      run.folder = fresh_folder();
      // The session's folder lies inside the run's own, so removing the outer one after the run
      // takes both away.
      run.base_dir = system_path(std::filesystem::path(run.folder) / "session");
      std::error_code ignored;
      std::filesystem::create_directories(run.base_dir, ignored);
      run.script = system_path(std::filesystem::path(run.base_dir) / "candidate.session");
      std::string why;
      if (!write_grid_table(run.base_dir) || !tamrel_host::write_whole_file(run.script, joined(steps), &why)) {
        // The caller indexes the result by candidate, so it gets the full number of empty
        // verdicts; the reason kept by stop() tells it not to use them.
        stop("cannot write " + run.script + (why.empty() ? "" : ": " + why));
        return std::vector<Verdict>(candidates.size());
      }
      runs.push_back(run);
    }
    std::vector<Verdict> verdicts = run_all(s_, o_.jobs, runs);
    for (size_t i = 0; i < runs.size(); ++i) {
      remove_folder(runs[i].folder);
      // The result of stop() is not needed here: all folders are to be removed first, and callers
      // look at the kept reason.
      if (!verdicts[i].trouble.empty()) stop(verdicts[i].trouble);
    }
    return verdicts;
  }

 public:
  // The session file replayed once from where it is, its trace written to `trace`.
  static Verdict traced_replay(const Settings& s, const std::string& session, const std::string& trace) {
    // Static, so that --reproduce can use it without a Fuzzer. The base folder is the session
    // file's own, where the files it names are looked for.
    FuzzRun run;
    run.kind = FuzzRun::Kind::Replay;
    run.script = session;
    run.base_dir = system_path(std::filesystem::path(session).parent_path());
    run.trace = trace;
    run.folder = system_path(std::filesystem::path(s.out_dir) / ".work" / "traced");
    Verdict verdict = run_all(s, 1, {run})[0];
    std::error_code ignored;
    // Removes the run's folder alone. A trace placed beside it in .work, as --reproduce does, is
    // still there to be read.
    std::filesystem::remove_all(run.folder, ignored);
    return verdict;
  }

 private:
  std::string fresh_folder() {
    // Makes a path, not the folder. The counter runs on through fuzzing and shrinking, so no two
    // runs of one Fuzzer share a folder.
    return system_path(std::filesystem::path(s_.out_dir) / ".work" / ("run-" + std::to_string(++runs_)));
  }

  static void remove_folder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Keeps the first reason, since later ones may merely follow from it, and gives false so that a
  // caller can return it directly.
  bool stop(const std::string& why) {
    if (trouble_.empty()) trouble_ = why;
    return false;
  }

  const FuzzOptions& o_;
  const Settings& s_;
  std::vector<Found> failures_;
  std::string trouble_;
  size_t runs_ = 0;
};

// The session file once, with its trace: the trace as `tamrel-host --trace` prints it, then the
// verdict.
int reproduce(const Settings& s, const std::string& session) {
  // Lies in .work, which the caller clears once the trace has been printed.
  const std::string trace = system_path(std::filesystem::path(s.out_dir) / ".work" / "reproduce.trace");
  const Verdict verdict = Fuzzer::traced_replay(s, session, trace);
  // Printed before the verdict is looked at, so that what was traced is shown even when the run
  // could not be judged.
  std::cout << file_text(trace);
  if (!verdict.trouble.empty()) {
    std::cout << "fuzz: cannot tell: " << verdict.trouble << "\n";
    return 1;
  }
  if (verdict.failed) {
    std::cout << "fuzz: verdict: failed: " << verdict.failure << "\n" << indented(verdict.details);
  } else {
    std::cout << "fuzz: verdict: passed\n" << indented(verdict.details);
  }
  std::cout.flush();
  return verdict.failed ? 1 : 0;
}

}  // namespace

// Gives 0 when no failure was found, and 1 when there was one, when the plug-in cannot be loaded
// or when the search was stopped; errors in the command line give the parser's own status.
int fuzz_command(const std::vector<std::string>& words, const std::string& self) {
  FuzzOptions o;
  CLI::App app(
      "Runs random user sessions on a plug-in file in child processes until the duration runs out; shrinks each "
      "failing one to a minimal session file.",
      "tamrel-host validate fuzz");
  define_options(app, &o);
  if (const std::optional<int> status = tamrel_host::read_command_line(app, words)) return *status;
  Settings& s = o.settings;
  s.self = own_program(self);
  // Comes before the checks and the set-up below: a child is given its folder through --out and
  // must neither ask for a duration nor set up a work folder. A kind other than "random" is taken
  // as a replay.
  if (!o.run_kind.empty()) {  // a child started for a run
    end_quietly_on_crash();
    o.run.kind = o.run_kind == "random" ? FuzzRun::Kind::Random : FuzzRun::Kind::Replay;
    o.run.folder = s.out_dir;
    SharedProgress progress(o.progress);
    return run_fuzz_child(s, o.run, o.result_file, progress.get());
  }
  if (s.plugin.empty()) return tamrel_host::command_line_error(app, "which plug-in? PLUGIN is needed");
  // Each side is true when its option is absent, so equal sides mean both or neither were given. A
  // duration of 0 counts as absent.
  if (o.reproduce.empty() == (o.duration == 0))
    return tamrel_host::command_line_error(app, "either --duration D or --reproduce FILE is needed, not both");
  std::error_code no_folder;
  s.start_dir = system_path(std::filesystem::current_path(no_folder));
  // Absolute from here on, so that the commands printed and written into session files work from
  // another folder too.
  s.plugin = absolute_path(s.plugin);
  s.out_dir = absolute_path(s.out_dir);
  if (!o.reproduce.empty()) {
    o.reproduce = absolute_path(o.reproduce);
    if (const std::string why = tamrel_host::regular_file_problem(o.reproduce); !why.empty())
      return tamrel_host::command_line_error(app, "--reproduce: cannot read " + o.reproduce + ": " + why);
  }
  // The seed is printed below, so a run with a new one can be repeated with --seed.
  if (!o.seed_given) s.seed = fresh_seed();
  bool own_out_dir = false;
  if (const std::optional<int> status = set_up_work_folder("tamrel-host validate fuzz", &s.out_dir, &own_out_dir))
    return *status;
  std::error_code ignored;
  // The .work folder goes in every case. The output folder itself goes only if it was made for
  // this run and nothing in it is worth keeping; one named by the user stays.
  const auto tidy = [&](bool keep) {
    std::filesystem::remove_all(std::filesystem::path(s.out_dir) / ".work", ignored);
    if (own_out_dir && !keep) std::filesystem::remove_all(s.out_dir, ignored);
  };
  if (!o.reproduce.empty()) {
    const int status = reproduce(s, o.reproduce);
    tidy(false);
    return status;
  }

  LibraryFile file;
  std::string error;
  // A file that cannot be read does not end the command here: the error is printed in place of the
  // description, and loadable_here decides below.
  const bool readable = read_library_file(s.plugin, &file, &error);
  char limits[160];
  std::snprintf(limits, sizeof limits, "fuzz: seed %llu, for %g s, %u jobs, timeout %g s, files in ",
                static_cast<unsigned long long>(s.seed), o.duration, o.jobs, s.timeout);
  std::cout << "fuzz: " << s.plugin << ": " << (readable ? file.description : error) << "\n"
            << limits << s.out_dir << "\n";
  std::cout.flush();
  if (std::string why; !loadable_here(s.plugin, &why)) {
    std::cout << "fuzz: cannot load " << s.plugin << " here: " << why << "\n";
    tidy(false);
    return 1;
  }
  Fuzzer fuzzer(o);
  // Shrinking is not tried when fuzzing stopped with trouble. The folder is kept then, because
  // sessions may have been written before the trouble came.
  if (!fuzzer.fuzz() || !fuzzer.shrink_all()) {
    std::cerr << "tamrel-host validate fuzz: " << fuzzer.trouble() << "\n";
    tidy(true);
    return 1;
  }
  if (fuzzer.failures() == 0) {
    std::cout << "fuzz: no failure\n";
  } else {
    std::cout << "fuzz: " << fuzzer.failures() << (fuzzer.failures() == 1 ? " failure" : " failures")
              << " found, the sessions in " << s.out_dir << "\n";
  }
  // With failures found the folder is kept, even a temporary one, as the paths just printed lead
  // into it.
  tidy(fuzzer.failures() != 0);
  return fuzzer.failures() == 0 ? 0 : 1;
}

}  // namespace tamrel_validate
