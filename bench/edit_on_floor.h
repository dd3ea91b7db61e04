// The floor of edit mode on in the null host: its host calls and its two arrays, nothing else.
#ifndef TAMREL_BENCH_EDIT_ON_FLOOR_H
#define TAMREL_BENCH_EDIT_ON_FLOOR_H

namespace tamrel_bench {

// In a process of its own: makes edit mode on's host calls in the null host as a plug-in that
// did nothing else would (a handle, its icons and options for each point, then an action for
// each; the handles kept in an array of their own, the zero influences in another), then the
// display update that follows it, and prints "edit_on_floor SECONDS". Gives the exit status.
int run_edit_on_floor(long points);

}  // namespace tamrel_bench

#endif
