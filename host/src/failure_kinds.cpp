// The table of failure kinds: a name and a description each, in the order of the enum.
#include <cstddef>

#include "tamrel_host/failure.h"

namespace tamrel_host {

namespace {

// One row of the table. Both texts are string literals, so the pointers handed out stay valid for
// the whole run.
struct KindRow {
  // Read only by the compile-time order check; the look-ups go by position and never compare it.
  FailureKind kind;
  const char* name;
  const char* description;
};

// A new kind needs its row at the same position as in the enum, or the build stops at one of the
// assertions below.
constexpr KindRow kKinds[] = {
    {FailureKind::NullHandle, "NullHandle", "a null handle where one is required"},
    {FailureKind::UnknownHandle, "UnknownHandle", "a handle the host never gave out"},
    {FailureKind::WrongKind, "WrongKind", "a handle of another kind than the argument's"},
    {FailureKind::DeadHandle, "DeadHandle", "a handle whose entry was deleted"},
    {FailureKind::MissingArgument, "MissingArgument", "a null pointer or no room where the function needs one"},
    {FailureKind::WrongControlKind, "WrongControlKind", "a control of another kind than the request needs"},
    {FailureKind::WrongValueType, "WrongValueType", "a scene value read as another type than it was saved"},
    {FailureKind::ForeignParent, "ForeignParent", "a parent handle of another armature"},
    {FailureKind::UnregisteredModule, "UnregisteredModule", "an action for a module that no one registered"},
    {FailureKind::OutsideRequest, "OutsideRequest", "a weight-tool call outside a weight-tool request"},
    {FailureKind::StoreFull, "StoreFull", "the host's store of names or interned texts is full"},
    {FailureKind::NeverCalled, "NeverCalled", "a function the plug-in must never call was called"},
    {FailureKind::UnknownName, "UnknownName", "a lookup of a name the host does not know"},
    {FailureKind::WrongGroup, "WrongGroup", "a lookup with another group than the function's"},
    {FailureKind::ReEntered, "ReEntered", "the plug-in was called while it was running"},
    {FailureKind::RefreshLoop, "RefreshLoop", "the plug-in keeps asking for refreshes"},
    {FailureKind::GreyedControl, "GreyedControl", "a greyed control operated without force"},
    {FailureKind::NoSuchControl, "NoSuchControl", "no control of that label in the panel built last"},
    {FailureKind::NoPlugin, "NoPlugin", "an export called with no plug-in loaded"},
    {FailureKind::DialogUnanswered, "DialogUnanswered", "the open-file dialog was shown with no answer queued"},
    {FailureKind::DialogNoRoom, "DialogNoRoom", "the open-file dialog's buffer has no room for the answer"},
    {FailureKind::BadRequest, "BadRequest", "a caller of the host asked for what is not there"},
    {FailureKind::HostError, "HostError", "the host itself went wrong"},
};

// The rows are in the order of the enum, so that a kind is its own index.
constexpr bool in_enum_order() {
  for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
    // Were the first two rows swapped, row 0 would hold UnknownHandle, whose value is 1, and the
    // check would give false at i = 0.
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(in_enum_order(), "the rows of kKinds follow the enum");
// The order check alone would still pass with rows missing at the end, so the count is compared
// too: HostError is 22 and the table has 23 rows. This relies on HostError staying the last
// enumerator; a kind added after it would be counted by neither assertion and would index past the
// table.
static_assert(sizeof kKinds / sizeof kKinds[0] == static_cast<size_t>(FailureKind::HostError) + 1,
              "every kind has a row");

}  // namespace

// Indexes the table directly, with no search and no range check, so the kind must be one of the
// enumerators and not a number cast from elsewhere.
const char* failure_kind_name(FailureKind kind) { return kKinds[static_cast<size_t>(kind)].name; }
// Same direct index and same precondition as failure_kind_name(); the text is a bare phrase
// without a capital or full stop, ready to be set into a longer message.
const char* failure_kind_description(FailureKind kind) { return kKinds[static_cast<size_t>(kind)].description; }

}  // namespace tamrel_host
