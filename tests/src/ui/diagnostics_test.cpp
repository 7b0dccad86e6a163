/*
 * Checks a gradient mesh modifier, a frame-rate counter and a log viewer launcher on real engine
 * nodes. The base fixture builds an engine on a manual clock with an input system and a canvas
 * node; the gradient fixture hangs a text node carrying the modifier below it. Most tests pass
 * meshes, tap times or frame times straight to the component, so results don't depend on real
 * time. The test that sends taps through the input system instead steps the engine, which delivers
 * the taps and supplies the time.
 */
#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/ui/my_reporter_launcher.hpp"
#include "src/ui/show_fps.hpp"
#include "src/ui/text_gradient.hpp"

using namespace cadenza;
using engine::Color;
using engine::UiVertex;
using engine::Vec2;

namespace {

struct Diag : ::testing::Test {
  engine::ManualClock clock{0.1};
  engine::Engine eng{clock};
  engine::UiInput input;
  engine::Node* canvas = nullptr;
  Diag() {
    engine::Device::get().set_screen_size(540, 1170);
    eng.add_system(engine::Phase::Input, input);
    canvas = &eng.persistent().create("Diagnostics");
    canvas->add_component<engine::RectTransform>();
    canvas->add_component<engine::Canvas>();
  }
  // The destructor body runs before the members are destroyed, so the input system is unregistered
  // while both it and the engine are still alive.
  ~Diag() override { eng.remove_system(input); }
};

// One glyph quad: two triangles over x 0..100, y 0..10.
engine::VertexStream quad() {
  auto v = [](float x, float y) { return UiVertex{{x, y}, Color::white(), {0, 0}}; };
  // Index 0 is the corner with minimum x and y, 1 has maximum y on the left, 4 has maximum x at
  // minimum y. The tests pick these to look at one axis at a time.
  return {v(0, 0), v(0, 10), v(100, 10), v(100, 10), v(100, 0), v(0, 0)};
}

struct GradientFixture : Diag {
  TextGradient* g = nullptr;
  GradientFixture() {
    engine::Node& n = canvas->add_child("Name");
    n.add_component<engine::RectTransform>();
    n.add_component<engine::Text>("Name");
    g = &n.add_component<TextGradient>();
    // Red and blue differ from each other and from the white of quad(), so a vertex left
    // uncoloured can't pass for a gradient end.
    g->topColor = {1, 0, 0, 1};
    g->bottomColor = {0, 0, 1, 1};
  }
};

}  // namespace

TEST_F(GradientFixture, VerticalGivesTheLowestVerticesTheTopColour) {
  auto v = quad();
  g->gradientDirection = GradientDirection::Vertical;
  g->modify_mesh(v);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].color, g->topColor) << "y = minY";
  EXPECT_EQ(v[1].color, g->bottomColor) << "y = maxY";
}

TEST_F(GradientFixture, HorizontalAndDiagonalPositions) {
  auto v = quad();
  g->gradientDirection = GradientDirection::Horizontal;
  g->modify_mesh(v);
  EXPECT_EQ(v[0].color, g->topColor);
  // v[4] has the same y as v[0], so the different colour can come only from x.
  EXPECT_EQ(v[4].color, g->bottomColor);
  // Diagonal: u = 0.7 x' + 1.5 (1 - y'), clamped.
  Vec2 mn{0, 0}, mx{100, 10};
  // Both diagonal directions are expected to give the same positions. For {50, 8}, x' = 0.5 and y'
  // = 0.8, so u = 0.7 * 0.5 + 1.5 * 0.2 = 0.65.
  for (GradientDirection d : {GradientDirection::LeftUpToRightDown, GradientDirection::LeftDownToRightUp}) {
    EXPECT_FLOAT_EQ(TextGradient::Position(d, {0, 10}, mn, mx), 0.0f);
    EXPECT_FLOAT_EQ(TextGradient::Position(d, {100, 10}, mn, mx), 0.7f);
    EXPECT_FLOAT_EQ(TextGradient::Position(d, {0, 0}, mn, mx), 1.0f) << "1.5 clamps to 1";
    EXPECT_NEAR(TextGradient::Position(d, {50, 8}, mn, mx), 0.35f + 0.3f, 1e-6);
  }
  // Minimum and maximum y are both 5 here; a zero height must give position 0 instead of a
  // division by zero.
  EXPECT_FLOAT_EQ(TextGradient::Position(GradientDirection::Vertical, {5, 5}, {0, 5}, {10, 5}), 0.0f) << "flat text";
}

TEST_F(GradientFixture, ShadowIsOneCopyDrawnFirstWhateverEffectTimes) {
  auto v = quad();
  g->useEffect = true;
  g->EffectTimes = 3;
  g->gradientDirection = GradientDirection::Vertical;
  g->modify_mesh(v);
  // Six vertices become twelve: the shifted shadow fills 0 to 5 and the text moves to 6 to 11,
  // where later triangles cover earlier ones. EffectTimes = 3 would give 24 if it counted layers.
  ASSERT_EQ(v.size(), 12u) << "one shadow layer";
  auto original = quad();
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].position, original[i].position + g->effectDistance) << i;
    EXPECT_EQ(v[i].color, g->effectColor) << i;
    EXPECT_EQ(v[6 + i].position, original[i].position) << "the text, on top";
  }
  EXPECT_EQ(v[6].color, g->topColor);
}

