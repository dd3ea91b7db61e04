// A child's crash kept where the validator reads it: the place of the faulting instruction,
// written into the child's Progress block by a handler that then lets the crash end the child
// as it would have.
#ifndef TAMREL_VALIDATE_CRASH_RECORD_H
#define TAMREL_VALIDATE_CRASH_RECORD_H

#include "case_progress.h"

namespace tamrel_validate {

// From now on a crash of this process (POSIX: SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT; Windows: an
// unhandled exception) records its place in `progress` first, after `keep_context` (when
// given) has kept what else the validator is to know; then `then` (when given) runs with the
// signal or the exception code, in the thread that crashed. Nothing when `progress` is null.
void record_crashes(Progress* progress, void (*keep_context)() = nullptr, void (*then)(unsigned long code) = nullptr);

}  // namespace tamrel_validate

#endif
