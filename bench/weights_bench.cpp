// The weight tools on large objects, one measurement a process, each against its floor: reading
// a layer of an LWO object with its weight map, and writing a table back into it with into-lwo,
// against a bare read of the file and a loop that decodes its big-endian floats; to-wt --onto's
// mapping of one mesh's points onto another's against the plain nearest-point search with a k-d
// tree over the same points. Prints "method seconds".
//
//   tamrel_weights_bench make POINTS FILE.lwo FILE.wt   writes the object and its map's table
//   tamrel_weights_bench bare|read FILE.lwo
//   tamrel_weights_bench into FILE.lwo FILE.wt OUT.lwo
//   tamrel_weights_bench floor FILE.lwo OUT.lwo          into-lwo's floor: read, write whole
//   tamrel_weights_bench onto|kdtree POINTS
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nanoflann.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tamrel_host/lwo_object.h"
#include "tamrel_host/weight_table.h"
#include "tamrel_host/whole_file.h"
#include "weight_map_commands.h"
#include "weight_onto.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void put_u4(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}
void put_f4(std::string& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  put_u4(out, bits);
}

// One layer of `points` points on a sphere-like spiral and a weight map of every point.
int make(long points, const std::string& lwo, const std::string& table) {
  const auto n = static_cast<size_t>(points);
  std::string body = "LWO2";
  body += "LAYR";
  put_u4(body, 18);
  body += std::string(16, '\0') + std::string("L\0", 2);
  body += "PNTS";
  put_u4(body, static_cast<uint32_t>(12 * n));
  std::vector<float> weights(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    put_f4(body, static_cast<float>(std::cos(t * 2000.0)));
    put_f4(body, static_cast<float>(std::sin(t * 2000.0)));
    put_f4(body, static_cast<float>(t));
    weights[i] = static_cast<float>(i % 1000) / 999.0f;
  }
  std::string map = "WGHT";
  map += std::string("\0\1", 2) + std::string("Arm\0", 4);
  for (size_t i = 0; i < n; ++i) {
    if (i < 0xFF00) {
      map += static_cast<char>(i >> 8);
      map += static_cast<char>(i & 0xFF);
    } else {
      put_u4(map, static_cast<uint32_t>(i) | 0xFF000000u);
    }
    put_f4(map, weights[i]);
  }
  body += "VMAP";
  put_u4(body, static_cast<uint32_t>(map.size()));
  body += map;
  std::string file = "FORM";
  put_u4(file, static_cast<uint32_t>(body.size()));
  file += body;
  std::string error;
  if (!tamrel_host::write_whole_file(lwo, file, &error) ||
      !tamrel_host::write_whole_file(table, tamrel_host::weight_table_text("Arm", weights), &error)) {
    std::fprintf(stderr, "cannot write: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// The floor of a reading: the file read whole, then every 4 bytes after the header decoded as a
// big-endian float.
int bare(const std::string& path) {
  const Clock::time_point start = Clock::now();
  const std::string bytes = tamrel_host::read_input_file(path);
  double sum = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t at = 12; at + 4 <= bytes.size(); at += 4) {
    const uint32_t bits = static_cast<uint32_t>(p[at]) << 24 | static_cast<uint32_t>(p[at + 1]) << 16 |
                          static_cast<uint32_t>(p[at + 2]) << 8 | p[at + 3];
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    sum += value;
  }
  const double took = seconds_since(start);
  std::printf("bare %.6f\n", took);
  return sum == 12345.678 ? 1 : 0;  // keeps the loop
}

int read(const std::string& path) {
  const Clock::time_point start = Clock::now();
  const tamrel_host::LwoObject object = tamrel_host::parse_lwo(path, tamrel_host::read_input_file(path));
  const tamrel_host::LwoLayer& layer = tamrel_host::lwo_layer(object, std::nullopt);
  const double took = seconds_since(start);
  if (layer.weight_maps.size() != 1) return 1;
  std::printf("read %.6f\n", took);
  return 0;
}

int into(const std::string& lwo, const std::string& table, const std::string& out_path) {
  tamrel_host::IntoLwoOptions options{lwo, table, "Arm", out_path, std::nullopt};
  std::ostringstream out, err;
  const Clock::time_point start = Clock::now();
  const int status = tamrel_host::into_lwo_command(options, out, err);
  const double took = seconds_since(start);
  if (status != 0) {
    std::fprintf(stderr, "%s", err.str().c_str());
    return 1;
  }
  std::printf("into %.6f\n", took);
  return 0;
}

// The floor of into-lwo: the object read whole and a file of the same bytes written whole, flushed
// to the disk and renamed over OUT, as into-lwo does with its copy.
int floor_write(const std::string& lwo, const std::string& out_path) {
  const Clock::time_point start = Clock::now();
  const std::string bytes = tamrel_host::read_input_file(lwo);
  std::string error;
  if (!tamrel_host::write_whole_file(out_path, bytes, &error)) {
    std::fprintf(stderr, "cannot write %s: %s\n", out_path.c_str(), error.c_str());
    return 1;
  }
  const double took = seconds_since(start);
  std::printf("floor %.6f\n", took);
  return 0;
}

// A source of `points` points and a target of the same points in another order.
void mesh_pair(long points, std::vector<double>* source, std::vector<float>* weights, std::vector<double>* target) {
  std::mt19937_64 random(8);
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
  const auto n = static_cast<size_t>(points);
  source->resize(3 * n);
  weights->resize(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t d = 0; d < 3; ++d) (*source)[3 * i + d] = coordinate(random);
    (*weights)[i] = static_cast<float>(i % 100) / 99.0f;
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  target->resize(3 * n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t d = 0; d < 3; ++d) (*target)[3 * i + d] = (*source)[3 * order[i] + d];
  }
}

int onto(long points) {
  std::vector<double> source, target;
  std::vector<float> weights;
  mesh_pair(points, &source, &weights, &target);
  const Clock::time_point start = Clock::now();
  const tamrel_host::OntoResult result = tamrel_host::map_onto(source, weights, target, {});
  const double took = seconds_since(start);
  if (result.exact != static_cast<size_t>(points)) return 1;
  std::printf("onto %.6f\n", took);
  return 0;
}

struct Cloud {
  const std::vector<double>& points;
  size_t kdtree_get_point_count() const { return points.size() / 3; }
  double kdtree_get_pt(size_t index, size_t dim) const { return points[3 * index + dim]; }
  template <class Box>
  bool kdtree_get_bbox(Box& /*box*/) const {
    return false;
  }
};

// The plain search: a k-d tree over the source's points, the nearest for each target point.
int kdtree(long points) {
  std::vector<double> source, target;
  std::vector<float> weights;
  mesh_pair(points, &source, &weights, &target);
  using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 3, size_t>;
  const Clock::time_point start = Clock::now();
  const Cloud cloud{source};
  const Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  std::vector<float> found(static_cast<size_t>(points));
  for (size_t i = 0; i < found.size(); ++i) {
    size_t nearest = 0;
    double distance = 0;
    tree.knnSearch(&target[3 * i], 1, &nearest, &distance);
    found[i] = weights[nearest];
  }
  const double took = seconds_since(start);
  std::printf("kdtree %.6f\n", took);
  return found.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  try {
    if (a.size() == 4 && a[0] == "make") return make(std::atol(a[1].c_str()), a[2], a[3]);
    if (a.size() == 2 && a[0] == "bare") return bare(a[1]);
    if (a.size() == 2 && a[0] == "read") return read(a[1]);
    if (a.size() == 4 && a[0] == "into") return into(a[1], a[2], a[3]);
    if (a.size() == 3 && a[0] == "floor") return floor_write(a[1], a[2]);
    if (a.size() == 2 && a[0] == "onto") return onto(std::atol(a[1].c_str()));
    if (a.size() == 2 && a[0] == "kdtree") return kdtree(std::atol(a[1].c_str()));
  } catch (const tamrel_host::InputError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: tamrel_weights_bench make POINTS FILE.lwo FILE.wt | bare|read FILE.lwo | into FILE.lwo "
               "FILE.wt OUT.lwo | floor FILE.lwo OUT.lwo | onto|kdtree POINTS\n");
  return 2;
}
