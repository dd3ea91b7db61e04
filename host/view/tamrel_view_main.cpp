// tamrel-view: the stand-in host in a window. Loads Tamrel.mp, runs an optional setup session,
// and lets the user work the plug-in's panel and paint in its edit view; every action can be
// recorded as a session that tamrel-host replays.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "command_line.h"
#include "dialog_watch.h"
#include "session.h"
#include "session_recorder.h"
#include "tamrel_host/host.h"
#include "tamrel_host/regular_file.h"
#include "view_app.h"

namespace {

struct ViewArgs {
  std::string plugin, setup, record;
  tamrel_view::ViewOptions options;
};

void print_keys(std::ostream& out) {
  out << "\nIn the window:\n"
         "  left press on a handle   picks it; dragging it hands the plug-in the mouse's moves (Shift: ten\n"
         "                           times finer; the drag goes on past the screen's edge)\n"
         "  left drag elsewhere, or Alt+left drag   orbits      middle drag   pans\n"
         "  wheel                    zooms towards the cursor\n"
         "  F  frames the mesh       1, 3, 7  front, side, top    W  the weights' shading on and off\n"
         "  Ctrl+click               operates a greyed control\n"
         "  Ctrl+Z, Ctrl+Shift+Z     undoes, redoes a paint stroke\n"
         "  Return, Escape           the message box's default button, its Cancel\n"
         "  Ctrl+Q, or closing the window   quits (also while the open-file dialog is up)\n";
}

// Whether two paths name one file (both there).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

int run(int argc, char** argv) {
  CLI::App cli(
      "The stand-in host in a window: loads Tamrel.mp, runs an optional setup session, and lets the user work "
      "the plug-in's panel and paint in its edit view; every action can be recorded as a session that "
      "tamrel-host replays.",
      "tamrel-view");
  ViewArgs args;
  cli.add_option("PLUGIN", args.plugin, "the plug-in: Tamrel.mp (a Windows DLL), or the Linux build's")
      ->required()
      ->type_name("");
  cli.add_option("--setup", args.setup, "runs this session script first (objects, effects, a table loaded, ...)")
      ->option_text("SESSION");
  cli.add_option("--record", args.record, "writes every action as a line of the session language, at once")
      ->option_text("FILE");
  cli.add_option("--scene", args.options.scene_path, "the scene file the Save and Load buttons start with")
      ->option_text("FILE (view.scene)");
  cli.add_option("--layout", args.options.layout_path, "keeps where the widgets are in FILE, for scripts")
      ->option_text("FILE");
  if (const std::optional<int> status = tamrel_host::read_command_line(cli, argc, argv, print_keys)) return *status;
  // Recording over the setup would empty it before it is read.
  if (!args.record.empty() && !args.setup.empty() && (args.record == args.setup || same_file(args.record, args.setup)))
    return tamrel_host::command_line_error(cli, "--record names the setup " + args.setup);
  if (!args.setup.empty()) {
    if (const std::string why = tamrel_host::regular_file_problem(args.setup); !why.empty()) {
      std::cerr << "tamrel-view: cannot read " << args.setup << ": " << why << "\n";
      return 1;
    }
  }

  tamrel_host::Host host;
  std::string error;
  if (!host.load(args.plugin, &error)) {
    std::cerr << "tamrel-view: cannot load " << args.plugin << ": " << error << "\n";
    return 1;
  }
  const int32_t status = host.initialise();
  if (status != 0) {
    std::cerr << "tamrel-view: the plug-in refused to start (status " << status << ")\n";
    return 1;
  }

  tamrel_view::SessionRecorder recorder;
  if (!args.record.empty() && !recorder.open(args.record, &error)) {
    std::cerr << "tamrel-view: cannot write " << args.record << ": " << error << "\n";
    return 1;
  }
  if (!args.setup.empty()) {
    std::ifstream script(args.setup, std::ios::binary);
    if (!script) {
      std::cerr << "tamrel-view: cannot read " << args.setup << "\n";
      return 1;
    }
    std::stringstream text;
    text << script.rdbuf();
    std::error_code ec;
    const std::string folder = std::filesystem::absolute(args.setup, ec).parent_path().string();
    tamrel_host::SessionOptions session;
    session.base_dir = folder;
    std::istringstream replay(text.str());
    const int result = tamrel_host::run_session(host, replay, session, std::cout);
    if (result == 1) {
      std::cerr << "tamrel-view: the setup session " << args.setup << " failed\n";
      return 1;
    }
    // The recording starts with the setup, its paths as the recording's folder sees them: a
    // replay does the same first.
    recorder.line("# setup: " + args.setup);
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      recorder.setup_line(line, folder);
    }
    recorder.line("# the view's actions");
  }

  tamrel_view::ViewApp app(host, recorder, args.options);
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
  // Over a limit on the file's size a write fails rather than end the process, and is shown.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  while (app.frame()) {
  }
  host.on_dialog(nullptr);  // the window goes first; the host still ends the plug-in's records
  if (!recorder.failure().empty()) {
    std::cerr << "tamrel-view: cannot write " << args.record << ": " << recorder.failure() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    // Nothing is thrown on purpose: what fails is shown in the window or said at the start.
    std::cerr << "tamrel-view: " << e.what() << "\n";
    return 1;
  }
}
