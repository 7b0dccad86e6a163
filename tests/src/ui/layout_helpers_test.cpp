/*
 * Exercises layout helpers on a real scene: anchor and pivot presets, child lookup, panel fading,
 * screen-size fitting, row sizing and a spinner. The fixture puts a canvas in an engine whose
 * manual clock is set to 0.05 s, with input and tweens registered as systems. Static helpers are
 * called directly and their effect is read back from the node. Components that work at start or
 * per frame need eng.step(), while fades are advanced by stepping the tween manager by hand.
 * Screen size and safe area live in a shared device object, so the fixture resets them before and
 * after a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/ui/canvas_group_extend.hpp"
#include "src/ui/circle_rotate_z.hpp"
#include "src/ui/hide_panel.hpp"
#include "src/ui/rect_transform_extensions.hpp"
#include "src/ui/size_fitter.hpp"
#include "src/ui/size_manager.hpp"

using namespace cadenza;
using engine::Node;
using engine::RectTransform;
using engine::Vec2;

namespace {

struct Screen : ::testing::Test {
  engine::ManualClock clock{0.05};
  engine::Engine eng{clock};
  engine::UiInput input;
  engine::TweenManager tweens;
  Node* canvas = nullptr;
  Screen() {
    engine::Device::get().set_screen_size(540, 1170);
    engine::Device::get().clear_safe_area();
    eng.add_system(engine::Phase::Input, input);
    eng.add_system(engine::Phase::Animate, tweens);
    canvas = &eng.scene().create("Canvas");
    canvas->add_component<RectTransform>();
    canvas->add_component<engine::Canvas>();
  }
  // Both systems are unregistered before they are destroyed as members. The device outlives the
  // fixture, so a notch or screen size set by one test would otherwise reach the next.
  ~Screen() override {
    eng.remove_system(input);
    eng.remove_system(tweens);
    engine::Device::get().set_screen_size(540, 1170);
    engine::Device::get().clear_safe_area();
  }
  // Adds a named child with the given size delta and leaves anchors, pivot and position at their
  // defaults; tests that depend on those set them afterwards.
  RectTransform& rect(Node& parent, const char* name, Vec2 size) {
    Node& n = parent.add_child(name);
    auto& rt = n.add_component<RectTransform>();
    rt.set_size_delta(size);
    return rt;
  }
};

// Expected anchors for one preset, as (x, y) with y = 1 at the top. Equal min and max pin the rect
// to a point; a difference on an axis stretches it along that axis.
struct AnchorCase {
  AnchorPresets preset;
  Vec2 min, max;
};

// Each min/max pair must stay unique, because the test also maps the pair back to its preset.
// BottomStretch has its own test, as it leaves the anchors alone.
const AnchorCase kAnchorTable[] = {
    {AnchorPresets::TopLeft, {0, 1}, {0, 1}},
    {AnchorPresets::TopCenter, {0.5f, 1}, {0.5f, 1}},
    {AnchorPresets::TopRight, {1, 1}, {1, 1}},
    {AnchorPresets::MiddleLeft, {0, 0.5f}, {0, 0.5f}},
    {AnchorPresets::MiddleCenter, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {AnchorPresets::MiddleRight, {1, 0.5f}, {1, 0.5f}},
    {AnchorPresets::BottomLeft, {0, 0}, {0, 0}},
    {AnchorPresets::BottomCenter, {0.5f, 0}, {0.5f, 0}},
    {AnchorPresets::BottomRight, {1, 0}, {1, 0}},
    {AnchorPresets::VertStretchLeft, {0, 0}, {0, 1}},
    {AnchorPresets::VertStretchRight, {1, 0}, {1, 1}},
    {AnchorPresets::VertStretchCenter, {0.5f, 0}, {0.5f, 1}},
    {AnchorPresets::HorStretchTop, {0, 1}, {1, 1}},
    {AnchorPresets::HorStretchMiddle, {0, 0.5f}, {1, 0.5f}},
    {AnchorPresets::HorStretchBottom, {0, 0}, {1, 0}},
    {AnchorPresets::StretchAll, {0, 0}, {1, 1}},
};

}  // namespace

TEST_F(Screen, SetAnchorFollowsThePresetTableAndReadsBack) {
  RectTransform& rt = rect(*canvas, "r", {10, 10});
  // One rect goes through the whole table, so a preset that set just one of the two anchors would
  // be caught by values left from the row before.
  for (const AnchorCase& c : kAnchorTable) {
    RectTransformExtensions::SetAnchor(rt, c.preset, 12, -34);
    const int v = static_cast<int>(c.preset);
    EXPECT_EQ(rt.anchor_min(), c.min) << "preset " << v;
    EXPECT_EQ(rt.anchor_max(), c.max) << "preset " << v;
    EXPECT_EQ(rt.anchored_position(), (Vec2{12, -34})) << "preset " << v;
    EXPECT_EQ(RectTransformExtensions::GetAnchorPresets(rt), c.preset) << "round trip of preset " << v;
  }
}

TEST_F(Screen, BottomStretchAndUnknownPresetsOnlyMove) {
  RectTransform& rt = rect(*canvas, "r", {10, 10});
  // Starting from TopRight makes untouched anchors recognisable as (1, 1) after both calls.
  RectTransformExtensions::SetAnchor(rt, AnchorPresets::TopRight);
  for (AnchorPresets p : {AnchorPresets::BottomStretch, static_cast<AnchorPresets>(42)}) {
    RectTransformExtensions::SetAnchor(rt, p, 5, 6);
    EXPECT_EQ(rt.anchor_min(), (Vec2{1, 1}));
    EXPECT_EQ(rt.anchor_max(), (Vec2{1, 1}));
    EXPECT_EQ(rt.anchored_position(), (Vec2{5, 6}));
  }
  rt.set_anchors({0.2f, 0.3f}, {0.4f, 0.9f});
  // MiddleCenter is also the fallback, so a caller can't tell an unrecognised pair from a truly
  // centred rect.
  EXPECT_EQ(RectTransformExtensions::GetAnchorPresets(rt), AnchorPresets::MiddleCenter) << "unrecognised pair";
}

TEST_F(Screen, PivotPresetsRoundTripWithinTolerance) {
  RectTransform& rt = rect(*canvas, "r", {10, 10});
  // The cast relies on the nine pivot presets being numbered 0 to 8 without gaps.
  for (int i = 0; i < 9; ++i) {
    RectTransformExtensions::SetPivot(rt, static_cast<PivotPresets>(i));
    EXPECT_EQ(static_cast<int>(RectTransformExtensions::GetPivotPresets(rt)), i);
  }
  rt.set_pivot({1.0f + 1e-6f, 0.0f});  // squared distance 1e-12: still BottomRight
  EXPECT_EQ(RectTransformExtensions::GetPivotPresets(rt), PivotPresets::BottomRight);
  // Off by 0.001, a squared distance of about 1e-6, which is already too far to match, so the
  // fallback MiddleCenter comes back.
  rt.set_pivot({1.0f - 1e-3f, 0.0f});
  EXPECT_EQ(RectTransformExtensions::GetPivotPresets(rt), PivotPresets::MiddleCenter);
  // The two setters are called in turn to show that setting y keeps the x of 7.
  RectTransformExtension::SetAnchoredPositionX(rt, 7);
  RectTransformExtension::SetAnchoredPositionY(rt, 8);
  EXPECT_EQ(rt.anchored_position(), (Vec2{7, 8}));
}

TEST_F(Screen, FindChildTransformSearchesSelfThenDepthFirstAndWarnsWhenMissing) {
  Node& hall = canvas->add_child("Hall");
  Node& a = hall.add_child("A");
  Node& deep = a.add_child("X");
  // This second X is nearer to the root but comes after A, so a breadth-first search would return
  // it instead of the deeper one.
  hall.add_child("X");
  EXPECT_EQ(RectTransformExtension::FindChildTransform(hall, "Hall"), &hall) << "its own name matches";
  EXPECT_EQ(RectTransformExtension::FindChildTransform(hall, "X"), &deep) << "depth first: A's child before B";

  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  // The pattern keeps just the message text, without time or level, so the captured line can be
  // compared directly.
  sink->set_pattern("%v");
  spdlog::default_logger()->sinks().push_back(sink);
  EXPECT_EQ(RectTransformExtension::FindChildTransform(hall, "Nope"), nullptr);
  auto& sinks = spdlog::default_logger()->sinks();
  // Removes the sink pushed above so that later tests don't log into it. The local shared pointer
  // keeps its buffer readable afterwards.
  sinks.pop_back();
  auto lines = sink->last_formatted();
  // Exactly one line: the search visits several nodes but warns once for the whole lookup, not
  // once per node.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Hall里找不到名为Nope的子对象"), std::string::npos) << lines[0];

  auto* g = RectTransformExtension::GetOrAddComponentInChildren<engine::CanvasGroup>(hall, "A");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(RectTransformExtension::GetOrAddComponentInChildren<engine::CanvasGroup>(hall, "A"), g) << "found, not added twice";
}

TEST_F(Screen, PanelAppearanceShowsAndHides) {
  Node& panel = canvas->add_child("Panel");
  // The second argument shows or hides the panel; the third decides whether a hidden panel's node
  // stays active. The panel has no CanvasGroup yet, so this call has to add one.
  RectTransformExtension::PanelAppearance(panel, true, false);
  auto* g = panel.get_component<engine::CanvasGroup>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->alpha, 1.0f);
  EXPECT_TRUE(g->blocks_raycasts);
  RectTransformExtension::PanelAppearance(panel, false, true);
  EXPECT_TRUE(panel.active_self()) << "kept enabled when asked";
  EXPECT_EQ(g->alpha, 0.0f);
  EXPECT_FALSE(g->blocks_raycasts);
  RectTransformExtension::PanelAppearance(panel, false, false);
  EXPECT_FALSE(panel.active_self());
}

TEST_F(Screen, CanvasGroupExtendFadesAndOnlyTheOpenPanelTakesTaps) {
  Node& panel = canvas->add_child("LoadHallPanel");
  // Adding the component also supplies the CanvasGroup and puts it in the closed state,
  // transparent and letting taps through.
  auto& fade = panel.add_component<CanvasGroupExtend>();
  engine::CanvasGroup* g = panel.get_component<engine::CanvasGroup>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->alpha, 0.0f);
  EXPECT_FALSE(g->blocks_raycasts);
  int opened = 0, closed = 0;
  fade.Open = [&] { ++opened; };
  fade.Close = [&] { ++closed; };
  fade.OpenCanvasGroup();
  // The callback has run by the time OpenCanvasGroup returns, and taps are blocked at once, before
  // the fade has moved.
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(g->blocks_raycasts);
  tweens.step(0.1f);
  // Half the alpha after 0.1 s and all of it after 0.2 s: the fade takes 0.2 s.
  EXPECT_NEAR(g->alpha, 0.5f, 1e-5);
  tweens.step(0.1f);
  EXPECT_FLOAT_EQ(g->alpha, 1.0f);
  fade.CloseCanvasGroup();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(g->blocks_raycasts) << "a closing panel lets taps through at once";
  tweens.step(0.2f);
  EXPECT_FLOAT_EQ(g->alpha, 0.0f);
  EXPECT_FALSE(g->blocks_raycasts) << "and the hidden panel never swallows taps";
}

TEST(SizeManagerScale, ShrinksOnlyScreensSmallerThanTheReference) {
  struct Case {
    float w, h, s;
  };
  // The expected scale is the smallest of w / 1080, h / 2359 and 1. For 720 x 1600 the ratios are
  // 0.667 and 0.678, so width decides; for 1080 x 1920 they are 1 and 0.814, so height does.
  const Case cases[] = {
      {1080, 2359, 1.0f}, {1440, 3200, 1.0f}, {2000, 2400, 1.0f}, {720, 1600, 720.0f / 1080.0f}, {1080, 1920, 1920.0f / 2359.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(SizeManager::ScaleFor(c.w, c.h), c.s, 1e-6) << c.w << "x" << c.h;
  EXPECT_NEAR(SizeManager::ScaleFor(720, 1600), 0.6667f, 1e-4);
}

TEST_F(Screen, SizeManagerSizesPagesAndInsetsTheTopBar) {
  engine::Device::get().set_screen_size(720, 1600);
  // The rect is x, y, width, height with y counted from the bottom: it spans 48 to 1520, leaving
  // 80 px above.
  engine::Device::get().set_safe_area({0, 48, 720, 1600 - 48 - 80});  // 80 px notch at the top, 48 px bar at the bottom
  // The screen has changed since the fixture was built, so layout is invalidated before hall_size
  // is read below.
  RectTransform::invalidate_all();
  Node& hall = canvas->add_child("Hall");
  auto& hrt = hall.add_component<RectTransform>();
  hrt.set_anchors({0, 0}, {1, 1});
  hrt.set_size_delta({0, 0});
  Vec2 hall_size = hrt.size();
  auto& sm = hall.add_component<SizeManager>();
  RectTransform& pages = rect(hall, "Pages", {1, 1});
  pages.set_anchored_position({0, 20});
  RectTransform& scroll = rect(pages.node(), "ScrollView", {1, 1});
  scroll.set_anchored_position({0, 50});
  RectTransform& other = rect(hall, "Setting", {1, 1});
  RectTransform& top = rect(hall, "TopItems", {1, 150});
  top.set_anchors({0, 1}, {1, 1});
  top.set_pivot({0.5f, 1});
  Vec2 top_offset_min = top.offset_min();
  RectTransform& bottom = rect(hall, "BottomItems", {hall_size.x, 200});
  RectTransform& icon = rect(hall, "Icon", {100, 100});
  // The lists can be filled after the component was added because the pass waits for the first
  // step.
  sm.list = {&scroll, &other, &top};
  sm.btmItem = &bottom;
  sm.needToScaleX = {&icon};
  eng.step();  // start() runs the pass

  EXPECT_FLOAT_EQ(scroll.size_delta().x, hall_size.x);
  // The page loses the 200 of the bottom bar and gains its own y offset of 50 and its parent's 20,
  // a net 130 less than the hall.
  EXPECT_FLOAT_EQ(scroll.size_delta().y, hall_size.y - 200 + 50 + 20);
  EXPECT_EQ(other.size_delta(), hall_size);
  const float R = 2340;  // the canvas reference height
  // Pixels become canvas units by their share of the screen height: 80 / 1600 * 2340 = 117 at the
  // top and 48 / 1600 * 2340 = 70.2 at the bottom.
  EXPECT_NEAR(sm.topUnits, 80.0f / 1600.0f * R, 1e-3);
  EXPECT_NEAR(sm.bottomUnits, 48.0f / 1600.0f * R, 1e-3);
  EXPECT_NEAR(top.offset_max().y, -sm.topUnits, 1e-3);
  // The upper edge comes down to -117 while the lower one holds, so the bar gets thinner instead
  // of sliding down.
  EXPECT_NEAR(top.offset_min().y, top_offset_min.y, 1e-3) << "the lower offset stays";
  EXPECT_NEAR(icon.scale().x, 720.0f / 1080.0f, 1e-5);
  EXPECT_FLOAT_EQ(icon.scale().y, 1.0f);
}

TEST_F(Screen, NoNotchLeavesTheTopBarInPlace) {
  Node& hall = canvas->add_child("Hall");
  hall.add_component<RectTransform>().set_size_delta({1080, 2340});
  auto& sm = hall.add_component<SizeManager>();
  RectTransform& top = rect(hall, "TopItems", {1080, 150});
  top.set_anchors({0, 1}, {1, 1});
  top.set_pivot({0.5f, 1});
  top.set_anchored_position({0, 0});
  Vec2 before = top.offset_max();
  sm.list = {&top};
  // Apply() is called directly, without a step. btmItem and needToScaleX are left unset, so the
  // pass must also cope without them.
  sm.Apply();
  EXPECT_EQ(sm.topUnits, 0.0f);
  EXPECT_NEAR(top.offset_max().y, before.y, 1e-4);
}

TEST_F(Screen, SizeFitterSumsItemWidthsAtTheEndOfTheFrame) {
  Node& row = canvas->add_child("Row");
  row.add_component<RectTransform>().set_size_delta({500, 80});
  RectTransform& a = rect(row, "a", {100, 10});
  rect(a.node(), "a_icon", {30, 10});  // depth first, the icon comes before b
  rect(row, "b", {150, 10});
  // Falls outside the first three descendants; counting it would give a width of 480 instead of
  // 280.
  rect(row, "c", {200, 10});
  // The row is switched off while the fitter is added, so that switching it on, with all children
  // present, is what starts the wait.
  row.set_active(false);
  row.add_component<SizeFitter>();
  row.set_active(true);  // enabling starts the wait
  auto& rt = *row.get_component<RectTransform>();
  EXPECT_EQ(rt.size_delta(), (Vec2{500, 80})) << "nothing before the end of the frame";
  eng.step();
  // Row + first three descendants (a, a_icon, b), minus the row itself.
  EXPECT_EQ(rt.size_delta(), (Vec2{100 + 30 + 150, 100}));
}

TEST_F(Screen, SpinnerTurnsOneDegreePerFrameAndHidePanelHides) {
  Node& spinner = canvas->add_child("Loading");
  auto& rt = spinner.add_component<RectTransform>();
  spinner.add_component<CircleRotateZ>();
  for (int i = 0; i < 3; ++i) eng.step();
  EXPECT_FLOAT_EQ(rt.rotation_deg(), -3.0f);
  // 403 frames in total would reach -403 degrees without wrapping; one full turn taken off leaves
  // -43.
  for (int i = 0; i < 400; ++i) eng.step();
  EXPECT_GT(rt.rotation_deg(), -360.0f) << "kept within one turn";
  auto& hide = spinner.add_component<HidePanel>();
  // DeActive switches off the node the component sits on.
  hide.DeActive();
  EXPECT_FALSE(spinner.active_self());
}