TEST_F(GradientFixture, AlternatePairAndInactiveOrEmptyText) {
  auto v = quad();
  g->useAlternateColors = true;
  // The direction is left at its default, and v[0] sits at position 0 for both Vertical and
  // Horizontal.
  g->modify_mesh(v);
  EXPECT_EQ(v[0].color, g->alternateTopColor);
  g->set_enabled(false);
  auto w = quad();
  g->modify_mesh(w);
  EXPECT_EQ(w[0].color, Color::white()) << "switched off: untouched";
  g->set_enabled(true);
  engine::VertexStream empty;
  g->modify_mesh(empty);
  EXPECT_TRUE(empty.empty());
  // Reached through the engine hook the renderer calls.
  auto x = quad();
  engine::apply_mesh_modifiers(g->node(), x);
  EXPECT_EQ(x[0].color, g->alternateTopColor);
}

TEST_F(Diag, TenQuickCornerTapsTurnTheCounterOn) {
  auto& fps = canvas->add_component<ShowFPS>();
  const Vec2 corner{0.1f, 0.9f};
  double t = 0;
  for (int i = 0; i < 9; ++i) fps.OnTap(corner, t += 0.3);
  EXPECT_FALSE(fps.IsOn());
  fps.OnTap({0.5f, 0.5f}, t += 0.1);  // elsewhere: start again
  EXPECT_EQ(fps.CountedTaps(), 0);
  for (int i = 0; i < 9; ++i) fps.OnTap(corner, t += 0.3);
  // A gap of 0.5 s breaks the run, while 0.49 s keeps it. This tap is therefore number one, and
  // the nine that follow reach ten.
  fps.OnTap(corner, t += 0.5);  // too slow: this one starts a new count
  EXPECT_EQ(fps.CountedTaps(), 1);
  for (int i = 0; i < 9; ++i) fps.OnTap(corner, t += 0.49);
  EXPECT_TRUE(fps.IsOn());
  // A second counter is off while the first is on, so the state isn't shared between them.
  EXPECT_FALSE(ShowFPS().IsOn());
  // The corner is x < 25 % and y > 80 % (y up): these do not count.
  auto& other = canvas->add_child("x").add_component<ShowFPS>();
  // The first two points lie exactly on the 0.25 and 0.8 limits, which are outside the corner.
  for (Vec2 p : {Vec2{0.25f, 0.9f}, Vec2{0.1f, 0.8f}, Vec2{0.1f, 0.1f}}) {
    other.OnTap(p, 0);
    EXPECT_EQ(other.CountedTaps(), 0) << p.x << "," << p.y;
  }
}

TEST_F(Diag, CounterMeasuresOneSecondWindowsToOneDecimal) {
  auto& fps = canvas->add_component<ShowFPS>();
  for (int i = 0; i < 10; ++i) fps.OnTap({0.0f, 1.0f}, 0.1 * i);
  ASSERT_TRUE(fps.IsOn());
  for (int i = 0; i < 3; ++i) fps.CountFrame(0.25f);
  EXPECT_FLOAT_EQ(fps.Fps(), 0.0f) << "nothing until a whole second is counted";
  fps.CountFrame(0.25f);
  EXPECT_FLOAT_EQ(fps.Fps(), 4.0f);
  // The new window starts from zero: 23 frames make 0.966 s, the 24th completes it, and 23.81 is
  // rounded to 23.8.
  for (int i = 0; i < 24; ++i) fps.CountFrame(0.042f);  // 24 frames over 1.008 s = 23.81 fps
  EXPECT_FLOAT_EQ(fps.Fps(), 23.8f);
}

TEST_F(Diag, CornerTapsThroughTheInputSystemCount) {
  auto& fps = canvas->add_component<ShowFPS>();
  for (int i = 0; i < 10; ++i) {
    // On the 540 x 1170 screen this is x = 0.019 and, with y turned upwards, about 0.991, well
    // inside the corner. Steps are 0.1 s apart, quick enough to count.
    input.events().pointer_down(0, 10, 10);  // window pixels from the top-left
    input.events().pointer_up(0, 10, 10);
    eng.step();
  }
  EXPECT_TRUE(fps.IsOn());
  // Twelve steps make 1.2 s, enough to complete a one-second window.
  for (int i = 0; i < 12; ++i) eng.step();
  EXPECT_FLOAT_EQ(fps.Fps(), 10.0f) << "the 0.1 s manual clock runs at 10 frames a second";
}

TEST_F(Diag, ThreeQuickPressesOpenTheLogViewer) {
  auto& launcher = canvas->add_component<MyReporterLauncher>();
  ASSERT_NE(launcher.Button(), nullptr);
  EXPECT_EQ(launcher.Button()->name(), "看Log");
  Vec2 size = launcher.Button()->get_component<engine::RectTransform>()->world_rect().size();
  EXPECT_FLOAT_EQ(size.x, 400) << "200 px at the default half scale";
  EXPECT_FLOAT_EQ(size.y, 100);
  launcher.Press(1.0);
  launcher.Press(2.0);
  // This late press counts as the first of a new run, so those at 4.0 and 5.0 are the second and
  // third.
  launcher.Press(3.6);  // 1.6 s later: the count starts again
  EXPECT_FALSE(launcher.ViewerOpen());
  launcher.Press(4.0);
  // Logged while the viewer is still closed, so the launcher must collect lines before it opens.
  spdlog::info("log viewer line");
  launcher.Press(5.0);
  EXPECT_TRUE(launcher.ViewerOpen());
  EXPECT_TRUE(launcher.Viewer()->active_self());
  EXPECT_FALSE(launcher.Button()->active_self()) << "the button is drawn only while the viewer is closed";
  bool found = false;
  for (const auto& l : launcher.RecentLines()) found = found || l.find("log viewer line") != std::string::npos;
  EXPECT_TRUE(found);
  launcher.CloseViewer();
  EXPECT_TRUE(launcher.Button()->active_self());
}
