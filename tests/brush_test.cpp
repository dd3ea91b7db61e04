// The brush: influences of the radius brush around the picked point, and the loop walk across
// four-sided polygons.
#include <cstdint>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/edit_fixture.h"
#include "support/mesh_lists.h"
#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;
using tamrel_host::HostCall;
using tamrel_host::Mesh;
using tamrel_host::Point;

namespace {

class BrushTest : public EditModeTest {
 protected:
  // Puts `mesh` into edit mode: the object carries the effect and is its own edited mesh.
  void start_editing(Mesh mesh) { enter_edit_mode("brushed", std::move(mesh)); }

  std::vector<double> influences() const {
    return std::vector<double>(state->vrtx_value, state->vrtx_value + state->pcount);
  }

  // The fxHandleColorSet calls made before the first refresh request of the last event.
  std::vector<HostCall> colour_requests() const {
    std::vector<HostCall> found;
    for (const HostCall& call : host.calls()) {
      if (call.function == "fxInterfaceUpdate") break;
      if (call.function == "fxHandleColorSet") found.push_back(call);
    }
    return found;
  }
};

// Points on the x axis at the distances the brush cases are about, plus one more point on top of
// point 0.
Mesh line_mesh() {
  Mesh mesh;
  for (double x : {0.0, 0.1, 0.25, 0.375, 0.5, 0.6, 0.0}) mesh.add_point(Point{x, 0, 0});
  return mesh;
}

struct RadiusCase {
  const char* name;
  double radius;
  double falloff;
  std::vector<double> expected;  // per point of line_mesh(), picked point 0
};

class RadiusBrushTest : public BrushTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(RadiusBrushTest, InfluenceFollowsTheDistanceFromThePickedPoint) {
  start_editing(line_mesh());
  state->radius = GetParam().radius;
  state->falloff = GetParam().falloff;
  EXPECT_EQ(host.pick(state->e_handle[0]), 0);
  const std::vector<double> got = influences();
  ASSERT_EQ(got.size(), GetParam().expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], GetParam().expected[i], 1e-12) << "point " << i;
  EXPECT_EQ(state->active_handle, state->e_handle[0]);
}

