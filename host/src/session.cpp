// The session language of tamrel-host: a script of user actions, one per line, run on a Host.
#include "tamrel_host/session.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "tamrel_host/picture.h"
#include "tamrel_host/text.h"
#include "weights/weight_state.h"

#ifdef _WIN32
#include "windows_dialog_driver.h"
#endif

namespace tamrel_host {

namespace {

// ---- text ------------------------------------------------------------------------------------

struct Token {
  std::string text;
  // Tells a keyword from a string of the same spelling: expect-message none wants no message,
  // expect-message "none" wants one that reads none.
  bool quoted = false;
};

// Splits a script line into words and quoted strings; '#' outside quotes starts a comment.
// Quoted strings take \n, \r, \t, \", \\ and \xHH.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error) {
  // On failure `tokens` may already hold the words before the bad string; run() then skips the
  // line without using them.
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token token;
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A backslash as the line's last character has nothing to escape and is kept as it is; the
        // string then ends unclosed and is refused below.
        if (d == '\\' && i < line.size()) {
          const char e = line[i++];
          switch (e) {
            case 'n':
              d = '\n';
              break;
            case 'r':
              d = '\r';
              break;
            case 't':
              d = '\t';
              break;
            case 'x': {
              unsigned value = 0;
              const std::string digits = line.substr(i, 2);
              const std::from_chars_result r = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
              // Comparing the end pointer catches both too few digits and a bad second one: \x4g
              // stops after the 4 and is refused, while \x41 gives 65, the letter A.
              if (r.ec != std::errc() || r.ptr != digits.data() + 2) {
                *error = "\\x needs two hexadecimal digits";
                return false;
              }
              i += 2;
              d = static_cast<char>(value);
              break;
            }
            default:
              d = e;
          }
        }
        token.text += d;
      }
      if (!closed) {
        *error = "unterminated string";
        return false;
      }
      // An empty string "" still makes a token, so an empty argument can be given.
      tokens->push_back(token);
    } else {
      Token token;
      // A quote inside a word does not end it or start a string, but '#' does end it: a#b gives
      // the word a and a comment.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
        token.text += line[i++];
      }
      tokens->push_back(token);
    }
  }
  return true;
}

// The whole text must be the number: "12a" fails because reading stops before the end, and
// 3000000000 fails for an int32_t as out of range. An unsigned type refuses "-1". A leading '+' is
// skipped here because from_chars does not accept one.
template <typename Number>
bool parse_number(const std::string& text, Number* value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const std::from_chars_result r = std::from_chars(begin, end, *value);
  return r.ec == std::errc() && r.ptr == end && begin != end;
}

// Both kinds of slash and a drive such as C: count on every platform, so a script's path is judged
// the same way wherever it runs.
bool is_absolute(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() >= 2 && path[1] == ':';
}

// ---- the session ------------------------------------------------------------------------------

class Session {
 public:
  // Host, options and stream are kept as references and must outlive the session.
  Session(Host& host, const SessionOptions& options, std::ostream& out) : host_(host), options_(options), out_(out) {}

  // Gives 0 when all went well, 1 after an error in a line or with the final picture, and 2 when
  // the script ran through but the host recorded failures.
  int run(std::istream& script);

 private:
  using Args = std::vector<Token>;

  // Each command gives an empty string, or what was wrong with the line.
  std::string execute(const Args& args);
  std::string user_action(const Args& args);  // the commands that operate the plug-in
  std::string expectation(const Args& args);
  std::string printing(const Args& args);

  // Both lookups follow the commands' convention: an empty string means the handle was found and
  // stored, anything else is the complaint to pass on.
  std::string object_arg(const Token& token, Handle* object) const;
  std::string handle_arg(Handle object, const Token& which, Handle* handle) const;
  std::string path(const std::string& relative) const;
  int32_t operate(const std::function<int32_t()>& action);  // a panel action that may open the dialog
  void report_changes(int line);
  void print_weight_tool(const WeightToolResult& result);

  Host& host_;
  const SessionOptions& options_;
  std::ostream& out_;
  std::string during_error_;     // what was wrong with an action done while a dialog was open
  std::string summary_;          // the summary line printed last
  size_t failures_seen_ = 0;     // the failures already printed
  size_t messages_checked_ = 0;  // messages before this index were matched or passed over
#ifdef _WIN32
  bool dialog_queued_ = false;
  // Without a value this is a cancel; operate() takes it for one action and clears it.
  std::optional<std::string> dialog_answer_;
#endif
};

