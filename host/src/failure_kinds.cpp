// The names of the failure kinds, in the order of the enum (what each means is said there).
#include <cstddef>

#include "tamrel_host/failure.h"

namespace tamrel_host {

namespace {

struct KindRow {
  FailureKind kind;
  const char* name;
};

constexpr KindRow kKinds[] = {
    {FailureKind::NullHandle, "NullHandle"},
    {FailureKind::UnknownHandle, "UnknownHandle"},
    {FailureKind::WrongKind, "WrongKind"},
    {FailureKind::DeadHandle, "DeadHandle"},
    {FailureKind::MissingArgument, "MissingArgument"},
    {FailureKind::WrongControlKind, "WrongControlKind"},
    {FailureKind::WrongValueType, "WrongValueType"},
    {FailureKind::ForeignParent, "ForeignParent"},
    {FailureKind::UnregisteredModule, "UnregisteredModule"},
    {FailureKind::OutsideRequest, "OutsideRequest"},
    {FailureKind::StoreFull, "StoreFull"},
    {FailureKind::NeverCalled, "NeverCalled"},
    {FailureKind::UnknownName, "UnknownName"},
    {FailureKind::WrongGroup, "WrongGroup"},
    {FailureKind::ReEntered, "ReEntered"},
    {FailureKind::RefreshLoop, "RefreshLoop"},
    {FailureKind::GreyedControl, "GreyedControl"},
    {FailureKind::NoSuchControl, "NoSuchControl"},
    {FailureKind::NoPlugin, "NoPlugin"},
    {FailureKind::DialogUnanswered, "DialogUnanswered"},
    {FailureKind::DialogNoRoom, "DialogNoRoom"},
    {FailureKind::BadRequest, "BadRequest"},
    {FailureKind::AfterExit, "AfterExit"},
    {FailureKind::BadName, "BadName"},
    {FailureKind::BadArgument, "BadArgument"},
    {FailureKind::HostError, "HostError"},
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

const char* failure_kind_name(FailureKind kind) { return kKinds[static_cast<size_t>(kind)].name; }

}  // namespace tamrel_host
