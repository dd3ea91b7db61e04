// The picture of the edit view drawn on a kept layer of the mesh's edges, as tamrel-view draws
// each frame of a drag: the same pixels as drawn anew, and a layer of a mesh that changed since is
// not used.
#include "tamrel_host/picture.h"

#include <string>
#include <vector>

#include "support/plugin_fixture.h"

using tamrel_host::draw_mesh_layer;
using tamrel_host::draw_picture;
using tamrel_host::Handle;
using tamrel_host::MeshLayer;
using tamrel_host::Point;

namespace {

using PictureTest = PluginTest;

// A grid large enough to be drawn in bands side by side, in edit mode with a painted stroke.
Handle painted_grid(tamrel_host::Host& host, Handle grid) {
  host.set_toggle("Edit weightmap", true);
  const Handle armature = host.edit_armature_of(grid);
  const Handle middle = host.handle_named(armature, "MT_edit_handle_7550");
  EXPECT_NE(middle, nullptr);
  host.pick(middle);
  host.drag(host.handle_named(armature, "TM_edit_radius"), 3000, 0);
  host.drag(middle, 40, 0);
  return grid;
}

TEST_F(PictureTest, AKeptLayerOfTheEdgesGivesThePictureDrawnAnew) {
  const Handle grid = painted_grid(host, add_grid_with_created_map("Grid", 151, 100));
  const MeshLayer layer = draw_mesh_layer(host, grid);
  EXPECT_TRUE(layer.fits(host, grid));
  EXPECT_EQ(draw_picture(host, grid, &layer).rgb, draw_picture(host, grid).rgb);

  // A stroke later, the layer still fits: only colours changed.
  host.drag(host.handle_named(host.edit_armature_of(grid), "MT_edit_handle_7550"), -25, 0);
  EXPECT_TRUE(layer.fits(host, grid));
  EXPECT_EQ(draw_picture(host, grid, &layer).rgb, draw_picture(host, grid).rgb);
}

// Each way the host's mesh changes leaves the layer drawn before it unused.
TEST_F(PictureTest, ALayerOfAnotherMeshIsNotUsed) {
  struct Change {
    const char* what;
    void (*apply)(tamrel_host::Host& h, Handle grid);
  };
  const Change changes[] = {
      {"a point moved",
       [](tamrel_host::Host& h, Handle grid) {
         h.move_point(grid, 0, Point{-3.0, 2.0, 0.0});
       }},
      {"the mesh set anew",
       [](tamrel_host::Host& h, Handle grid) {
         tamrel_host::Mesh mesh = h.mesh(grid);
         mesh.point(mesh.point_count() - 1).x += 0.5;
         h.set_mesh(grid, mesh);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const Handle grid = painted_grid(host, add_grid_with_created_map(change.what, 151, 100));
    const MeshLayer layer = draw_mesh_layer(host, grid);
    change.apply(host, grid);
    EXPECT_FALSE(layer.fits(host, grid));
    EXPECT_EQ(draw_picture(host, grid, &layer).rgb, draw_picture(host, grid).rgb);
    EXPECT_NE(draw_picture(host, grid, &layer).rgb, layer.rgb);
    EXPECT_FALSE(layer.fits(host, nullptr));
    host.set_toggle("Edit weightmap", false);
  }
}

// A handle the host was given no place for is not drawn and has no mark; the others keep their
// order.
TEST_F(PictureTest, AHandleWithoutAPlaceHasNoMark) {
  const Handle grid = add_grid_with_created_map("Grid", 151, 100);
  host.fail_call("fxHandlePosSet", 5000);
  host.set_toggle("Edit weightmap", true);
  const tamrel_host::ArmatureRecord* armature = host.armature(host.edit_armature_of(grid));
  ASSERT_NE(armature, nullptr);
  std::vector<Handle> placed;
  for (Handle h : armature->handles) {
    if (host.handle_look(h)->position_set) placed.push_back(h);
  }
  ASSERT_EQ(placed.size() + 1, armature->handles.size());
  std::vector<Handle> marked;
  for (const tamrel_host::PictureMark& mark : draw_picture(host, grid).marks) marked.push_back(mark.handle);
  EXPECT_EQ(marked, placed);
}

}  // namespace
