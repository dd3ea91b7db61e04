// The session language of tamrel-host: a script of user actions, one per line, run on a Host.
#include "session.h"

#include <chrono>
#include <cstdio>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "script_tokens.h"
#include "session_commands.h"
#include "session_context.h"
#include "tamrel_host/picture.h"
#include "tamrel_host/text.h"

namespace tamrel_host {

namespace {

// What a line changed that the user sees: the summary line and any strictness failure.
struct SeenState {
  std::string summary;       // the summary line printed last
  size_t failures_seen = 0;  // the failures already printed
};

void report_changes(const Host& host, int line, SeenState* seen, std::ostream& out) {
  const std::string now = host.summary_line();
  if (now != seen->summary) {
    seen->summary = now;
    out << "summary: " << escaped(now) << '\n';
  }
  const std::vector<std::string>& failures = host.failures();
  for (; seen->failures_seen < failures.size(); ++seen->failures_seen) {
    out << "failure: line " << line << ": " << failures[seen->failures_seen] << '\n';
  }
}

// Runs one script line; gives what was wrong with it, or an empty string.
std::string run_line(SessionContext& session, const std::string& text, int line) {
  std::vector<Token> args;
  std::string error;
  if (!tokenize(text, &args, &error)) return error;
  if (args.empty()) return {};
  if (args[0].quoted) return "a line starts with a command, not a string";
  if (session.options.trace) session.out << "line " << line << ": " << args[0].text << '\n';
  const auto start = std::chrono::steady_clock::now();
  try {
    error = run_command(session, args);
  } catch (const std::bad_alloc&) {
    // A mesh or a scene larger than the memory there is: the line fails, the host goes on.
    error = "not enough memory for this line";
  } catch (const std::length_error&) {
    error = "not enough memory for this line";
  }
  if (error.empty() && !session.during_error.empty()) error = "while the dialog was open: " + session.during_error;
  session.during_error.clear();
  if (session.options.times) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", took.count());
    session.out << "time: line " << line << ": " << args[0].text << ' ' << seconds << '\n';
  }
  return error;
}

// The picture of the first object carrying the effect, at the end of the session.
int write_end_picture(Host& host, const std::string& path, std::ostream& out) {
  Handle shown = nullptr;
  for (Handle object : host.objects()) {
    if (host.has_effect(object)) {
      shown = object;
      break;
    }
  }
  std::string error;
  if (shown == nullptr) {
    out << "error: no object carries the effect, so there is no picture to write\n";
    return 1;
  }
  if (!write_picture(host, shown, path, &error)) {
    out << "error: cannot write " << path << ": " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int run_session(Host& host, std::istream& script, const SessionOptions& options, std::ostream& out) {
  const std::unique_ptr<DialogAnswerer> dialog = make_dialog_answerer(host, options.external_dialog);
  SessionContext session{host, options, out, *dialog, {}, host.messages().size(), std::make_shared<const int>(0)};
  host.on_message([&out](const MessageBox& message) { out << "message: " << message.line() << '\n'; });
  if (options.trace) host.on_call([&out](const HostCall& call) { out << "call: " << call.text() << '\n'; });
  SeenState seen{host.summary_line(), host.failures().size()};

  int status = 0;
  std::string text;
  int line = 0;
  while (std::getline(script, text)) {
    ++line;
    const std::string error = run_line(session, text, line);
    report_changes(host, line, &seen, out);
    if (!error.empty()) {
      out << "error: line " << line << ": " << error << '\n';
      status = 1;
      break;
    }
  }

  if (status == 0 && !options.picture_path.empty()) status = write_end_picture(host, options.picture_path, out);
  host.on_message(nullptr);
  host.on_call(nullptr);
  if (status == 0 && !host.failures().empty()) status = 2;
  return status;
}

}  // namespace tamrel_host