std::string Session::path(const std::string& relative) const {
  if (is_absolute(relative) || options_.base_dir.empty()) return relative;
  std::string base = options_.base_dir;
  // The separator is added only where the directory lacks one: "scripts" and "a.obj" give
  // "scripts/a.obj", and "scripts/" gives the same.
  if (base.back() != '/' && base.back() != '\\') base += '/';
  return base + relative;
}

std::string Session::object_arg(const Token& token, Handle* object) const {
  *object = host_.find_object(token.text);
  if (*object == nullptr) return "no object named \"" + escaped(token.text) + "\"";
  return {};
}

// A handle of the object's edit armature: "radius", "falloff" or the index of a point.
std::string Session::handle_arg(Handle object, const Token& which, Handle* handle) const {
  const Handle armature = host_.edit_armature_of(object);
  // A missing armature and an armature without a record end in the same complaint, so `record` is
  // not null further down.
  const ArmatureRecord* record = armature != nullptr ? host_.armature(armature) : nullptr;
  if (record == nullptr) return "\"" + host_.object_name(object) + "\" has no edit armature (edit mode is off)";
  if (which.text == "radius" || which.text == "falloff") {
    // The two control handles are renamed while they are dragged; after the name, go by their
    // place: the interface-positioned handles, radius first.
    *handle = host_.handle_named(armature, which.text == "radius" ? "TM_edit_radius" : "TM_edit_falloff");
    if (*handle != nullptr) return {};
    // Counts the matching handles still to pass over: radius takes the first, falloff lowers 1 to
    // 0 at the first and takes the second. The return at zero comes before the count could wrap.
    size_t wanted = which.text == "radius" ? 0 : 1;
    for (Handle h : record->handles) {
      const std::optional<HandleRecord> info = host_.handle(h);
      if (!info || info->position_type != 1) continue;
      if (wanted-- == 0) {
        *handle = h;
        return {};
      }
    }
    return "the edit armature has no " + which.text + " handle";
  }
  int32_t index = 0;
  // Only the form of the index is checked here; one beyond the mesh is found out by the missing
  // handle below.
  if (!parse_number(which.text, &index) || index < 0)
    return "expected radius, falloff or a point index, not \"" + escaped(which.text) + "\"";
  *handle = host_.handle_named(armature, "MT_edit_handle_" + std::to_string(index));
  if (*handle == nullptr) return "the edit armature has no handle for point " + std::to_string(index);
  return {};
}

int32_t Session::operate(const std::function<int32_t()>& action) {
#ifdef _WIN32
  // The plug-in opens the system's dialog itself; a helper thread answers it while the action
  // runs, with the queued path or a cancel.
  if (!external_dialog()) {
    std::optional<std::string> answer;
    // The queued answer is taken and cleared before the action starts, so it serves this action
    // only, even if no dialog opens. Nothing queued and a queued cancel both leave `answer` empty.
    if (dialog_queued_) answer = dialog_answer_;
    dialog_queued_ = false;
    dialog_answer_.reset();
    // The driver has to stay in scope until the action returns, since the dialog opens inside that
    // call.
    DialogDriver driver(answer);
    return action();
  }
#endif
  return action();
}

void Session::print_weight_tool(const WeightToolResult& result) {
  // The answer code shows only in a trace; the values and ignored indices below are printed in
  // every run.
  if (options_.trace) out_ << "weight-tool: answer " << result.answer << '\n';
  for (const auto& value : result.values)
    out_ << "weight-tool: " << value.first << ' ' << float_text(value.second) << '\n';
  if (!result.ignored.empty()) {
    out_ << "weight-tool: ignored";
    for (int32_t index : result.ignored) out_ << ' ' << index;
    out_ << '\n';
  }
}

