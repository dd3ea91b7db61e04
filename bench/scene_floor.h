// The floor of a scene save and load in the stand-in host: the plainest code that writes and
// reads the same file. It writes with std::to_chars into a buffer written out as it fills, and
// reads with one read() of the whole file and std::from_chars into flat arrays, knowing the
// file's one object and one block beforehand, checking only that each number is one.
#ifndef TAMREL_BENCH_SCENE_FLOOR_H
#define TAMREL_BENCH_SCENE_FLOOR_H

#include <string>

namespace tamrel_bench {

// In a process of its own, on the scene `tamrel_session_bench scene save POINTS SCRATCH` saves
// (SCRATCH/scene-POINTS.scene: the grid, with the imported table's block):
//
//   step "save": the grid's points and polygons and the table's weights made in flat arrays,
//     then the file written beside the stand-in's (SCRATCH/scene-POINTS.floor.scene, over the
//     last run's); prints "floor_save SECONDS" (from the file's opening to its closing). The
//     file must be the stand-in's byte for byte.
//   step "load": the stand-in's file read into flat arrays; prints "floor_load SECONDS" (from
//     the file's opening to the last number read). What was read must be the grid and the table.
//
// Gives the exit status.
int run_scene_floor(const std::string& step, long points, const std::string& scratch);

}  // namespace tamrel_bench

#endif
