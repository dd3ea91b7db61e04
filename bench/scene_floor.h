// The floor of a scene save and load: the host calls of the scene block alone, as a plug-in
// that did nothing else would make them, in the stand-in host or the null host; and the bare
// bytes of a scene file written and read.
#ifndef TAMREL_BENCH_SCENE_FLOOR_H
#define TAMREL_BENCH_SCENE_FLOOR_H

#include <string>

namespace tamrel_bench {

// In a process of its own, on a grid of `points` with as many weights (the benchmark table's):
//
//   step "save", host "stand-in": the scene saved; prints "calls SECONDS" (the block's host
//     calls, from fxFormatNew to the last fxArgSaveFloat), "file SECONDS" (the rest of the
//     save: the scene file written) and "bytes N" (the file's size);
//   step "load", host "stand-in": that file loaded into a new host; prints "file SECONDS" (up to
//     the block's delivery: the file read into the host's model) and "calls SECONDS";
//   host "null": the same calls in the null host, the values kept in memory ("calls SECONDS");
//   host "bytes": as many bytes as the stand-in's file has, written from memory to a new file in
//     blocks of 1 MiB ("save") or read back from it into memory ("load"): "file SECONDS".
//
// Gives the exit status; the stand-in's file stays in `scratch` for the load and the bytes.
int run_scene_floor(const std::string& step, const std::string& host, long points, const std::string& scratch);

}  // namespace tamrel_bench

#endif
