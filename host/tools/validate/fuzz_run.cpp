#include "fuzz_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "crash_place.h"
#include "random_user.h"
#include "session.h"
#include "session_driver.h"
#include "system_path.h"
#include "tamrel_host/failure.h"
#include "validate_command.h"

namespace tamrel_validate {

namespace {

// Every strictness failure as a failed expectation: the first line names its kind and function,
// the whole text follows as a note.
void expect_no_strictness_failures(CaseRun& run, const tamrel_host::Host& host) {
  for (const tamrel_host::Failure& failure : host.failure_records()) {
    std::string line = "host strictness failure ";
    line += tamrel_host::failure_kind_name(failure.kind);
    if (!failure.function.empty()) line += " in " + failure.function;
    run.expect(false, line);
    run.note(failure.text);
  }
}

void play(CaseRun& run, const FuzzRun& fuzz) {
  CaseHost host = initialised_host(run);
  if (!host) return;
  const std::string dir = examples_dir(run);
  const std::string header = "# Random session " + std::to_string(fuzz.number) + " of seed " +
                             std::to_string(run.settings.seed) + ", as validate fuzz played it\n";
  run.expect(play_random_session(*host, run.settings.seed, fuzz.number, dir, fuzz.script, header),
             "cannot write " + fuzz.script);
  expect_no_strictness_failures(run, *host);
}

// The last "error: ..." line the runner printed.
std::string script_error(const std::string& output) {
  std::istringstream lines(output);
  std::string line, error;
  while (std::getline(lines, line)) {
    if (line.compare(0, 7, "error: ") == 0) error = line;
  }
  return error;
}

void replay(CaseRun& run, const FuzzRun& fuzz) {
  std::ifstream script(fuzz.script, std::ios::binary);
  if (!run.expect(static_cast<bool>(script), "cannot read " + fuzz.script)) return;
  CaseHost host = run.host();
  if (!host) return;
  tamrel_host::SessionOptions options;
  options.base_dir = fuzz.base_dir;
  options.trace = !fuzz.trace.empty();
  std::ostringstream quiet;
  std::ofstream traced;
  if (options.trace) {
    traced.open(fuzz.trace, std::ios::binary | std::ios::trunc);
    traced << std::unitbuf;  // every line on disk as it comes: a crash keeps the trace up to it
  }
  std::ostream& out = options.trace ? static_cast<std::ostream&>(traced) : quiet;
  // From the plug-in's entry on, as `tamrel-host PLUGIN FILE --trace` prints it.
  host->on_message([&out](const tamrel_host::MessageBox& message) { out << "message: " << message.line() << "\n"; });
  if (options.trace)
    host->on_call([&out](const tamrel_host::HostCall& call) { out << "call: " << call.text() << "\n"; });
  const bool initialised = host->initialise() == 0;
  host->on_call(nullptr);
  if (!run.expect(initialised, "messiahEntry did not initialise the plug-in")) return;
  const int status = tamrel_host::run_session(*host, script, options, out);
  expect_no_strictness_failures(run, *host);
  if (options.trace) {
    run.expect(static_cast<bool>(traced), "cannot write the trace to " + fuzz.trace);
    traced.close();
  }
  if (status == 1) {
    std::ifstream written(fuzz.trace, std::ios::binary);
    const std::string output = options.trace ? std::string(std::istreambuf_iterator<char>(written), {}) : quiet.str();
    run.note("the session stopped at a script error: " + script_error(output));
  }
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string seconds_text(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// How the child's run went, from its result line, its end and its progress block.
Verdict judge(const Settings& settings, const std::string& result_file, const ChildEnd& end, Progress* progress) {
  Verdict verdict;
  std::ifstream in(result_file, std::ios::binary);
  std::string index, outcome, seconds, details;
  if (std::getline(in, index, '\t') && std::getline(in, outcome, '\t') && std::getline(in, seconds, '\t') &&
      std::getline(in, details)) {
    verdict.details = unescaped_field(details);
    verdict.failed = outcome_of(outcome) == Outcome::Failed;
    if (verdict.failed) verdict.failure = first_line(verdict.details);
  } else if (end.exited && end.exit_code == kCannotWriteStatus) {
    verdict.trouble = "the run's result could not be written to " + result_file;
    return verdict;
  } else {
    verdict.failed = true;
    verdict.failure = end.timed_out ? end.how : "crashed: " + end.how;
    if (progress != nullptr && progress->crashed != 0) {
      verdict.failure += "; " + crash_place_line(settings.plugin, progress->crash_module, progress->crash_offset,
                                                 progress->crash_symbol);
    }
    const std::vector<std::string> calls = CaseProgress(progress).last_calls();
    verdict.details = verdict.failure + (calls.empty() ? "\nno host call before it" : "\nthe last host calls:");
    for (const std::string& call : calls) verdict.details += "\n  " + call;
  }
  if (end.left_processes && !verdict.failed) {
    verdict.failed = true;
    verdict.failure = "processes started by the plug-in were still running when the run ended (killed)";
    verdict.details = verdict.failure + (verdict.details.empty() ? "" : "\n" + verdict.details);
  }
  return verdict;
}

}  // namespace

int run_fuzz_child(const Settings& settings, const FuzzRun& run, const std::string& result_file, Progress* progress) {
  Check check;
  check.name = "fuzz";
  check.need = Need::Load;
  check.run = [&run](CaseRun& c) {
    if (run.kind == FuzzRun::Kind::Random) {
      play(c, run);
    } else {
      replay(c, run);
    }
  };
  return run_cases(settings, check, {"run"}, 0, 1, result_file, progress);
}

std::vector<std::string> fuzz_run_args(const FuzzRun& run) {
  std::vector<std::string> args = {"--run", run.kind == FuzzRun::Kind::Random ? "random" : "replay", "--script",
                                   run.script};
  if (run.kind == FuzzRun::Kind::Random) {
    args.insert(args.end(), {"--number", std::to_string(run.number)});
  } else {
    args.insert(args.end(), {"--base-dir", run.base_dir});
  }
  if (!run.trace.empty()) args.insert(args.end(), {"--trace", run.trace});
  return args;
}

struct FuzzChildren::Child {
  uint64_t tag = 0;
  FuzzRun run;
  Settings settings;  // the run's own: its folder as the output folder
  std::string result;
  SharedProgress progress;
  ChildWork work;
  std::unique_ptr<RunningChild> child;
};

FuzzChildren::FuzzChildren(const Settings& settings, uint32_t jobs) : settings_(settings), jobs_(jobs) {}
FuzzChildren::~FuzzChildren() = default;

void FuzzChildren::start(const FuzzRun& run, uint64_t tag) {
  std::unique_ptr<Child>& c = running_.emplace_back(std::make_unique<Child>());
  Child* child = c.get();
  child->tag = tag;
  child->run = run;
  child->settings = settings_;
  child->settings.out_dir = run.folder;
  const std::filesystem::path folder(run.folder);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  child->result = system_path(folder / "result.txt");
  std::remove(child->result.c_str());
  child->work.body = [child] {
    return run_fuzz_child(child->settings, child->run, child->result, child->progress.get());
  };
  child->work.argv = {settings_.self, "validate", "fuzz", settings_.plugin};
  const std::vector<std::string> named = fuzz_run_args(run);
  child->work.argv.insert(child->work.argv.end(), named.begin(), named.end());
  const std::vector<std::string> common = {"--result",   child->result,
                                           "--progress", child->progress.name(),
                                           "--seed",     std::to_string(settings_.seed),
                                           "--timeout",  seconds_text(settings_.timeout),
                                           "--out",      run.folder};
  child->work.argv.insert(child->work.argv.end(), common.begin(), common.end());
  child->work.timeout = settings_.timeout;
  child->work.log = system_path(folder / "output.txt");
  child->work.temp_dir = system_path(folder / "temp");
  child->child = std::make_unique<RunningChild>(child->work, child->progress);
}

std::pair<uint64_t, Verdict> FuzzChildren::next() {
  for (;;) {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
      ChildEnd end;
      Child& child = **it;
      if (!child.child->poll(&end)) continue;
      std::pair<uint64_t, Verdict> ended{child.tag, judge(settings_, child.result, end, child.progress.get())};
      running_.erase(it);
      return ended;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<Verdict> run_all(const Settings& settings, uint32_t jobs, const std::vector<FuzzRun>& runs) {
  std::vector<Verdict> verdicts(runs.size());
  FuzzChildren children(settings, jobs);
  size_t started = 0;
  while (started < runs.size() || !children.empty()) {
    while (started < runs.size() && !children.full()) {
      children.start(runs[started], started);
      ++started;
    }
    auto [tag, verdict] = children.next();
    verdicts[static_cast<size_t>(tag)] = std::move(verdict);
  }
  return verdicts;
}

}  // namespace tamrel_validate
