// The mesh's flat arrays: the polygons of each point as the host hands them to the plug-in, and
// a mesh cut down to its first points.
#include "tamrel_host/mesh.h"

#include <gtest/gtest.h>

#include "support/mesh_lists.h"

using tamrel_host::Mesh;
using tamrel_host::Point;

namespace {

const std::vector<Point> kFivePoints(5);

struct PointPolygonsCase {
  const char* what;
  IndexLists polygons;
  IndexLists expected;  // each point's polygons
};

TEST(MeshTest, EachPointsPolygonsAscendOnceEach) {
  const PointPolygonsCase cases[] = {
      {"no polygons", {}, {{}, {}, {}, {}, {}}},
      {"a strip of quads", {{0, 1, 3, 2}, {2, 3, 4}}, {{0}, {0}, {0, 1}, {0, 1}, {1}}},
      {"a point named twice in one polygon", {{1, 2, 1}, {1, 4}}, {{}, {0, 1}, {0}, {}, {1}}},
      {"indices of no point passed over", {{-1, 0, 5}, {}, {7, 0}}, {{0, 2}, {}, {}, {}, {}}},
  };
  for (const PointPolygonsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Mesh mesh = mesh_of(kFivePoints, c.polygons);
    EXPECT_EQ(polygon_lists(mesh), c.polygons);
    EXPECT_EQ(point_polygon_lists(mesh), c.expected);
  }
}

// The map is worked out on first use: a polygon or a point added after it is in the next answer.
TEST(MeshTest, PointPolygonsFollowTheMeshAsItGrows) {
  Mesh mesh = mesh_of(kFivePoints, {{0, 1, 2}});
  EXPECT_EQ(point_polygon_lists(mesh), (IndexLists{{0}, {0}, {0}, {}, {}}));
  mesh.add_polygon({2, 3, 4});
  mesh.add_point(Point{1, 1, 1});
  mesh.add_polygon({4, 5});
  EXPECT_EQ(point_polygon_lists(mesh), (IndexLists{{0}, {0}, {0, 1}, {1}, {1, 2}, {2}}));
}

TEST(MeshTest, KeepPointsDropsThePolygonsOfLostPointsAndKeepsTheOrder) {
  Mesh mesh = mesh_of(kFivePoints, {{0, 1, 2}, {2, 3, 4}, {}, {3, 0}, {4}, {1, 2, 3}});
  EXPECT_EQ(point_polygon_lists(mesh).size(), 5u);
  mesh.keep_points(4);
  EXPECT_EQ(mesh.point_count(), 4u);
  EXPECT_EQ(polygon_lists(mesh), (IndexLists{{0, 1, 2}, {}, {3, 0}, {1, 2, 3}}));
  EXPECT_EQ(point_polygon_lists(mesh), (IndexLists{{0, 2}, {0, 3}, {0, 3}, {2, 3}}));
}

}  // namespace