// Every branch checks the number of words before it reads them, and resolves names and numbers
// before it asks the host to act, so a malformed line changes nothing in the host. A "during"
// action comes back through this method while a dialog is open.
std::string Session::user_action(const Args& a) {
  const std::string& command = a[0].text;
  const size_t n = a.size();
  // The text is copied into the returned string, so callers may pass c_str() of a temporary.
  auto usage = [&](const char* form) { return std::string("usage: ") + form; };
  // A result code is only traced and does not make the line fail; scripts check outcomes with the
  // expect commands.
  auto show_result = [&](int32_t result) {
    if (options_.trace) out_ << "result: " << result << '\n';
  };
  Handle object = nullptr;

  if (command == "object") {
    // The counts of words include the command itself, so the grid form has 6.
    if (n == 6 && a[2].text == "grid") {
      int width = 0, height = 0;
      double spacing = 0;
      if (!parse_number(a[3].text, &width) || !parse_number(a[4].text, &height) || !parse_number(a[5].text, &spacing) ||
          width < 1 || height < 1)
        return usage("object NAME grid WIDTH HEIGHT SPACING (whole numbers of points, at least 1)");
      // Later commands find objects by name, so a second object of the same name is refused here
      // and for obj files below.
      if (host_.find_object(a[1].text) != nullptr)
        return "there is an object named \"" + escaped(a[1].text) + "\" already";
      host_.add_grid_object(a[1].text, width, height, spacing);
      return {};
    }
    if (n == 4 && a[2].text == "obj") {
      if (host_.find_object(a[1].text) != nullptr)
        return "there is an object named \"" + escaped(a[1].text) + "\" already";
      std::string error;
      // The message gives the path as the script wrote it, not joined to the base directory.
      if (host_.add_obj_object(a[1].text, path(a[3].text), &error) == nullptr)
        return "cannot read " + a[3].text + ": " + error;
      return {};
    }
    return usage("object NAME grid WIDTH HEIGHT SPACING | object NAME obj PATH");
  }
  if (command == "add-effect" || command == "remove-effect" || command == "panel") {
    if (n != 2) return usage((command + " OBJECT").c_str());
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    if (command == "add-effect") {
      show_result(host_.add_effect(object));
    } else if (command == "remove-effect") {
      show_result(host_.remove_effect(object));
    } else {
      host_.open_panel(object);
    }
    return {};
  }
  if (command == "press" || command == "toggle" || command == "choose") {
    // The label must be quoted, and the test of n comes first so that a[1] exists.
    if (n < 2 || !a[1].quoted)
      return usage("press \"LABEL\" [force] | toggle \"LABEL\" on|off [force] | choose \"LABEL\" OBJECT|none [force]");
    if (host_.panel_object() == nullptr) return "no panel is open (use add-effect or panel first)";
    if (host_.control(a[1].text) == nullptr) return "the panel has no control \"" + escaped(a[1].text) + "\"";
    // The number of words without "force", and so also the index where "force" may stand: press
    // "L" force has 3 words with it at 2, toggle "L" on force has 4 with it at 3.
    const size_t values = command == "press" ? 2 : 3;
    const bool force = n == values + 1 && a[values].text == "force";
    if (n != values && !force)
      return usage((command + " \"LABEL\"" + (values == 3 ? " VALUE" : "") + " [force]").c_str());
    const std::string label = a[1].text;
    if (command == "press") {
      // The lambda captures by reference, which holds because operate() runs it before it returns.
      // All three panel actions go through operate() so that a queued dialog answer reaches them.
      show_result(operate([&] { return host_.press(label, force); }));
    } else if (command == "toggle") {
      if (a[2].text != "on" && a[2].text != "off") return usage("toggle \"LABEL\" on|off [force]");
      const bool on = a[2].text == "on";
      show_result(operate([&] { return host_.set_toggle(label, on, force); }));
    } else {
      // For "none" the handle stays null, and that null is what is passed on as the choice.
      Handle chosen = nullptr;
      if (a[2].text != "none") {
        if (auto e = object_arg(a[2], &chosen); !e.empty()) return e;
      }
      show_result(operate([&] { return host_.choose_object(label, chosen, force); }));
    }
    return {};
  }
  if (command == "dialog") {
    // dialog PATH|cancel [during ACTION...]: the action is done while the dialog is open.
    const bool during = n >= 4 && a[2].text == "during" && !a[2].quoted;
    if (n != 2 && !during) return usage("dialog PATH|cancel [during ACTION...]");
    // Only the bare word cancels; "cancel" in quotes is a file of that name.
    const bool cancel = a[1].text == "cancel" && !a[1].quoted;
    std::function<void()> meanwhile;
    if (during) {
      const std::string& inner = a[3].text;
      // rfind with position 0 tests for a prefix. Another dialog, the checks and the print
      // commands are refused, because the inner line goes straight to user_action() rather than
      // through execute().
      if (a[3].quoted || inner == "dialog" || inner.rfind("expect-", 0) == 0 || inner.rfind("print-", 0) == 0)
        return "during takes a user action, not \"" + escaped(inner) + "\"";
#ifdef _WIN32
      return "dialog ... during needs the stand-in host's dialog; the system's runs no script";
#else
      // The words are copied and captured by value because the action runs during a later line,
      // when this line's arguments are gone.
      const Args action(a.begin() + 3, a.end());
      meanwhile = [this, action] {
        if (options_.trace) out_ << "during dialog: " << action[0].text << '\n';
        const std::string error = user_action(action);
        // The dialog's caller cannot take an error back, so it is kept for run() to report with
        // the line that was executing. Only the first is kept.
        if (!error.empty() && during_error_.empty()) during_error_ = error;
      };
#endif
    }
#ifdef _WIN32
    // The answer waits for the next operate(); a second dialog line before that replaces it.
    dialog_queued_ = true;
    if (cancel) {
      dialog_answer_.reset();
    } else {
      dialog_answer_ = windows_dialog_path(path(a[1].text));
    }
#else
    if (cancel) {
      // Without a "during" part `meanwhile` is an empty function.
      host_.queue_dialog_cancel(std::move(meanwhile));
    } else {
      host_.queue_dialog_file(path(a[1].text), std::move(meanwhile));
    }
#endif
    return {};
  }
  if (command == "pick" || command == "drag") {
    const size_t want = command == "pick" ? 3 : 5;
    if (n != want)
      return usage(command == "pick" ? "pick OBJECT POINT|radius|falloff" : "drag OBJECT POINT|radius|falloff DX DY");
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    Handle handle = nullptr;
    // The object is resolved first because a point's handle is looked up in that object's
    // armature, which exists only in edit mode.
    if (auto e = handle_arg(object, a[2], &handle); !e.empty()) return e;
    if (command == "pick") {
      show_result(host_.pick(handle));
    } else {
      int32_t dx = 0, dy = 0;
      if (!parse_number(a[3].text, &dx) || !parse_number(a[4].text, &dy))
        return usage("drag OBJECT POINT|radius|falloff DX DY");
      show_result(host_.drag(handle, dx, dy));
    }
    return {};
  }
  if (command == "move-point") {
    int32_t index = 0;
    Point to;
    // The test of n stands first in the chain, so the words it reads afterwards are known to
    // exist.
    if (n != 6 || !parse_number(a[2].text, &index) || !parse_number(a[3].text, &to.x) ||
        !parse_number(a[4].text, &to.y) || !parse_number(a[5].text, &to.z))
      return usage("move-point OBJECT INDEX X Y Z");
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    // The sign is tested before the cast; the last valid index is one less than the number of
    // points.
    if (index < 0 || static_cast<size_t>(index) >= host_.mesh(object).points.size()) return "no point " + a[2].text;
    host_.move_point(object, index, to);
    return {};
  }
  if (command == "resize-mesh") {
    size_t count = 0;
    // The count is unsigned, so parse_number refuses a negative one; 0 is passed on to the host.
    if (n != 3 || !parse_number(a[2].text, &count)) return usage("resize-mesh OBJECT POINT_COUNT");
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    host_.resize_mesh(object, count);
    return {};
  }
  if (command == "save" || command == "load") {
    if (n != 2) return usage((command + " FILE").c_str());
    std::string error;
    const bool ok =
        command == "save" ? host_.save_scene(path(a[1].text), &error) : host_.load_scene(path(a[1].text), &error);
    if (!ok) return "cannot " + command + " " + a[1].text + ": " + error;
    return {};
  }
  if (command == "weight-tool") {
    Handle target = nullptr;
    if (n != 3) return usage("weight-tool OBJECT TARGET");
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    if (auto e = object_arg(a[2], &target); !e.empty()) return e;
    print_weight_tool(host_.weight_tool(object, target));
    return {};
  }
  if (command == "picture") {
    if (n != 3) return usage("picture OBJECT FILE.png");
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    std::string error;
    if (!write_picture(host_, object, path(a[2].text), &error)) return "cannot write " + a[2].text + ": " + error;
    return {};
  }
  return "unknown command \"" + escaped(command) + "\"";
}

