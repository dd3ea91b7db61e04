// The floor of each user action in the null host: a plug-in that makes the same host calls as the
// weight map's, with the cheapest code around them, driven in the same order as the plug-in file
// (action_bench.cpp).
#ifndef TAMREL_BENCH_ACTION_FLOOR_H
#define TAMREL_BENCH_ACTION_FLOOR_H

#include <string>

namespace tamrel_bench {

// In a process of its own, on a grid of `points`: a scene block loaded (fxFormatGet, the block's
// two texts and two ints, then fxArgLoadFloat under "v1", "v2", ... into a new table), the
// benchmark table imported (its bytes read in blocks, the table's array made and written, no
// line end found), edit mode on (the armature with its block and two control
// handles, then a handle named "MT_edit_handle_0", "MT_edit_handle_1", ... with its icons and
// options for each point and an action for each, the handles and the influences in arrays of
// their own, then the refresh with its display update), a display update (a colour, a mesh point
// and a place a point), edit mode off, the weight tool (a value a point) and a scene save (the
// block, then fxArgSaveFloat under "v1", "v2", ...). The names and keys are counted up in place,
// as a plug-in must write them. Prints "ACTION_floor SECONDS" for each, timed as the plug-in's;
// the table is written to `scratch` first. Gives the exit status.
int run_action_floor(long points, const std::string& scratch);

}  // namespace tamrel_bench

#endif