INSTANTIATE_TEST_SUITE_P(Brushes, RadiusBrushTest,
                         ::testing::Values(RadiusCase{"Default", 0.5, 0.5, {1, 1, 1, 0.5, 0, 0, 1}},
                                           RadiusCase{"Hard", 0.5, 1.0, {1, 1, 1, 1, 1, 0, 1}},
                                           RadiusCase{"Linear", 0.5, 0.0, {1, 0.8, 0.5, 0.25, 0, 0, 1}},
                                           RadiusCase{"ZeroRadius", 0.0, 0.5, {1, 0, 0, 0, 0, 0, 1}}),
                         [](const ::testing::TestParamInfo<RadiusCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(BrushTest, EachPickStartsFromZerosAroundTheNewPoint) {
  start_editing(line_mesh());
  host.pick(state->e_handle[0]);
  host.pick(state->e_handle[5]);  // at x = 0.6
  const std::vector<double> got = influences();
  const std::vector<double> expected = {0, 0, 0.6, 1, 1, 1, 0};
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << "point " << i;
  EXPECT_EQ(state->active_handle, state->e_handle[5]);
}

TEST_F(BrushTest, PickColoursThePickedHandleAsFullInfluence) {
  start_editing(line_mesh());
  host.pick(state->e_handle[3]);
  const std::vector<HostCall> colours = colour_requests();
  ASSERT_EQ(colours.size(), 1u);
  const std::optional<tamrel_host::HandleRecord> picked = host.handle(state->e_handle[3]);
  ASSERT_TRUE(picked);
  EXPECT_TRUE(picked->color_set);
  EXPECT_FLOAT_EQ(picked->color[0], 2.0f);
  EXPECT_FLOAT_EQ(picked->color[1], 0.0f);
  EXPECT_FLOAT_EQ(picked->color[2], 0.0f);
}

// A radius change before any pick: the brush centres on point 0 and no handle is coloured.
TEST_F(BrushTest, BrushWithoutPickCentresOnPointZeroAndColoursNothing) {
  start_editing(line_mesh());
  ASSERT_EQ(state->active_handle, nullptr);
  host.drag(state->radius_handle, 0, 0);
  const std::vector<double> got = influences();
  const std::vector<double> expected = {1, 1, 1, 0.5, 0, 0, 1};
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << "point " << i;
  EXPECT_TRUE(colour_requests().empty());
}

// A tube of two bands of quads around a ring of four points (points 4 to 7, the middle ring).
// The polygons are listed so that the second polygon of each ring point starts at the next ring
// point: the loop walk goes 4, 5, 6, 7 and back to 4.
enum class TubeVariant { Ring, LeavesTheRing, Triangle };

Mesh tube_mesh(TubeVariant variant) {
  Mesh mesh;
  const double corner[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int ring = 0; ring < 3; ++ring) {
    for (const auto& c : corner) mesh.add_point(Point{c[0], c[1], static_cast<double>(ring)});
  }
  auto p = [](int i, int ring) { return static_cast<int32_t>(ring * 4 + (i % 4)); };
  // Lower band L(i) between rings 0 and 1, upper band U(i) between rings 1 and 2.
  auto lower = [&](int i) { return std::vector<int32_t>{p(i + 1, 1), p(i, 1), p(i, 0), p(i + 1, 0)}; };
  auto upper = [&](int i) { return std::vector<int32_t>{p(i, 1), p(i + 1, 1), p(i + 1, 2), p(i, 2)}; };
  std::vector<int32_t> first_upper = {p(1, 1), p(1, 2), p(0, 2), p(0, 1)};
  if (variant == TubeVariant::LeavesTheRing) first_upper = {p(1, 2), p(0, 2), p(0, 1), p(1, 1)};
  if (variant == TubeVariant::Triangle) first_upper = {p(1, 1), p(1, 2), p(0, 1)};
  for (const auto& polygon : {lower(0), lower(1), lower(2), first_upper, lower(3), upper(1), upper(2), upper(3)})
    mesh.add_polygon(polygon);
  return mesh;
}

struct LoopCase {
  const char* name;
  TubeVariant variant;
  int picked;
  std::vector<int> marked;
};

class LoopWalkTest : public BrushTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopWalkTest, MarksThePointsOfTheWalk) {
  start_editing(tube_mesh(GetParam().variant));
  state->brush_mode = 1;
  state->loop_index = 1;  // every walk starts from slot 0
  EXPECT_EQ(host.pick(state->e_handle[GetParam().picked]), 0);

  std::vector<double> expected(state->pcount, 0.0);
  for (int i : GetParam().marked) expected[static_cast<size_t>(i)] = 1.0;
  EXPECT_EQ(influences(), expected);
  EXPECT_EQ(state->loop_index, 0);

  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].line(), message_line(nullptr, "Error", 64, "DEBUG: mode == LOOP", "Error"));

  const std::optional<tamrel_host::HandleRecord> picked = host.handle(state->e_handle[GetParam().picked]);
  ASSERT_TRUE(picked);
  EXPECT_FLOAT_EQ(picked->color[0], 2.0f);
  EXPECT_FLOAT_EQ(picked->color[2], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, LoopWalkTest,
    ::testing::Values(LoopCase{"AroundTheRing", TubeVariant::Ring, 4, {4, 5, 6, 7}},
                      LoopCase{"PointWithTwoPolygons", TubeVariant::Ring, 0, {0}},
                      LoopCase{"EndsOnAPointWithTwoPolygons", TubeVariant::LeavesTheRing, 4, {4, 9}},
                      LoopCase{"EndsAtATriangle", TubeVariant::Triangle, 4, {4}}),
    [](const ::testing::TestParamInfo<LoopCase>& param_info) { return std::string(param_info.param.name); });

// ---- the mesh or the table changing under edit mode -----------------------------------------