// A check that does not hold is returned like any other error, so it ends the script at that line.
std::string Session::expectation(const Args& a) {
  const std::string& command = a[0].text;
  if (command == "expect-summary") {
    if (a.size() != 2 || !a[1].quoted) return "usage: expect-summary \"TEXT\"";
    const std::string now = host_.summary_line();
    if (now != a[1].text) return "the summary reads \"" + escaped(now) + "\", expected \"" + escaped(a[1].text) + "\"";
    return {};
  }
  if (command == "expect-message") {
    // Matches a message box shown since the last expect-message; "none" wants none at all.
    if (a.size() != 2) return "usage: expect-message \"TEXT\" | expect-message none";
    const std::vector<MessageBox>& messages = host_.messages();
    // The mark is held to the list's present length, in case the list is shorter than it was at
    // the last check.
    const size_t from = messages_checked_ < messages.size() ? messages_checked_ : messages.size();
    // Set to the end first, so "none" and a failed search use up everything shown so far. A match
    // moves it back to just behind the matching message: with A, B, C shown, expecting B passes
    // over A and leaves C for the next check.
    messages_checked_ = messages.size();
    // Only the bare word asks for no message; in quotes it is searched for as a text.
    if (!a[1].quoted && a[1].text == "none") {
      if (from == messages.size()) return {};
      return "a message was shown: " + messages[from].line();
    }
    for (size_t i = from; i < messages.size(); ++i) {
      if (messages[i].text == a[1].text) {
        messages_checked_ = i + 1;
        return {};
      }
    }
    std::string error = "no message \"" + escaped(a[1].text) + "\" was shown";
    if (from < messages.size()) error += "; the last one was " + messages.back().line();
    return error;
  }
  if (command == "expect-weight") {
    Handle object = nullptr;
    uint32_t index = 0;
    float value = 0;
    if (a.size() != 4 || !parse_number(a[2].text, &index) || !parse_number(a[3].text, &value))
      return "usage: expect-weight OBJECT INDEX VALUE";
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    // The object's type data is read as a WeightState without a check of its kind; null means the
    // object has no record.
    const auto* state = static_cast<const WeightState*>(host_.type_data(object));
    if (state == nullptr) return "\"" + host_.object_name(object) + "\" has no weight record";
    if (state->w_table == nullptr || index >= state->pcount) return "the weight map has no point " + a[2].text;
    // The comparison is exact, with no tolerance. The expected value is read as a float too, so
    // 0.1 in the script equals a stored 0.1f, but not a weight that differs in its last bit.
    if (state->w_table[index] != value)
      return "weight " + a[2].text + " is " + float_text(state->w_table[index]) + ", expected " + float_text(value);
    return {};
  }
  return "unknown command \"" + escaped(command) + "\"";
}

