// The runner's session language: what each script makes the runner print and the exit status
// it gives. Every example session passes only because its checks can fail; each check command
// has a case here where it does.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "session.h"
#include "support/plugin_fixture.h"
#include "support/windows_skip.h"

namespace {

struct ScriptCase {
  const char* name;
  const char* script;  // lines separated by \n
  int status;          // 0 ran through, 1 script error, 2 host strictness failure
  const char* output;  // a fragment of what the runner prints
};

// A 2 x 2 grid with the effect and an empty map made from its own points: weights 0 to 3, all 0.
#define MAPPED "object Grid grid 2 2 1\nadd-effect Grid\nchoose \"Obj\" Grid\npress \"Create weightmap\"\n"

const ScriptCase kCases[] = {
    // The words of a line.
    {"unterminated_string", "object Grid grid 2 2 1\nexpect-summary \"open", 1, "error: line 2: unterminated string"},
    {"short_hex_escape", "expect-summary \"\\x4\"", 1, "error: line 1: \\x needs two hexadecimal digits"},
    {"bad_hex_escape", "expect-summary \"\\xg0\"", 1, "error: line 1: \\x needs two hexadecimal digits"},
    {"string_for_a_command", "\"object\" Grid grid 2 2 1", 1,
     "error: line 1: a line starts with a command, not a string"},
    {"escapes", MAPPED "expect-summary \"WEIGHT:\\x20Grid POINTS: 4\\x20FILE: NONE\"", 0, "summary: WEIGHT: Grid"},
    {"escape_shown_as_written", MAPPED "expect-summary \"WEIGHT: Grid\\tPOINTS: 4 FILE: NONE\"", 1,
     "expected \"WEIGHT: Grid\\tPOINTS: 4 FILE: NONE\""},
    {"comment_after_words", MAPPED "expect-summary \"WEIGHT: Grid POINTS: 4 FILE: NONE\" # the map", 0,
     "summary: WEIGHT: Grid POINTS: 4 FILE: NONE"},
    {"hash_inside_quotes", MAPPED "expect-summary \"# not a comment\"", 1, "expected \"# not a comment\""},

    // Lines that do not fit their command.
    {"unknown_command", "# first\n\nfrobnicate Grid", 1, "error: line 3: unknown command \"frobnicate\""},
    {"missing_argument", "add-effect", 1, "error: line 1: usage: add-effect OBJECT"},
    {"extra_argument", "print-summary now", 1, "error: line 1: usage: print-summary"},
    {"grid_of_no_points", "object Grid grid 0 3 1.0", 1,
     "usage: object NAME grid WIDTH HEIGHT SPACING | NAME obj PATH | NAME lwo PATH [LAYER] (WIDTH and HEIGHT"},
    {"lwo_layer_not_a_number", "object Arm lwo arm.lwo first", 1, "[LAYER] (LAYER: the layer's number, 0 to 65535)"},
    {"lwo_from_a_folder", "object Arm lwo .", 1, "error: line 1: cannot read .: it is a folder"},
    {"unquoted_label", MAPPED "press Create", 1, "error: line 5: usage: press \"LABEL\" [force]"},
    {"toggle_value", MAPPED "toggle \"Edit weightmap\" maybe", 1, "usage: toggle \"LABEL\" on|off [force]"},
    {"not_force", MAPPED "press \"Refresh weight\" now", 1, "usage: press \"LABEL\" [force]"},
    {"no_such_control", MAPPED "press \"Paint\"", 1, "the panel has no control \"Paint\""},
    {"no_panel", "press \"Refresh weight\"", 1, "no panel is open"},
    {"no_such_object", "add-effect Box", 1, "no object named \"Box\""},
    {"effect_added_twice", "object Grid grid 2 2 1\nadd-effect Grid\nadd-effect Grid", 1,
     "error: line 3: \"Grid\" carries the effect already"},
    {"same_name_twice", "object Grid grid 2 2 1\nobject Grid grid 3 3 1", 1,
     "there is an object named \"Grid\" already"},
    // Sizes are checked before anything is allocated; a folder is no file.
    {"grid_beyond_the_host", "object Grid grid 100000 100000 1", 1,
     "error: line 1: a mesh of 10000000000 points is more than the host holds (at most 2147483647)"},
    {"resize_beyond_the_host", "object Grid grid 2 2 1\nresize-mesh Grid 18446744073709551615", 1,
     "error: line 2: a mesh of 18446744073709551615 points is more than the host holds"},
    {"obj_from_a_folder", "object Box obj .", 1, "cannot read OBJ file .: it is a folder"},
    {"scene_from_a_folder", "load .", 1, "cannot open scene file .: it is a folder"},
    {"scene_into_a_folder", "save .", 1, "cannot write scene file .: it is a folder"},
    {"weight_index_not_a_number", MAPPED "expect-weight Grid first 0", 1, "usage: expect-weight OBJECT INDEX VALUE"},
    {"drag_offset_not_a_number", MAPPED "toggle \"Edit weightmap\" on\ndrag Grid 1 left 0", 1,
     "usage: drag OBJECT POINT|radius|falloff DX DY"},
    {"handle_out_of_edit_mode", MAPPED "pick Grid 1", 1, "\"Grid\" has no edit armature (edit mode is off)"},
    {"no_handle_for_point", MAPPED "toggle \"Edit weightmap\" on\npick Grid 4", 1,
     "the edit armature has no handle for point 4"},
    {"dialog_without_during", "dialog grid.wt now press", 1, "usage: dialog PATH|cancel [during ACTION...]"},
    {"during_a_check", "dialog cancel during expect-message none", 1,
     "during takes a user action, not \"expect-message\""},
    {"during_a_dialog", "dialog cancel during dialog cancel", 1, "during takes a user action, not \"dialog\""},
    {"during_unknown", "dialog cancel during frobnicate", 1, "during takes a user action, not \"frobnicate\""},

    // The checks pass on what the host shows and fail on anything else.
    {"checks_pass",
     MAPPED "expect-message \"Tamrel initialized\"\nexpect-summary \"WEIGHT: Grid POINTS: 4 FILE: NONE\"\n"
            "expect-weight Grid 3 0\nprint-weights Grid",
     0, "weights: Grid \"Grid\" 4\nweight: 0 0\nweight: 1 0\nweight: 2 0\nweight: 3 0\n"},
    {"summary_differs", MAPPED "expect-summary \"WEIGHT: Grid POINTS: 5 FILE: NONE\"", 1,
     "error: line 5: the summary reads \"WEIGHT: Grid POINTS: 4 FILE: NONE\", expected"},
    {"summary_unquoted", MAPPED "expect-summary none", 1, "usage: expect-summary \"TEXT\""},
    {"message_not_shown", "object Grid grid 2 2 1\nexpect-message \"Tamrel initialized\"", 1,
     "error: line 2: no message \"Tamrel initialized\" was shown"},
    {"message_other_text", "object Grid grid 2 2 1\nadd-effect Grid\nexpect-message \"Tamrel\"", 1,
     "no message \"Tamrel\" was shown; the last one was message("},
    {"message_where_none", "object Grid grid 2 2 1\nadd-effect Grid\nexpect-message none", 1,
     "error: line 3: a message was shown: message("},
    {"weight_differs", MAPPED "expect-weight Grid 2 0.25", 1, "error: line 5: weight 2 is 0, expected 0.25"},
    {"weight_beyond_map", MAPPED "expect-weight Grid 4 0", 1, "the weight map has no point 4"},
    {"weight_without_record", "object Grid grid 2 2 1\nexpect-weight Grid 0 0", 1, "\"Grid\" has no weight record"},
    {"weights_without_record", "object Grid grid 2 2 1\nprint-weights Grid", 0, "weights: Grid has no record\n"},

    // A message counts once: expect-message looks only at those shown since the last one.
    {"message_matched_once",
     "object Grid grid 2 2 1\nadd-effect Grid\nexpect-message \"Tamrel initialized\"\n"
     "expect-message \"Tamrel initialized\"",
     1, "error: line 4: no message \"Tamrel initialized\" was shown"},
    {"none_after_match",
     "object Grid grid 2 2 1\nadd-effect Grid\nexpect-message \"Tamrel initialized\"\n"
     "expect-message none",
     0, "message: "},
    {"each_message_matched_in_turn",
     "object A grid 2 2 1\nobject B grid 2 2 1\nadd-effect A\nadd-effect B\nexpect-message \"Tamrel initialized\"\n"
     "expect-message \"Tamrel initialized\"\nexpect-message none",
     0, "message: "},
    {"later_message_after_none",
     "object A grid 2 2 1\nobject B grid 2 2 1\nadd-effect A\nexpect-message \"Tamrel initialized\"\nexpect-message "
     "none\n"
     "add-effect B\nexpect-message \"Tamrel initialized\"",
     0, "message: "},

    // A host rule broken by the script: reported with its line, and the session gives 2.
    {"greyed_control_without_force", MAPPED "press \"Load from LWO\"\nprint-summary", 2, "failure: line 5: "},
    {"greyed_control_forced", MAPPED "press \"Load from LWO\" force", 0, "summary: WEIGHT: Grid POINTS: 4 FILE: NONE"},
};

class SessionScriptTest : public PluginTest, public ::testing::WithParamInterface<ScriptCase> {
 protected:
  void TearDown() override {
    host.clear_failures();  // the cases that break a host rule do so on purpose
    PluginTest::TearDown();
  }
};

TEST_P(SessionScriptTest, StatusAndOutput) {
  const ScriptCase& c = GetParam();
  std::istringstream script(c.script);
  std::ostringstream out;
  const int status = tamrel_host::run_session(host, script, tamrel_host::SessionOptions{}, out);
  EXPECT_EQ(status, c.status) << out.str();
  EXPECT_NE(out.str().find(c.output), std::string::npos) << "wanted: " << c.output << "\nprinted:\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(Scripts, SessionScriptTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& param) {
                           return std::string(param.param.name);
                         });

class SessionEndTest : public PluginTest {};

// An answer that the session's last line queued answers the next dialog after the session ended;
// what the session was to do meanwhile ended with it.
TEST_F(SessionEndTest, AnswerQueuedLastOutlivesItsSession) {
  TAMREL_SKIP_ON_WINDOWS_DIALOG();
  {
    std::istringstream script(MAPPED "dialog cancel during remove-effect Grid\n");
    std::ostringstream out;
    ASSERT_EQ(tamrel_host::run_session(host, script, tamrel_host::SessionOptions{}, out), 0) << out.str();
  }
  host.press("Load from ASCII");
  EXPECT_TRUE(host.has_effect(host.find_object("Grid")));
  EXPECT_EQ(host.dialogs().size(), 1u);
  EXPECT_FALSE(host.dialogs().back().answered);
}

}  // namespace
