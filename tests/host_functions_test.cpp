// The stand-in host's functions: every listed name answered, the ones the plug-in must never
// call failing under their own names, and nothing thrown inside one let out into the plug-in.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_plugin.h"
#include "support/host_function_list.h"
#include "tamrel/host_function_list.h"
#if !defined(_WIN32)
#include "tamrel/open_file_name.h"  // the stand-in host's own dialog; Windows shows the system's
#endif

using tamrel_host::FailureKind;
using tamrel_host::Host;

namespace {

// Adds nothing to the shared fixture; the class gives this suite its name and is the type the case
// tables below take, so that a case can reach fn and host through a plain reference.
class HostFunctionsTest : public FakePluginTest {};

// The host's own list drives the test: each row is looked up under its own group, and the rows
// marked "never" are then called one after the other through the pointers the lookup gave.
TEST_F(HostFunctionsTest, EveryListedNameIsAnsweredAndEachNeverFunctionFailsUnderItsOwnName) {
  const std::vector<ListedFunction> listed = host_function_list();
  std::vector<std::string> never;
  for (const ListedFunction& row : listed) {
    EXPECT_NE(fake.lookup(row.name.c_str(), row.group), nullptr) << row.name;
    if (row.use == "never") never.push_back(row.name);
  }
  // Fixed counts, because an empty or shortened list would let the loops pass without checking
  // anything. A change to the list must be matched here: 618 of the 669 rows are "never", which
  // leaves 51 for the other uses.
  EXPECT_EQ(listed.size(), 669u);
  ASSERT_EQ(never.size(), 618u);
  for (const std::string& name : never) {
    // cdecl: the caller cleans the stack, so calling with no arguments is safe.
    reinterpret_cast<void (*)()>(host.lookup_function(name))();
  }
  EXPECT_EQ(host.failure_kinds(), std::vector<FailureKind>(never.size(), FailureKind::NeverCalled));
  // Stops here on a mismatch, since the loop below indexes the failures by the position of the
  // name.
  ASSERT_EQ(host.failures().size(), never.size());
  for (size_t i = 0; i < never.size(); ++i) {
    // rfind with position 0 tests for a prefix. The comma after the name matters: without it a
    // failure that named a longer function, as fxMeshPointPolys is to fxMeshPoint, would pass for
    // the shorter one.
    EXPECT_EQ(host.failures()[i].rfind("plug-in called " + never[i] + ",", 0), 0u) << host.failures()[i];
  }
  host.clear_failures();
}

TEST_F(HostFunctionsTest, LookupWithTheWrongGroupOrAnUnknownNameIsAnsweredNull) {
  host.lack_function("fxMeshPoint");
  EXPECT_EQ(fake.lookup("fxMeshPoint", GROUP_MESHES), nullptr);
  // A function the host was told to lack is a fair answer of null, not a mistake of the plug-in's,
  // so nothing is recorded. The two lookups that follow ask wrongly and must each leave one
  // failure.
  EXPECT_TRUE(host.failures().empty());
  EXPECT_EQ(fake.lookup("fxMeshPoly", GROUP_OBJECTS), nullptr);
  expect_one_failure(FailureKind::WrongGroup);
  EXPECT_EQ(fake.lookup("fxNoSuchThing", GROUP_MESHES), nullptr);
  expect_one_failure(FailureKind::UnknownName);
  // Unanswered lookups are logged too. Entry 1 is the one with the wrong group, and it keeps the
  // group that was asked for, not the one the function belongs to.
  ASSERT_EQ(host.lookups().size(), 3u);
  EXPECT_FALSE(host.lookups()[1].answered);
  EXPECT_EQ(host.lookups()[1].group, GROUP_OBJECTS);
}

// Compares two separately kept lists, names, groups and order alike, as vectors compare element by
// element. A function newly called has to be entered in both, at the same place.
TEST_F(HostFunctionsTest, TheListedFunctionsAreTheCalledRowsOfTheHostsList) {
  std::vector<std::pair<std::string, int32_t>> called;
  for (const ListedFunction& row : host_function_list()) {
    if (row.use == "called") called.emplace_back(row.name, row.group);
  }
  const std::vector<std::pair<std::string, int32_t>> listed = {
#define X(name, group) {#name, static_cast<int32_t>(group)},
      TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
  };
  EXPECT_EQ(called, listed);
}

// ---- arguments outside the interface's contracts ----------------------------------------------

struct ArgumentCase {
  const char* what;
  std::function<void(HostFunctionsTest&)> call;
  // The failures the call must leave, in order; an empty list means the arguments are within the
  // contract.
  std::vector<FailureKind> expected;
};

// A text the interface never takes as null, and a message box's fifth argument, which is null or
// "Error".
TEST_F(HostFunctionsTest, NullTextsAndFifthWordsOutsideTheContractsAreFailures) {
  const std::vector<FailureKind> missing = {FailureKind::MissingArgument};
  const std::vector<FailureKind> bad = {FailureKind::BadArgument};
  // The fifth word is compared exactly: null and "Error" pass, while another case, an empty text
  // or one trailing space makes it a bad argument.
  const ArgumentCase cases[] = {
      {"a block without a name", [](HostFunctionsTest& t) { t.fn<fxCC_Block_fn>("fxCC_Block")(nullptr, 0, 0, 0, 32); },
       missing},
      {"a button without a label",
       [](HostFunctionsTest& t) { t.fn<fxCC_Button_fn>("fxCC_Button")(nullptr, fake_control, 1, 0, 150); }, missing},
      {"an on/off button without a label",
       [](HostFunctionsTest& t) { t.fn<fxCC_BoolButton_fn>("fxCC_BoolButton")(nullptr, fake_control, 1, 0, 150); },
       missing},
      {"an armature without a name",
       [](HostFunctionsTest& t) { t.fn<fxArmatureCreate_fn>("fxArmatureCreate")(nullptr, 0); }, missing},
      {"a module description that is null",
       [](HostFunctionsTest& t) { t.fn<fxModuleDescription_fn>("fxModuleDescription")(nullptr, 0); }, missing},
      {"a message's fifth null",
       [](HostFunctionsTest& t) { t.fn<fxMessageSend_fn>("fxMessageSend")(nullptr, "T", 64, "x", nullptr); },
       {}},
      {"a message's fifth \"Error\"",
       [](HostFunctionsTest& t) { t.fn<fxMessageSend_fn>("fxMessageSend")(nullptr, "T", 64, "x", "Error"); },
       {}},
      {"a message's fifth \"error\"",
       [](HostFunctionsTest& t) { t.fn<fxMessageSend_fn>("fxMessageSend")(nullptr, "T", 64, "x", "error"); }, bad},
      {"a message's fifth empty",
       [](HostFunctionsTest& t) { t.fn<fxMessageSend_fn>("fxMessageSend")(nullptr, "T", 64, "x", ""); }, bad},
      {"a message's fifth \"Error \"",
       [](HostFunctionsTest& t) { t.fn<fxMessageSend_fn>("fxMessageSend")(nullptr, "T", 64, "x", "Error "); }, bad},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(*this);
    EXPECT_EQ(host.failure_kinds(), c.expected);
    // Each case is compared with the whole list of failures, so what one leaves must be gone
    // before the next.
    host.clear_failures();
  }
}

// ---- the exception barrier --------------------------------------------------------------------

TEST_F(HostFunctionsTest, WhatThrowsInAHostFunctionIsAnsweredAsAFailingHostAnswers) {
  // The hooks run inside the host function: what they throw stands for anything that throws
  // there. Nothing reaches the plug-in; the call answers 0.
  auto send = fn<fxMessageSend_fn>("fxMessageSend");
  host.on_message([](const tamrel_host::MessageBox&) { throw std::bad_alloc(); });
  EXPECT_EQ(send(nullptr, "T", 64, "x", nullptr), 0);
  EXPECT_TRUE(host.failures().empty());
  // Running out of memory leaves a note and no failure: it is not held against the plug-in. The
  // runtime_error below is the opposite, a HostError failure without a note, which is why the
  // count of notes is only 2 at the end.
  ASSERT_EQ(host.notes().size(), 1u);
  EXPECT_EQ(host.notes()[0], "fxMessageSend: the host ran out of memory; answered as a failing host does");

  host.on_message([](const tamrel_host::MessageBox&) { throw std::runtime_error("broken"); });
  EXPECT_EQ(send(nullptr, "T", 64, "x", nullptr), 0);
  expect_one_failure(FailureKind::HostError);
  host.on_message(nullptr);

  // A call hook runs as the call's record ends, after the answer: the answer stands.
  host.on_call([](const tamrel_host::HostCall&) { throw std::bad_alloc(); });
  EXPECT_NE(fn<fxArmatureCreate_fn>("fxArmatureCreate")("a", 0), nullptr);
  host.on_call(nullptr);
  ASSERT_EQ(host.notes().size(), 2u);
  EXPECT_EQ(host.notes()[1], "fxArmatureCreate: the host could not keep the call's record");
  // The armature was made before the hook threw, and it stays: only the record of the call is
  // lost.
  EXPECT_EQ(host.armatures().size(), 1u);
}

#if !defined(_WIN32)
TEST_F(HostFunctionsTest, WhatThrowsWhileTheDialogIsUpIsAnsweredAsACancel) {
  // The second argument runs while the dialog is up, before the queued file name is handed over,
  // so the throw comes at a point where the caller's buffer must still be as it was.
  host.queue_dialog_file("map.wt", [] { throw std::bad_alloc(); });
  char file[260] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  EXPECT_EQ(GetOpenFileNameA(&ofn), 0);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(host.notes(),
            std::vector<std::string>{"GetOpenFileNameA: the host ran out of memory; answered as a failing host does"});
  // The dialog still counts as shown, but as one that got no answer.
  ASSERT_EQ(host.dialogs().size(), 1u);
  EXPECT_FALSE(host.dialogs()[0].answered);
}
#endif

// The function pointer is kept past the life of the host that gave it out, as a plug-in might keep
// one. Called then, it has no host to work on and must answer 0.
TEST(HostFunctionsWithoutAHost, AnswerAsAFailingHostDoes) {
  void* message_send = nullptr;
  {
    Host host;
    message_send = host.lookup_function("fxMessageSend");
  }
  ASSERT_NE(message_send, nullptr);
  EXPECT_EQ(reinterpret_cast<fxMessageSend_fn>(message_send)(nullptr, "T", 64, "x", nullptr), 0);
}

}  // namespace