std::string Session::printing(const Args& a) {
  const std::string& command = a[0].text;
  if (command == "print-summary") {
    if (a.size() != 1) return "usage: print-summary";
    out_ << "summary: " << escaped(host_.summary_line()) << '\n';
    return {};
  }
  if (command == "print-weights") {
    Handle object = nullptr;
    if (a.size() != 2) return "usage: print-weights OBJECT";
    if (auto e = object_arg(a[1], &object); !e.empty()) return e;
    const auto* state = static_cast<const WeightState*>(host_.type_data(object));
    if (state == nullptr) {
      // A missing record is a normal answer here, not an error as it is in expect-weight.
      out_ << "weights: " << host_.object_name(object) << " has no record\n";
      return {};
    }
    // The count is printed as a signed number, so 4294967295 would show as -1; the loop below uses
    // it unsigned.
    out_ << "weights: " << host_.object_name(object) << " \"" << escaped(state->weight_name) << "\" "
         << static_cast<int32_t>(state->pcount) << (state->w_table == nullptr ? " (no table)" : "") << '\n';
    if (state->w_table != nullptr) {
      for (uint32_t i = 0; i < state->pcount; ++i)
        out_ << "weight: " << i << ' ' << float_text(state->w_table[i]) << '\n';
    }
    return {};
  }
  return "unknown command \"" + escaped(command) + "\"";
}

