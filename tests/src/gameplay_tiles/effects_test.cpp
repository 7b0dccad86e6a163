// The small effects: the click effect's pooling, the shake's curve, the Bézier sampler.
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/image.hpp"
#include "src/gameplay/audio_visualization_2d.hpp"
#include "src/gameplay/hit_effects.hpp"
#include "tiles_fixture.hpp"

using namespace cadenza;

namespace {

using Effects = cadenza::test::TilesFixture;

TEST_F(Effects, ClickEffectReusesOneEffectAndPoolsItAfterTwoSeconds) {
  engine::Node& panel = eng->scene().create("panel");
  auto& fx = panel.add_component<ClickEffect>();
  engine::PointerEvent e;
  e.position = {100, 200};
  fx.on_pointer_down(e);
  engine::Node* first = fx.current();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->active_self());
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*first).position().x, 100);
  Frames(1);
  Frames(64);  // 1 s
  fx.on_pointer_down(e);  // the one still showing is pooled and taken again
  EXPECT_EQ(fx.current(), first);
  EXPECT_TRUE(first->active_self());
  EXPECT_EQ(panel.child_count(), 1u) << "no second effect was made";
  Frames(70);  // 2.09 s after the first press
  EXPECT_TRUE(first->active_self()) << "the first press's timer does not pool the second showing";
  Frames(60);  // 2.03 s after the second
  EXPECT_FALSE(first->active_self());
  EXPECT_EQ(ObjectPool::Instance()->ParkedCount(ClickEffect::kPoolName), 1u);
}

TEST(ScreenVibration, ShakeCurveShrinksPerCycleAndStopsAtTheEnd) {
  // OffsetAt needs no node: amplitudes are set as Restart would.
  ScreenVibration v;
  v.amplitude = {0.1f, 0.0f, 0.0f};
  v.cycleCount = 2;
  v.cycleTime = 0.2f;
  EXPECT_NEAR(v.OffsetAt(0.05f)[0], 0.1f, 1e-6) << "quarter cycle, full amplitude";
  EXPECT_NEAR(v.OffsetAt(0.25f)[0], 0.05f, 1e-6) << "second cycle at half amplitude";
  EXPECT_EQ(v.OffsetAt(0.4f)[0], 0.0f) << "over";
  v.fixedAmplitude = true;
  EXPECT_NEAR(v.OffsetAt(0.25f)[0], 0.1f, 1e-6);
  v.bothDirections = false;
  EXPECT_NEAR(v.OffsetAt(0.1f)[0], 0.1f, 1e-6) << "one direction: the peak comes at half a cycle";
}

TEST(PointPath, SamplesTheQuadraticCurveEndingAtTheLastPoint) {
  auto pts = GetPointPath({0, 0}, {50, 100}, {100, 0});
  ASSERT_EQ(pts.size(), 10u);
  EXPECT_FLOAT_EQ(pts[4].x, 50);  // t = 0.5
  EXPECT_FLOAT_EQ(pts[4].y, 50);
  EXPECT_FLOAT_EQ(pts.back().x, 100);
  EXPECT_FLOAT_EQ(pts.back().y, 0);
  EXPECT_TRUE(GetPointPath({0, 0}, {1, 1}, {2, 2}, 0).empty());
}

}  // namespace

namespace {

TEST(Spectrum, BarTargetsMirrorTheLowBinsAndBoostTheLastQuarter) {
  AudioVisualization2D v;  // LerpNum 50
  struct Case {
    int i;
    float s, target;
  } cases[] = {{0, 0.1f, 0.15625f},   // 0.25 × 50 × 1/8 × s
               {1, 0.1f, 0.3625f},    // (0.5 + 0.25 × 50 × 2/8) × s
               {6, 0.1f, 0.3625f},    // mirrored: (n − 1 − i) = 1
               {7, 0.1f, 0.78125f},   // mirrored bin 0, × 5 past 3/4 of the row
               {4, 0.1f, 1.0f},       // clamped
               {2, -1.0f, 0.0f}};     // never below empty
  for (const Case& k : cases) EXPECT_NEAR(v.BarTarget(k.i, 8, k.s), k.target, 1e-5) << "bar " << k.i;
}

using SpectrumBars = cadenza::test::TilesFixture;

TEST_F(SpectrumBars, BarsEaseTowardsTheirTargetsEachFrame) {
  engine::Node& n = eng->scene().create("bars");
  std::vector<engine::Image*> bars;
  for (int i = 0; i < 8; ++i) bars.push_back(&n.add_child("bar").add_component<engine::Image>());
  auto& v = n.add_component<AudioVisualization2D>();
  v.spectrumSource = [](std::vector<float>& out) { std::fill(out.begin(), out.end(), 0.1f); };
  for (auto* b : bars) b->set_fill_amount(0);
  Frames(2);  // start, then one frame of 1/64 s: fill moves 12/64 of the way
  EXPECT_EQ(v._uiList.size(), 8u) << "all child images when none were given";
  EXPECT_NEAR(bars[1]->fill_amount(), 0.3625f * 12.0f / 64.0f, 1e-5);
  Frames(200);
  EXPECT_NEAR(bars[1]->fill_amount(), 0.3625f, 1e-3);
  v.Mute();
  EXPECT_EQ(bars[1]->fill_amount(), 0.0f);
}

}  // namespace
