/*
 * Drives a ScrollView with drags and wheel turns, frame by frame, and follows the anchored y of
 * its content. Scroll builds the view and steps once, so a test starts from a settled first frame.
 * Dragging upwards raises y and shows content further down; after release the view moves the
 * content by itself, so those tests keep stepping and check the position in each frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/rect_mask.hpp"
#include "engine/ui/scroll_view.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using uitest::UiFixture;

namespace {

// A 1000 x 1000 viewport at the canvas origin with a 1000 x 3000 content hanging from its top:
// content anchored y runs from 0 (top showing) to 2000 (bottom showing).
struct Scroll : UiFixture {
  ScrollView* view = nullptr;
  RectTransform* content = nullptr;
  Scroll() {
    Node& v = box(*canvas_node, "ScrollView", {0, 0}, {1000, 1000});
    Node& c = v.add_child("Content");
    content = &c.add_component<RectTransform>();
    // Anchor and pivot are both at the top left, so y is how far the content has been pulled above
    // the viewport's top edge. Its largest value is 3000 - 1000 = 2000.
    content->set_anchors({0, 1}, {0, 1});
    content->set_pivot({0, 1});
    content->set_size_delta({1000, 3000});
    c.add_component<Image>();
    view = &v.add_component<ScrollView>();
    view->content = content;
    eng.step();  // first frame: delta 0
  }
  float y() const { return content->anchored_position().y; }
  // Drags from (500, 500) upwards by `step` units per frame for `frames` frames, then releases.
  void fling(float step, int frames) {
    down(0, {500, 500});
    eng.step();
    for (int k = 1; k <= frames; ++k) {
      move(0, {500, 500 + step * static_cast<float>(k)});
      eng.step();
    }
    // The release is only queued. A caller that reads y() straight after fling still sees the last
    // dragged frame.
    up(0, {500, 500 + step * static_cast<float>(frames)});
  }
};

}  // namespace

TEST_F(Scroll, ContentFollowsTheDragThenCoastsAndSlowsToRest) {
  fling(50, 4);
  // Four frames of 50 units give 200. The stretch before the drag threshold is included and not
  // lost.
  EXPECT_NEAR(y(), 200, 1e-3) << "while dragging the content follows the pointer";
  float last = y(), last_step = 1e9f;
  int coasting = 0;
  // The first pass runs whatever the velocity is, because the queued release has not been handled
  // yet. The limit of 200 frames keeps a view that never rests from hanging the test.
  for (int f = 0; f < 200 && (view->velocity().y != 0 || f == 0); ++f) {
    eng.step();
    float s = y() - last;
    // Frames without movement are left out, since they have no step to compare.
    if (s > 0) {
      EXPECT_LT(s, last_step) << "each frame moves less than the one before (frame " << f << ")";
      last_step = s;
      ++coasting;
    }
    last = y();
  }
  EXPECT_GT(coasting, 5) << "inertia keeps the content moving after release";
  EXPECT_EQ(view->velocity().y, 0.0f) << "and it comes to rest";
  EXPECT_GT(y(), 300);
  EXPECT_LT(y(), 2000);
}

TEST_F(Scroll, ElasticPullPastTheTopLagsThePointerAndSpringsBack) {
  // The content is at its top already, so a downward pull has no room and goes straight into the
  // elastic range.
  down(0, {500, 500});
  eng.step();
  move(0, {500, 200});  // pull the content down by 300 past its top
  eng.step();
  EXPECT_LT(y(), 0) << "content moves with the pull";
  EXPECT_GT(y(), -300) << "but less than the pointer (rubber band)";
  up(0, {500, 200});
  float lowest = y();
  for (int f = 0; f < 60; ++f) {
    eng.step();
    EXPECT_LE(y(), 1e-3) << "springs back without overshooting (frame " << f << ")";
    lowest = std::min(lowest, y());
  }
  EXPECT_NEAR(y(), 0, 0.5);
  EXPECT_EQ(view->velocity().y, 0.0f);
}

TEST_F(Scroll, ClampedNeverLeavesTheBounds) {
  view->movement_type = ScrollView::MovementType::Clamped;
  // The pointer travels 3200 units and leaves the window, but the drag goes on from the node that
  // was pressed.
  fling(400, 8);  // far past the bottom end (2000)
  for (int f = 0; f < 30; ++f) {
    // Checked before the step, so the position left by the drag is tested as well as the frames
    // after release.
    EXPECT_LE(y(), 2000 + 1e-3);
    eng.step();
  }
  EXPECT_NEAR(y(), 2000, 1e-3);
  EXPECT_NEAR(view->normalized_position().y, 0, 1e-4);
}

TEST_F(Scroll, NormalizedPositionAndWheel) {
  EXPECT_NEAR(view->normalized_position().y, 1, 1e-4) << "top showing reads 1";
  view->set_vertical_normalized_position(0.5f);
  EXPECT_NEAR(y(), 1000, 1e-3);
  // Wheel events take window pixels, unlike down, move and up, which convert for themselves.
  Vec2 p = px({500, 500});
  input.events().wheel(p.x, p.y, 0, 1);  // one notch away from the user: content moves down
  eng.step();
  EXPECT_NEAR(y(), 1000 - view->scroll_sensitivity, 1e-3);
  // The value runs against y: 1 at y 0, 0.5 at y 1000 and 0 at y 2000.
  EXPECT_NEAR(view->normalized_position().y, (2000 - y()) / 2000 + 0.0f, 1e-3);
}

TEST_F(Scroll, ClippingKeepsAMaskOnTheViewport) {
  EXPECT_TRUE(view->clipping());
  auto clip = clip_rect_for(content->node());
  // A fatal check, because the optional is dereferenced next.
  ASSERT_TRUE(clip.has_value());
  EXPECT_FLOAT_EQ(clip->width, 1000);
  view->set_clipping(false);
  EXPECT_FALSE(clip_rect_for(content->node()).has_value());
}
