// What the GoogleTest programs check of a host again and again: the built plug-in loaded (and
// initialised), and no strictness failure recorded; failure kinds print by name.
#ifndef TAMREL_TESTS_SUPPORT_HOST_CHECKS_H
#define TAMREL_TESTS_SUPPORT_HOST_CHECKS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_host {
inline void PrintTo(FailureKind kind, std::ostream* os) { *os << failure_kind_name(kind); }
}  // namespace tamrel_host

// Path of the plug-in under test.
std::string plugin_path();

// Loads a fresh instance of the built plug-in into `host`, with its call log on, and with
// `initialise` also runs messiahAPI and messiahEntry with passing words.
inline ::testing::AssertionResult load_plugin(tamrel_host::Host& host, bool initialise = true) {
  host.record_calls(true);
  std::string error;
  if (!host.load(plugin_path(), &error)) return ::testing::AssertionFailure() << error;
  if (initialise && host.initialise() != 0) return ::testing::AssertionFailure() << "messiahEntry refused";
  return ::testing::AssertionSuccess();
}

// Fails the running test once for each strictness failure the host recorded.
inline void expect_no_host_failures(const tamrel_host::Host& host) {
  for (const std::string& failure : host.failures()) ADD_FAILURE() << "host strictness failure: " << failure;
}

#endif
