// tamrel-view: the stand-in host in a window. Loads Tamrel.mp, runs an optional setup session,
// and lets the user work the plug-in's panel and paint in its edit view; every action can be
// recorded as a session that tamrel-host replays.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "dialog_watch.h"
#include "session.h"
#include "session_recorder.h"
#include "tamrel_host/host.h"
#include "view_app.h"

namespace {

void print_usage(std::ostream& out) {
  out << "usage: tamrel-view PLUGIN [--setup SESSION] [--record FILE] [--scene FILE] [--layout FILE]\n"
         "  --setup SESSION  runs this session script first (objects, effects, a table loaded, ...)\n"
         "  --record FILE    writes every action as a line of the session language, at once\n"
         "  --scene FILE     the scene file the Save and Load buttons start with (view.scene)\n"
         "  --layout FILE    keeps where the widgets are in FILE, for scripts that drive the window\n"
         "In the window: Ctrl+click operates a greyed control; Ctrl+Q quits.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin, setup, record;
  tamrel_view::ViewOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      print_usage(std::cout);
      return 0;
    }
    if (arg == "--setup" && has_value) {
      setup = argv[++i];
    } else if (arg == "--record" && has_value) {
      record = argv[++i];
    } else if (arg == "--scene" && has_value) {
      options.scene_path = argv[++i];
    } else if (arg == "--layout" && has_value) {
      options.layout_path = argv[++i];
    } else if (plugin.empty() && arg.rfind("--", 0) != 0) {
      plugin = arg;
    } else {
      print_usage(std::cerr);
      return 1;
    }
  }
  if (plugin.empty()) {
    print_usage(std::cerr);
    return 1;
  }

  tamrel_host::Host host;
  std::string error;
  if (!host.load(plugin, &error)) {
    std::cerr << "tamrel-view: cannot load " << plugin << ": " << error << "\n";
    return 1;
  }
  const int32_t status = host.initialise();
  if (status != 0) {
    std::cerr << "tamrel-view: the plug-in refused to start (status " << status << ")\n";
    return 1;
  }

  tamrel_view::SessionRecorder recorder;
  if (!record.empty() && !recorder.open(record, &error)) {
    std::cerr << "tamrel-view: cannot write " << record << ": " << error << "\n";
    return 1;
  }
  if (!setup.empty()) {
    std::ifstream script(setup, std::ios::binary);
    if (!script) {
      std::cerr << "tamrel-view: cannot read " << setup << "\n";
      return 1;
    }
    std::stringstream text;
    text << script.rdbuf();
    // The recording starts with the setup as written: a replay does the same first.
    recorder.line("# setup: " + setup);
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) recorder.line(line);
    recorder.line("# the view's actions");
    tamrel_host::SessionOptions session;
    session.base_dir = std::filesystem::path(setup).parent_path().string();
    std::istringstream replay(text.str());
    const int result = tamrel_host::run_session(host, replay, session, std::cout);
    if (result == 1) {
      std::cerr << "tamrel-view: the setup session " << setup << " failed\n";
      return 1;
    }
  }

  tamrel_view::ViewApp app(host, recorder, options);
  if (!app.open(&error)) {
    std::cerr << "tamrel-view: cannot open the window: " << error << "\n";
    return 1;
  }
#if defined(_WIN32)
  // The plug-in opens the system's dialog: its answer is recorded on its way back.
  if (!tamrel_view::watch_system_dialog(
          host, [&app](const std::optional<std::string>& answer) { app.actions().dialog_answered(answer); }, &error))
    std::cerr << "tamrel-view: the dialog's answers are not recorded: " << error << "\n";
#else
  // The plug-in's open-file dialog is the host's here: the window asks the user.
  host.on_dialog([&app](const tamrel_host::DialogRecord& request) { return app.ask_file(request); });
#endif
  while (app.frame()) {
  }
  host.on_dialog(nullptr);  // the window goes first; the host still ends the plug-in's records
  return 0;
}
