// The one table of checks, and what every case shares: its expectations and its stand-in host.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <utility>

#include "case_progress.h"
#include "check.h"
#include "system_path.h"

namespace tamrel_validate {

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Skipped:
      return "skipped";
    case Outcome::Crashed:
      return "crashed";
    case Outcome::Warning:
      return "warning";
  }
  return "?";
}

const char* need_text(Need need) {
  switch (need) {
    case Need::File:
      return "the file";
    case Need::Load:
      return "the plug-in loaded";
    case Need::HostDialog:
      return "the plug-in loaded, the stand-in host's dialog";
  }
  return "?";
}

namespace {

// Not owned: whoever calls set_listing_ring keeps the ring alive until it sets another or null.
CaseProgress* listing_ring = nullptr;
// The latest run that fell back on listing_ring, null when there is none. It is atomic because the
// destructor must test and clear it in one step.
std::atomic<CaseRun*> listing_run{nullptr};

}  // namespace

CaseRun::CaseRun(const Settings& s, size_t i, std::string n, CaseProgress* ring)
    : settings(s), index(i), name(std::move(n)), ring_(ring != nullptr ? ring : listing_ring) {
  // A run given a ring of its own stays out of listing_run, so keep_listing_calls leaves it alone.
  if (ring == nullptr && listing_ring != nullptr) listing_run = this;
}

CaseRun::~CaseRun() {
  CaseRun* self = this;
  // Clears the pointer only if it still names this run. A run made later may have taken the place,
  // and it must stay registered when this one goes.
  listing_run.compare_exchange_strong(self, nullptr);
}

void set_listing_ring(CaseProgress* ring) {
  listing_ring = ring;
  listing_run = nullptr;
}

void keep_listing_calls() {
  if (CaseRun* run = listing_run.load()) run->keep_last_calls();
}

bool CaseRun::expect(bool holds, const std::string& message) {
  if (!holds) failures_.push_back(message);
  return holds;
}

void CaseRun::skip(const std::string& reason) { skip_reason_ = reason; }

void CaseRun::warn(const std::string& message) { warnings_.push_back(message); }

void CaseRun::note(const std::string& line) { notes_.push_back(line); }

// A failure outranks a skip, and a skip outranks warnings: a case that skipped and then failed an
// expectation counts as failed.
Outcome CaseRun::outcome() const {
  if (failed()) return Outcome::Failed;
  if (skipped()) return Outcome::Skipped;
  return warnings_.empty() ? Outcome::Passed : Outcome::Warning;
}

std::string CaseRun::details() const {
  std::string text;
  auto add = [&text](const std::string& line) {
    if (!text.empty()) text += '\n';
    text += line;
  };
  for (const std::string& f : failures_) add(f);
  // The skip reason is left out once something failed, to agree with outcome(); warnings and notes
  // follow in either case.
  if (failures_.empty() && skipped()) add(skip_reason_);
  for (const std::string& w : warnings_) add(w);
  for (const std::string& n : notes_) add(n);
  return text;
}

// Gives the case a loaded host, or null with the failure recorded, so the caller must test it. The
// host enters hosts_ only once loaded; on failure the deleter finds nothing to take out of the
// list and just frees it.
CaseHost CaseRun::host() {
  CaseHost host(new tamrel_host::Host, CaseHostEnd{this});
  std::string error;
  const bool loaded = host->load(settings.plugin, &error);
  if (!expect(loaded, "cannot load " + settings.plugin + ": " + error)) return nullptr;
  hosts_.push_back(host.get());
  return host;
}

void CaseHostEnd::operator()(tamrel_host::Host* host) const {
  if (run != nullptr) {
    std::vector<const tamrel_host::Host*>& hosts = run->hosts_;
    // Out of the list before the delete, or keep_last_calls could follow a pointer to a freed
    // host.
    hosts.erase(std::remove(hosts.begin(), hosts.end(), host), hosts.end());
  }
  delete host;
}

void CaseRun::keep_last_calls() {
  if (ring_ == nullptr) return;
  // The host loaded last among those still alive speaks for the case. With none alive, an empty
  // list replaces the calls kept earlier.
  ring_->replace_calls(hosts_.empty() ? std::vector<std::string>() : hosts_.back()->last_calls());
}

void CaseRun::expect_no_failures(const tamrel_host::Host& host, const std::string& where) {
  for (const std::string& failure : host.failures()) {
    std::string message = where;
    message += ": host strictness failure: ";
    message += failure;
    expect(false, message);
  }
}

std::string CaseRun::folder() const {
  return system_path(std::filesystem::path(settings.out_dir) / ("case-" + std::to_string(index)));
}

std::string CaseRun::scratch(const std::string& file) const {
  std::error_code ignored;
  // An error here is dropped and the path is returned all the same.
  std::filesystem::create_directories(folder(), ignored);
  return system_path(std::filesystem::path(folder()) / file);
}

void CaseRun::tidy() const {
  // A failed case keeps its folder, so its files can be looked at.
  if (failed()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder(), ignored);
}

const std::vector<Check>& checks() {
  // Built once, on the first call, in the order of these lines. It does not change afterwards, so
  // the pointers find_check returns stay valid.
  static const std::vector<Check> table = [] {
    std::vector<Check> all;
    add_file_checks(&all);
    add_frame_checks(&all);
    add_session_checks(&all);
    add_scene_checks(&all);
    add_table_checks(&all);
    add_random_session_checks(&all);
    add_time_budget_checks(&all);
    return all;
  }();
  return table;
}

const Check* find_check(const std::string& name) {
  for (const Check& check : checks()) {
    if (check.name == name) return &check;
  }
  return nullptr;
}

}  // namespace tamrel_validate
