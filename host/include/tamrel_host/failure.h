// The host's strictness failures by kind: what the plug-in (or a caller of the Host) did that the
// real host would not let pass. Each failure keeps its kind and its text; the text names the
// function and carries the last host calls, as the runner prints it.
#ifndef TAMREL_HOST_FAILURE_H
#define TAMREL_HOST_FAILURE_H

#include <string>

namespace tamrel_host {

enum class FailureKind {
  NullHandle,          // a null handle where one is required
  UnknownHandle,       // a handle the host never gave out (an id beyond the table, a plug-in address)
  WrongKind,           // a handle of another kind than the argument's
  DeadHandle,          // a handle whose entry was deleted
  MissingArgument,     // a null pointer or no room where the function needs one
  WrongControlKind,    // a control of another kind than the request needs
  WrongValueType,      // a scene value read as another type than it was saved
  ForeignParent,       // a parent handle of another armature
  UnregisteredModule,  // an action for a module nobody registered
  OutsideRequest,      // a weight-tool call outside a weight-tool request
  StoreFull,           // the host's store of names or of interned texts is full
  NeverCalled,         // a function the plug-in must never call was called
  UnknownName,         // a lookup of a name the host does not know
  WrongGroup,          // a lookup with another group than the function's
  ReEntered,           // the plug-in called while it is running, or a refresh asked for meanwhile
  RefreshLoop,         // the plug-in keeps asking for refreshes
  GreyedControl,       // a greyed control operated without force
  NoSuchControl,       // no control of that label in the panel built last
  NoPlugin,            // an export called with no plug-in loaded
  DialogUnanswered,    // the open-file dialog shown with no answer queued
  DialogNoRoom,        // the open-file dialog's buffer too small for the answer
  BadRequest,          // a caller of the Host asked for what is not there (no such object, point or handle)
  AfterExit,           // a host call once the host let the plug-in go: in or after messiahExit, or at unload
  BadName,             // a plug-in or module name that is none: empty, over 255 bytes, or not printable ASCII
  BadArgument,         // an argument outside the values the interface allows (fxMessageSend's fifth)
  HostError,           // the host itself went wrong (an exception caught at a host function)
};

// The name of a kind: "DeadHandle".
const char* failure_kind_name(FailureKind kind);

struct Failure {
  FailureKind kind = FailureKind::HostError;
  std::string function;  // the host function it was found in; empty when found outside one
  std::string text;      // "fxHandleRename: handle#1 is dead (deleted)\n  last host calls: ..."
};

}  // namespace tamrel_host

#endif
