// Tests that press "Load from ASCII" or "Refresh weight" with no file chosen open the open-file
// dialog. The Linux build answers it from the stand-in host; the Windows build calls the
// system's GetOpenFileNameA, which would open a real window and wait for a person. Such tests
// start with
//
//   TAMREL_SKIP_ON_WINDOWS_DIALOG();
//
// in the test body (or in SetUp), and are reported as skipped on Windows.
#ifndef TAMREL_TESTS_SUPPORT_WINDOWS_SKIP_H
#define TAMREL_TESTS_SUPPORT_WINDOWS_SKIP_H

#include <gtest/gtest.h>

#if defined(_WIN32)
#define TAMREL_SKIP_ON_WINDOWS_DIALOG() GTEST_SKIP() << "opens the system's open-file dialog"
#else
#define TAMREL_SKIP_ON_WINDOWS_DIALOG() static_cast<void>(0)
#endif

#endif