// The mesh gained points in edit mode, and the ring through point 4 now runs through the new
// points 12, 13 and 14: the walk stops where it would leave the 12-entry edit arrays, and asks
// the host nothing about points beyond them.
TEST_F(BrushTest, LoopWalkStopsAtAPointBeyondTheEditArrays) {
  start_editing(tube_mesh(TubeVariant::Ring));
  const Mesh ring = tube_mesh(TubeVariant::Ring);
  std::vector<Point> points = ring.points();
  for (int32_t moved : {5, 6, 7}) points.push_back(ring.point(static_cast<size_t>(moved)));
  IndexLists polygons = polygon_lists(ring);
  for (std::vector<int32_t>& polygon : polygons) {
    for (int32_t& p : polygon) {
      if (p >= 5 && p <= 7) p += 7;
    }
  }
  const Mesh grown = mesh_of(points, polygons);
  host.set_mesh(object, grown);
  state->brush_mode = 1;
  EXPECT_EQ(host.pick(state->e_handle[4]), 0);

  std::vector<double> expected(12, 0.0);
  expected[4] = 1.0;
  EXPECT_EQ(influences(), expected);
  for (const HostCall& call : host.calls()) {
    if (call.function != "fxMeshPointPolys") continue;
    ASSERT_GE(call.args.size(), 2u);
    EXPECT_LT(std::stoi(call.args[1]), 12) << call.text();
  }
}

// The mesh loses points under edit mode (20 in a row, 0.5 apart, cut to 8): the brush reads only
// the points the mesh has, a lost point is out of its reach, and a lost picked point gives an
// empty brush, so the stroke after it paints nothing.
TEST_F(BrushTest, PointsTheMeshLostAreOutOfReach) {
  struct LostCase {
    const char* what;
    int picked;
    std::vector<double> influences;  // of the 20 points
  };
  std::vector<double> around_seven(20, 0.0);
  around_seven[7] = 1.0;
  const LostCase cases[] = {
      {"a lost point picked", 10, std::vector<double>(20, 0.0)},
      {"a kept point picked", 7, around_seven},
  };
  for (const LostCase& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh row;
    for (int i = 0; i < 20; ++i) row.add_point(Point{0.5 * i, 0, 0});
    start_editing(row);
    host.resize_mesh(object, 8);
    host.clear_calls();

    EXPECT_EQ(host.pick(state->e_handle[c.picked]), 0);
    EXPECT_EQ(host.drag(state->e_handle[c.picked], 40, 0), 0);

    EXPECT_EQ(influences(), c.influences);
    for (uint32_t i = 0; i < 20; ++i) {
      EXPECT_EQ(state->w_table[i], static_cast<float>(0.2 * c.influences[i])) << "weight " << i;
    }
    const std::vector<HostCall> calls = host.calls();
    EXPECT_GE(index_of(calls, "fxMeshNumPoints"), 0);
    for (const HostCall& call : calls) {
      if (call.function == "fxMeshPoint") {
        EXPECT_LT(std::stoi(call.args[1]), 8) << call.text();
      }
    }
    EXPECT_TRUE(host.notes().empty()) << host.notes().front();
    host.set_toggle("Edit weightmap", false);
    host.remove_effect(object);
  }
}

// The table's count differs from the count the edit arrays were made for (30 weights on a
// 12-point session): picks, brush changes, strokes and the display visit the 12 points only.
TEST_F(BrushTest, EditLoopsStayInsideTheArraysWhenTheTableCountDiffers) {
  Mesh row;
  for (int i = 0; i < 12; ++i) row.add_point(Point{static_cast<double>(i), 0, 0});
  start_editing(row);
  float* const own_table = state->w_table;
  std::vector<float> thirty(30, 0.5f);
  state->w_table = thirty.data();
  state->pcount = 30;

  const Handle last = state->e_handle[11];
  EXPECT_EQ(host.pick(last), 0);
  EXPECT_EQ(host.drag(state->radius_handle, 0, 0), 0);
  EXPECT_EQ(host.drag(last, 40, 0), 0);
  host.send_effect(nullptr, object, MSG_UPDATE, UPDATE_DISPLAY);

  EXPECT_EQ(std::vector<double>(state->vrtx_value, state->vrtx_value + 12),
            std::vector<double>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  std::vector<float> painted(30, 0.5f);
  painted[11] = static_cast<float>(0.5 + 0.2);
  EXPECT_EQ(thirty, painted);
  EXPECT_TRUE(host.notes().empty()) << host.notes().front();
  state->w_table = own_table;
  state->pcount = 12;
}

}  // namespace
