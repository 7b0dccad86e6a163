/*
 * Checks how anchors, pivot, offsets, scale and rotation turn into world rectangles, and how the
 * canvas maps its units to the window. The table test runs one case per row against a fixed
 * parent; the other tests change one property after another and read the result at once, without
 * stepping the engine. Canvas size depends on the shared Device, so the test that resizes the
 * window restores it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using uitest::UiFixture;

namespace {

// Compares the sides one by one without stopping, so a failure shows which sides are off; what
// names the case in the message.
void expect_rect(const Rect& got, const Rect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

struct LayoutCase {
  const char* name;
  // The size is the parent size times the distance between the anchors, plus size_delta. With
  // point anchors that distance is 0 and size_delta is the whole size; with stretched anchors it
  // is a correction, so -20 makes the rectangle 20 smaller.
  Vec2 anchor_min, anchor_max, pivot, anchored, size_delta;
  Rect world;  // in a 1000 x 500 parent whose lower-left corner is at (100, 200)
};

// In the first row the anchor is at 100 + 500 = 600 and 200 + 250 = 450, and half of 100 x 50 is
// taken off for the centre pivot: (550, 425). In the top bar the pivot y is 1, so the bar hangs
// down from 700 to 580.
const LayoutCase kCases[] = {
    {"point anchor centre, centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {550, 425, 100, 50}},
    {"point anchor lower left, pivot lower left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 220, 100, 50}},
    {"point anchor top right, pivot top right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {990, 630, 100, 50}},
    {"stretch all, zero offsets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200, 1000, 500}},
    {"stretch all, inset 10 each side", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 210, 980, 480}},
    {"horizontal stretch top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {100, 580, 1000, 120}},
    {"vertical stretch left column", {0, 0}, {0, 1}, {0, 0.5f}, {30, 0}, {200, 0}, {130, 200, 200, 500}},
    {"partial anchors 25%..75%", {0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {350, 325, 500, 250}},
    {"pivot moves rect around anchored point", {0.5f, 0}, {0.5f, 0}, {0, 1}, {0, 0}, {100, 50}, {600, 150, 100, 50}},
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LayoutCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// UiFixture is a plain test fixture, so the parameter comes in through a second base. A new engine
// and canvas are built for each case.
class RectTransformTable : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectTransformTable, WorldRectFollowsAnchorsPivotAndOffsets) {
  const LayoutCase& c = GetParam();
  Node& parent = box(*canvas_node, "parent", {100, 200}, {1000, 500}, false);
  Node& child = parent.add_child("child");
  auto& rt = child.add_component<RectTransform>();
  rt.set_anchors(c.anchor_min, c.anchor_max);
  rt.set_pivot(c.pivot);
  rt.set_anchored_position(c.anchored);
  rt.set_size_delta(c.size_delta);
  expect_rect(rt.world_rect(), c.world, c.name);
  // Offsets are the corners' distances from their anchors.
  Vec2 parent_size{1000, 500};
  // The corners are relative to the parent, so its origin (100, 200) is added below. For the inset
  // case offset_min is 10, and 0 + 10 + 100 = 110.
  Vec2 corner_min = parent_size.scaled(c.anchor_min) + rt.offset_min();
  Vec2 corner_max = parent_size.scaled(c.anchor_max) + rt.offset_max();
  EXPECT_NEAR(corner_min.x + 100, c.world.x, 1e-3) << c.name;
  EXPECT_NEAR(corner_max.y + 200, c.world.y + c.world.height, 1e-3) << c.name;
}

// Test names may hold only letters, digits and underscores, so the index is used in place of the
// descriptive name.
INSTANTIATE_TEST_SUITE_P(Cases, RectTransformTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace

TEST_F(UiFixture, CanvasRootIsReferenceSizeAtDefaultWindow) {
  Rect r = canvas->root_rect();
  EXPECT_FLOAT_EQ(r.width, 1080);
  EXPECT_FLOAT_EQ(r.height, 2340);
  // The window is 540 px wide for 1080 units, and 1170 px high for 2340, so both axes agree on
  // 0.5.
  EXPECT_FLOAT_EQ(canvas->scale(), 0.5f);
  expect_rect(rect_transform_of(*canvas_node).world_rect(), {0, 0, 1080, 2340}, "canvas node");
  // y flips between canvas units (up) and window pixels (down).
  Vec2 p = canvas->to_window_px(Vec2{1080, 2340});
  EXPECT_FLOAT_EQ(p.x, 540);
  EXPECT_FLOAT_EQ(p.y, 0);
  Vec2 back = canvas->window_to_canvas({270, 1170});
  // Pixel row 1170 is the bottom edge of the window, which is 0 in canvas units.
  EXPECT_FLOAT_EQ(back.x, 540);
  EXPECT_FLOAT_EQ(back.y, 0);
}

TEST_F(UiFixture, CanvasFollowsWindowResizeWithBlendedMatch) {
  Device::get().set_screen_size(1080, 1920);  // wider than the reference shape
  // No frame is stepped in this test, so the rectangles are invalidated by hand before the new
  // size is read.
  RectTransform::invalidate_all();
  // Match 0.5: scale = sqrt(1080/1080 * 1920/2340).
  float want = std::sqrt(1920.0f / 2340.0f);
  EXPECT_NEAR(canvas->scale(), want, 1e-5);
  Rect r = rect_transform_of(*canvas_node).world_rect();
  // The scale is about 0.906, so the canvas becomes about 1192 x 2120 units: wider and lower than
  // the reference.
  EXPECT_NEAR(r.width, 1080 / want, 1e-2);
  EXPECT_NEAR(r.height, 1920 / want, 1e-2);
  // At 0 only the width counts, and 1080 / 1080 is 1.
  canvas->match_width_or_height = 0;
  EXPECT_FLOAT_EQ(canvas->scale(), 1.0f);
  // The device is shared between tests, so the default window is put back.
  Device::get().set_screen_size(540, 1170);
}

TEST_F(UiFixture, NestedParentsScaleAndRotateChildren) {
  Node& parent = box(*canvas_node, "parent", {100, 100}, {400, 400}, false);
  auto& prt = *parent.get_component<RectTransform>();
  // Changing the pivot and then the position leaves the parent on the same square, 100 to 500, but
  // makes it scale and turn around its centre.
  prt.set_pivot({0.5f, 0.5f});
  prt.set_anchored_position({300, 300});  // centre at (300, 300)
  prt.set_scale({2, 2});
  Node& child = parent.add_child("child");
  auto& crt = child.add_component<RectTransform>();
  crt.set_anchored_position({50, 0});  // centre anchor, 50 units right of the parent's centre
  crt.set_size_delta({10, 20});
  // The child's centre is at 300 + 2 * 50 = 400, and its doubled half width of 10 puts the left
  // edge at 390.
  expect_rect(crt.world_rect(), {300 + 100 - 10, 300 - 20, 20, 40}, "scaled parent doubles offsets and sizes");
  EXPECT_NEAR(crt.world_scale().x, 2, 1e-5);

  // The scale goes back to 1 so that the numbers below come from the rotation alone.
  prt.set_scale({1, 1});
  prt.set_rotation_deg(90);  // counter-clockwise: +x of the parent points up
  Vec2 c = crt.position();
  EXPECT_NEAR(c.x, 300, 1e-3);
  EXPECT_NEAR(c.y, 350, 1e-3);
  Rect r = crt.world_rect();
  EXPECT_NEAR(r.width, 20, 1e-3) << "rotated by 90 the box lies on its side";
  EXPECT_NEAR(r.height, 10, 1e-3);
  // The turned box spans x 290 to 310 and y 345 to 355. Unturned it would span 295 to 305 and 340
  // to 360, so each of the two points lies in just one of them.
  EXPECT_TRUE(crt.contains_world_point({309, 350})) << "inside only when rotated";
  EXPECT_FALSE(crt.contains_world_point({300, 356})) << "inside only when not rotated";
  EXPECT_NEAR(crt.world_rotation_deg(), 90, 1e-3);
}

TEST_F(UiFixture, SettersKeepTheRectConsistent) {
  Node& parent = box(*canvas_node, "parent", {0, 0}, {1000, 500}, false);
  Node& child = parent.add_child("child");
  auto& rt = child.add_component<RectTransform>();
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_offset_min({10, 20});
  rt.set_offset_max({-30, -40});
  // The right and top edges are 1000 - 30 = 970 and 500 - 40 = 460, which leaves 960 x 440.
  expect_rect(rt.world_rect(), {10, 20, 960, 440}, "offsets");
  // The anchors are still stretched over 1000 x 500, so a size of 100 x 100 needs a size delta of
  // (-900, -400).
  rt.set_size({100, 100});
  EXPECT_NEAR(rt.size().x, 100, 1e-4);
  EXPECT_NEAR(rt.size().y, 100, 1e-4);
  // Moving the world position moves the pivot there, whatever the anchors.
  rt.set_position({700, 300});
  EXPECT_NEAR(rt.position().x, 700, 1e-3);
  EXPECT_NEAR(rt.position().y, 300, 1e-3);
  Vec2 lp = rt.local_position();
  rt.set_local_position(lp + Vec2{5, 0});
  // The parent has no scale or rotation, so 5 local units are 5 world units.
  EXPECT_NEAR(rt.position().x, 705, 1e-3);
}

TEST_F(UiFixture, ReparentingMovesTheWorldRect) {
  Node& a = box(*canvas_node, "a", {0, 0}, {100, 100}, false);
  Node& b = box(*canvas_node, "b", {500, 500}, {100, 100}, false);
  Node& c = box(a, "c", {10, 10}, {5, 5}, false);
  auto& rt = *c.get_component<RectTransform>();
  EXPECT_NEAR(rt.world_rect().x, 10, 1e-3);
  c.set_parent(b);  // the direct parent changed: seen at once
  // The anchored position of 10 is kept and now counts from b's corner: 500 + 10. The world
  // position is not preserved.
  EXPECT_NEAR(rt.world_rect().x, 510, 1e-3);
}