// Needs at least one word, which run() makes sure of. The prefix alone decides: a misspelt expect-
// or print- command is reported as unknown by the method it was sent to.
std::string Session::execute(const Args& args) {
  const std::string& command = args[0].text;
  if (command.rfind("expect-", 0) == 0) return expectation(args);
  if (command.rfind("print-", 0) == 0) return printing(args);
  return user_action(args);
}

// What a line changed that the user sees: the summary line and any strictness failure.
void Session::report_changes(int line) {
  const std::string now = host_.summary_line();
  // Compared with the line printed last, so a command that leaves the summary as it was prints
  // nothing.
  if (now != summary_) {
    summary_ = now;
    out_ << "summary: " << escaped(now) << '\n';
  }
  const std::vector<std::string>& failures = host_.failures();
  // The position is kept between calls, so each failure is printed once, under the line after
  // which it was first seen.
  for (; failures_seen_ < failures.size(); ++failures_seen_) {
    out_ << "failure: line " << line << ": " << failures[failures_seen_] << '\n';
  }
}

int Session::run(std::istream& script) {
  // Messages and calls are printed as they happen, so they come before the summary and failures of
  // the same line.
  host_.on_message([this](const MessageBox& message) { out_ << "message: " << message.line() << '\n'; });
  if (options_.trace) host_.on_call([this](const HostCall& call) { out_ << "call: " << call.text() << '\n'; });
  // What the host already holds is taken as the starting point, so earlier messages and failures
  // are not reported against the script's first line.
  summary_ = host_.summary_line();
  failures_seen_ = host_.failures().size();
  messages_checked_ = host_.messages().size();

  int status = 0;
  std::string text;
  int line = 0;
  while (std::getline(script, text)) {
    // Blank and comment lines count too, so the numbers printed match the script.
    ++line;
    std::vector<Token> args;
    std::string error;
    // A line that cannot be split leaves its complaint in `error` and is not executed; a blank or
    // comment line leaves it empty and passes.
    if (tokenize(text, &args, &error) && !args.empty()) {
      if (args[0].quoted) {
        error = "a line starts with a command, not a string";
      } else {
        if (options_.trace) out_ << "line " << line << ": " << args[0].text << '\n';
        const auto start = std::chrono::steady_clock::now();
        error = execute(args);
        // The command's own error has precedence. The stored one is cleared in either case, so
        // that it cannot turn up under a later line.
        if (error.empty() && !during_error_.empty()) error = "while the dialog was open: " + during_error_;
        during_error_.clear();
        if (options_.times) {
          // Covers execute() alone, without the reporting below; the steady clock is not moved by
          // changes of the system time.
          const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
          char seconds[32];
          std::snprintf(seconds, sizeof seconds, "%.6f", took.count());
          out_ << "time: line " << line << ": " << args[0].text << ' ' << seconds << '\n';
        }
      }
    }
    // Comes before the error line and also runs for a failing line, so whatever that line did
    // change is still shown.
    report_changes(line);
    if (!error.empty()) {
      out_ << "error: line " << line << ": " << error << '\n';
      status = 1;
      // The first error ends the script, since later lines may build on what this one should have
      // done.
      break;
    }
  }

  // The picture is written only after a script without errors, and shows the first object with the
  // effect in the host's order.
  if (status == 0 && !options_.picture_path.empty()) {
    Handle shown = nullptr;
    for (Handle object : host_.objects()) {
      if (host_.has_effect(object)) {
        shown = object;
        break;
      }
    }
    std::string error;
    if (shown == nullptr) {
      out_ << "error: no object carries the effect, so there is no picture to write\n";
      status = 1;
    } else if (!write_picture(host_, shown, options_.picture_path, &error)) {
      out_ << "error: cannot write " << options_.picture_path << ": " << error << '\n';
      status = 1;
    }
  }
  // Both callbacks capture this session, which is gone once run_session returns, while the host
  // lives on; they have to be removed here.
  host_.on_message(nullptr);
  host_.on_call(nullptr);
  // An error keeps its status 1. The test covers the host's whole list, so failures from before
  // this run count as well.
  if (status == 0 && !host_.failures().empty()) status = 2;
  return status;
}

}  // namespace

int run_session(Host& host, std::istream& script, const SessionOptions& options, std::ostream& out) {
  Session session(host, options, out);
  return session.run(script);
}

}  // namespace tamrel_host
