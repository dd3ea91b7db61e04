// What the plug-in spends on itself in the actions a user waits for: each action at 10^5 points
// against the same host calls made alone, in place of the plug-in's calls, on a host in the
// same state. More than twice its calls' time is worth a warning, never a failure: timing is
// the machine's as much as the plug-in's.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "session_driver.h"
#include "tamrel_host/call_capture.h"

namespace tamrel_validate {

namespace {

using tamrel_host::CallCapture;
using tamrel_host::Handle;
using tamrel_host::Host;

constexpr int kWidth = 400, kHeight = 250;  // 10^5 points
constexpr int kRounds = 5;                  // of each, interleaved: the median counts
constexpr double kBudget = 2.0;             // the action's time over its calls' time
// The calls' time the ratio is taken against at least: an action of so few calls that they
// take less has no time to speak of, unless the plug-in spends it on itself.
constexpr double kLeastCallSeconds = 0.001;

struct Action {
  const char* name;
  const char* what;
  // The host, the plug-in initialised, brought to the state before the action.
  std::function<void(Host&, const std::string& scene)> ready;
  std::function<void(Host&, const std::string& scene)> act;
};

void with_map(Host& host, const std::string&) { add_with_created_map(host, "Grid", kWidth, kHeight); }

const std::vector<Action>& actions() {
  static const std::vector<Action> table = {
      {"edit-on", "edit mode on", with_map,
       [](Host& host, const std::string&) { host.set_toggle("Edit weightmap", true); }},
      {"display", "a display update",
       [](Host& host, const std::string& scene) {
         with_map(host, scene);
         host.set_toggle("Edit weightmap", true);
       },
       [](Host& host, const std::string&) {
         host.send_effect(nullptr, host.find_object("Grid"), MSG_UPDATE, UPDATE_DISPLAY);
       }},
      {"scene-load", "a scene load", [](Host&, const std::string&) {},
       [](Host& host, const std::string& scene) {
         std::string ignored;
         host.load_scene(scene, &ignored);
       }},
  };
  return table;
}

std::vector<std::string> action_names(const Settings&) {
  std::vector<std::string> names;
  for (const Action& a : actions()) names.push_back(a.name);
  return names;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

// The first call where two captures differ, as a line of both; "" when they are the same.
std::string first_difference(const CallCapture& action, const CallCapture& replay) {
  const size_t common = std::min(action.size(), replay.size());
  for (size_t i = 0; i < common; ++i) {
    if (action.line(i) != replay.line(i)) {
      return "call " + std::to_string(i + 1) + ": the action made " + action.line(i) + ", the replay " + replay.line(i);
    }
  }
  if (action.size() == replay.size()) return "";
  return "the action made " + std::to_string(action.size()) + " host calls, the replay " +
         std::to_string(replay.size());
}

void time_budget(CaseRun& run) {
  const Action* action = nullptr;
  for (const Action& a : actions()) {
    if (run.name == a.name) action = &a;
  }
  if (action == nullptr) return run.skip("no such action");
  // The scene the scene load reads: the map created on the grid, saved.
  const std::string scene = run.scratch("budget.scene");
  if (action->name == std::string("scene-load")) {
    CaseHost host = initialised_host(run);
    if (!host) return;
    with_map(*host, scene);
    std::string error;
    if (!host->save_scene(scene, &error)) return run.skip("the scene to load cannot be saved: " + error);
  }
  // A fresh host in the state before the action; null (with the case skipped) when the plug-in
  // does not get there.
  const auto ready_host = [&]() -> CaseHost {
    CaseHost host = initialised_host(run);
    if (!host) return nullptr;
    action->ready(*host, scene);
    if (!host->failures().empty()) {
      run.skip(std::string("the plug-in does not reach the state before ") + action->what + ": " +
               host->failures().front());
      return nullptr;
    }
    return host;
  };

  CallCapture calls;
  {
    CaseHost host = ready_host();
    if (!host) return;
    host->capture_calls(&calls);
    action->act(*host, scene);
    host->capture_calls(nullptr);
  }
  {
    // The replay's truth: the same calls, to the same host state, answered the same. The replay
    // stays on while the host ends: the plug-in never runs again on a state it did not make.
    CallCapture again;
    CaseHost host = ready_host();
    if (!host) return;
    host->replay_plugin_calls(&calls);
    host->capture_calls(&again);
    action->act(*host, scene);
    host->capture_calls(nullptr);
    if (!host->replay_problem().empty())
      return run.skip("the host calls cannot be replayed: " + host->replay_problem());
    const std::string difference = first_difference(calls, again);
    if (!difference.empty()) return run.skip("the replay does not make the action's host calls: " + difference);
  }

  std::vector<double> action_seconds, call_seconds;
  for (int round = 0; round < kRounds; ++round) {
    for (const bool replayed : {false, true}) {
      CaseHost host = ready_host();
      if (!host) return;
      if (replayed) host->replay_plugin_calls(&calls);
      const double before = host->plugin_seconds();
      action->act(*host, scene);
      (replayed ? call_seconds : action_seconds).push_back(host->plugin_seconds() - before);
    }
  }
  const double spent = median(action_seconds), calls_alone = median(call_seconds);
  const double ratio = spent / std::max(calls_alone, kLeastCallSeconds);
  char ratio_text[32];
  std::snprintf(ratio_text, sizeof ratio_text, "%.2f", ratio);
  const std::string line = std::string(action->what) + " at " + std::to_string(kWidth * kHeight) + " points took " +
                           milliseconds(spent) + ", its " + std::to_string(calls.size()) + " host calls alone " +
                           milliseconds(calls_alone) + ": " + ratio_text + " times (median of " +
                           std::to_string(kRounds) + ")";
  if (ratio > kBudget) {
    run.warn(line + ", more than " + std::to_string(static_cast<int>(kBudget)) +
             " times: the plug-in spends more on itself than on its host calls");
  } else {
    run.note(line);
  }
}

}  // namespace

void add_time_budget_checks(std::vector<Check>* table) {
  table->push_back({"time-budgets",
                    "edit mode on, a display update and a scene load take at most twice their host calls' time "
                    "(a warning otherwise)",
                    Need::Load, action_names, time_budget});
}

}  // namespace tamrel_validate
