// Draws small UI trees with the headless back end and checks the pixels.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/demo/engine_demo.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/mesh.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

constexpr int kW = 200;
constexpr int kH = 100;
// Colours are ARGB with full alpha, and tests compare whole pixels, so a blended edge pixel equals
// none of them.
constexpr Uint32 kBlack = 0xFF000000u;
constexpr Uint32 kRed = 0xFFFF0000u;
constexpr Uint32 kBlue = 0xFF0000FFu;
constexpr Uint32 kGreen = 0xFF00FF00u;

int red(Uint32 p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(Uint32 p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(Uint32 p) { return static_cast<int>(p & 0xFF); }

// The surface comes from SDL_CreateRGBSurfaceWithFormat, so whoever ends up holding it has to
// release it with SDL_FreeSurface.
SDL_Surface* solid(int w, int h, Uint32 argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, argb);
  return s;
}

// One canvas whose units are window pixels (reference size = window size), y up.
class UiRenderTest : public ::testing::Test {
 protected:
  // The device is shared by the whole process and another test here sets it to 540 x 1170, so the
  // size is set again for each test. Cached layout is dropped after that, and the scene must be
  // loaded before nodes can be created in it.
  void SetUp() override {
    engine::Device::get().set_screen_size(kW, kH);
    engine::RectTransform::invalidate_all();
    eng.register_scene("Test", [](engine::Scene&) {});
    eng.load_scene_now("Test");
    canvas_node = &eng.scene().create("Canvas");
    auto& canvas = canvas_node->add_component<engine::Canvas>();
    canvas.reference_size = {kW, kH};
  }

  // Anchors and pivot all sit at the lower left corner. The anchored position is then the offset
  // of the node's corner from its parent's corner, and the size delta is the plain size. A
  // rectangle {5, 5, 10, 10} under a parent at (10, 10) therefore covers 15..25 on both axes.
  engine::Node& place(engine::Node& parent, const char* name, engine::Rect r) {
    engine::Node& n = parent.add_child(name);
    auto& rt = engine::rect_transform_of(n);
    rt.set_anchors({0, 0}, {0, 0});
    rt.set_pivot({0, 0});
    rt.set_anchored_position({r.x, r.y});
    rt.set_size_delta({r.width, r.height});
    return n;
  }
  engine::Image& image(engine::Node& parent, const char* name, engine::Rect r, engine::Color c) {
    auto& img = place(parent, name, r).add_component<engine::Image>();
    img.color = c;
    return img;
  }
  engine::Image& image(engine::Rect r, engine::Color c) { return image(*canvas_node, "Image", r, c); }
  // Canvas point (y up) to the pixel there.
  Uint32 at(int x, int y) { return backend.pixel(x, kH - 1 - y); }
  // Counts exact matches over half-open ranges: {50, 20, 40, 30} visits x 50..89 and y 20..49. The
  // rectangle is in canvas units with y up, and at() turns each row over.
  int count(engine::Rect r, Uint32 argb) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) n += at(x, y) == argb;
    return n;
  }
  // Draws at once, without the render system being attached to the engine or a frame being run.
  void draw() { render.draw_now(); }

  // The order of these members matters: the engine is built from the clock and the render system
  // from the back end, so each must come after what it uses.
  engine::ManualClock clock;
  engine::Engine eng{clock};
  engine::HeadlessBackend backend{kW, kH};
  engine::RenderSystem render{backend};
  engine::Node* canvas_node = nullptr;
  const engine::Color kRedC{1, 0, 0, 1};
  const engine::Color kBlueC{0, 0, 1, 1};
};

TEST_F(UiRenderTest, ImageFillsItsRectangleAndNothingElse) {
  image({50, 20, 40, 30}, kRedC);
  draw();
  // The same total inside the rectangle and over the whole window means that no red lies outside.
  // The four points below are the first pixels beyond each edge.
  EXPECT_EQ(count({50, 20, 40, 30}, kRed), 40 * 30);
  EXPECT_EQ(count({0, 0, kW, kH}, kRed), 40 * 30);
  EXPECT_EQ(at(49, 30), kBlack);
  EXPECT_EQ(at(90, 30), kBlack);
  EXPECT_EQ(at(60, 19), kBlack);
  EXPECT_EQ(at(60, 50), kBlack);
}

TEST_F(UiRenderTest, LaterSiblingsAndChildrenDrawOnTop) {
  auto& first = image({10, 10, 60, 60}, kRedC);
  // The two siblings overlap in x 40..70, y 40..70, so the point (50, 50) shows which was drawn
  // last.
  image({40, 40, 60, 40}, kBlueC);
  image(first.node(), "Child", {5, 5, 10, 10}, {0, 1, 0, 1});
  draw();
  EXPECT_EQ(at(12, 30), kRed);
  EXPECT_EQ(at(50, 50), kBlue);   // the later sibling covers the overlap
  EXPECT_EQ(at(90, 75), kBlue);
  EXPECT_EQ(at(17, 17), kGreen);  // the child, placed in its parent's rectangle
  EXPECT_EQ(at(26, 17), kRed);
}

// Covers both ways to hide an image: switching off its node, and switching off just the component.
TEST_F(UiRenderTest, InactiveNodesAndDisabledImagesAreNotDrawn) {
  auto& a = image({10, 10, 20, 20}, kRedC);
  auto& b = image({50, 10, 20, 20}, kRedC);
  a.node().set_active(false);
  b.set_enabled(false);
  draw();
  EXPECT_EQ(count({0, 0, kW, kH}, kRed), 0);
}

TEST_F(UiRenderTest, RectMaskClipsDescendantsAndNestedMasksIntersect) {
  engine::Node& outer = place(*canvas_node, "Viewport", {20, 20, 60, 60});
  outer.add_component<engine::RectMask>();
  image(outer, "Big", {-20, -20, kW, kH}, kRedC);  // covers the whole window
  draw();
  EXPECT_EQ(count({0, 0, kW, kH}, kRed), 60 * 60);
  EXPECT_EQ(count({20, 20, 60, 60}, kRed), 60 * 60);

  // A second mask inside clips to the overlap of both.
  engine::Node& inner = place(outer, "Inner", {30, -10, 60, 40});  // canvas 50..110 x 10..50
  inner.add_component<engine::RectMask>();
  // The offset is relative to the inner node at canvas (50, 10), so the image starts at (0, -40)
  // and covers both masks. They share x 50..80 and y 20..50, which gives the 30 x 30 expected
  // below.
  auto& blue_img = image(inner, "Blue", {-50, -50, kW, kH}, kBlueC);
  draw();
  EXPECT_EQ(count({0, 0, kW, kH}, kBlue), 30 * 30);
  EXPECT_EQ(count({50, 20, 30, 30}, kBlue), 30 * 30);
  // Disabling a mask lifts its clip.
  inner.get_component<engine::RectMask>()->set_enabled(false);
  // Both masks have to go: with the outer one still on, blue would stay inside its 60 x 60 area.
  outer.get_component<engine::RectMask>()->set_enabled(false);
  (void)blue_img;
  draw();
  EXPECT_EQ(count({0, 0, kW, kH}, kBlue), kW * 60);  // the image spans canvas y -40..60
}

TEST_F(UiRenderTest, CanvasGroupAlphaMultipliesDownTheTree) {
  engine::Node& g1 = place(*canvas_node, "Group", {0, 0, kW, kH});
  g1.add_component<engine::CanvasGroup>().alpha = 0.5f;
  image(g1, "Half", {10, 10, 40, 40}, kRedC);
  engine::Node& g2 = place(g1, "Inner", {100, 0, 100, 100});
  g2.add_component<engine::CanvasGroup>().alpha = 0.5f;
  image(g2, "Quarter", {10, 10, 40, 40}, kRedC);
  image({10, 60, 20, 20}, kRedC);  // outside the groups
  draw();
  // Half of 255 is 127.5, and the nested group gives 0.5 * 0.5 * 255 = 63.75. The margin of 2
  // leaves room for rounding.
  EXPECT_NEAR(red(at(30, 30)), 128, 2);
  EXPECT_NEAR(red(at(130, 30)), 64, 2);
  EXPECT_EQ(at(20, 70), kRed);
  // Zero on the outer group also hides the inner image, since 0 * 0.5 is 0, although the inner
  // group's own alpha is unchanged.
  g1.get_component<engine::CanvasGroup>()->alpha = 0.0f;
  draw();
  EXPECT_EQ(at(30, 30), kBlack);
  EXPECT_EQ(at(130, 30), kBlack);
}

TEST_F(UiRenderTest, FilledImagesCoverTheirFillAmount) {
  // One way of filling an 80 x 60 image, whose centre is (40, 30) in its own coordinates. The
  // radial rectangles stay 2 pixels away from the centre lines, where the cut edge runs, so that
  // exact counts hold there.
  struct Case {
    const char* name;
    engine::Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    engine::Rect filled;  // relative to the image; must be red
    engine::Rect empty;   // must stay black
  } cases[] = {
      {"horizontal from left", engine::Image::FillMethod::Horizontal, engine::Image::Left, true, 0.5f, {0, 0, 40, 60}, {40, 0, 40, 60}},
      {"horizontal from right", engine::Image::FillMethod::Horizontal, engine::Image::Right, true, 0.25f, {60, 0, 20, 60}, {0, 0, 60, 60}},
      {"vertical from bottom", engine::Image::FillMethod::Vertical, engine::Image::Bottom, true, 0.5f, {0, 0, 80, 30}, {0, 30, 80, 30}},
      {"vertical from top", engine::Image::FillMethod::Vertical, engine::Image::Top, true, 0.5f, {0, 30, 80, 30}, {0, 0, 80, 30}},
      // Radial from the top, clockwise, a quarter: the upper right quadrant.
      {"radial quarter", engine::Image::FillMethod::Radial360, engine::Image::Top360, true, 0.25f, {42, 32, 36, 26}, {0, 0, 38, 60}},
      {"radial quarter anticlockwise", engine::Image::FillMethod::Radial360, engine::Image::Top360, false, 0.25f, {2, 32, 36, 26}, {42, 0, 38, 60}},
      // Half from the bottom, clockwise: the left half.
      {"radial half", engine::Image::FillMethod::Radial360, engine::Image::Bottom360, true, 0.5f, {2, 2, 36, 56}, {42, 0, 38, 60}},
  };
  for (const auto& c : cases) {
    auto& img = image({60, 20, 80, 60}, kRedC);
    img.type = engine::Image::Type::Filled;
    img.fill_method = c.method;
    img.fill_origin = c.origin;
    img.fill_clockwise = c.clockwise;
    img.set_fill_amount(c.amount);
    draw();
    // Moves the case's rectangles from image coordinates to the canvas, where the image's corner
    // is at (60, 20).
    const engine::Rect f{60 + c.filled.x, 20 + c.filled.y, c.filled.width, c.filled.height};
    const engine::Rect e{60 + c.empty.x, 20 + c.empty.y, c.empty.width, c.empty.height};
    EXPECT_EQ(count(f, kRed), static_cast<int>(f.width * f.height)) << c.name;
    EXPECT_EQ(count(e, kRed), 0) << c.name;
    // The whole image: the covered share matches the amount (edges rasterise to a pixel or so).
    const int covered = count({60, 20, 80, 60}, kRed);
    // Catches red in places that neither rectangle covers, such as the lower right quadrant of the
    // first radial case. A quarter of 4800 pixels is 1200, and the margin of 140 is one row plus
    // one column.
    EXPECT_NEAR(covered, c.amount * 80 * 60, 80 + 60) << c.name;
    // The cases share one place on the canvas. An image left over from the previous case would
    // show red in the area that the next one expects to be empty, so the node must be gone before
    // the next draw.
    img.node().destroy();
    eng.step();  // deferred destruction
  }
}

TEST_F(UiRenderTest, SlicedImageKeepsCornersAndStretchesTheMiddle) {
  // 30 x 30 texture, 10 px borders: green corners, blue edges, red middle.
  SDL_Surface* s = solid(30, 30, kBlue);
  // SDL counts y downwards and the canvas upwards, but the pattern is the same upside down, so the
  // checks do not depend on that.
  SDL_Rect corners[] = {{0, 0, 10, 10}, {20, 0, 10, 10}, {0, 20, 10, 10}, {20, 20, 10, 10}};
  for (auto& r : corners) SDL_FillRect(s, &r, kGreen);
  SDL_Rect mid{10, 10, 10, 10};
  SDL_FillRect(s, &mid, kRed);
  render.ui().textures().put("panel", s);

  auto& img = image({20, 20, 120, 60}, engine::Color::white());
  img.sprite = engine::Sprite::whole("panel", 30, 30);
  // The borders are in texture pixels and match the painted corners; with other values the
  // stretched parts would take in some green.
  img.sprite.border_left = img.sprite.border_right = img.sprite.border_top = img.sprite.border_bottom = 10;
  img.type = engine::Image::Type::Sliced;
  draw();
  EXPECT_EQ(count({20, 20, 10, 10}, kGreen), 100);   // corners stay 10 x 10
  EXPECT_EQ(count({130, 70, 10, 10}, kGreen), 100);
  EXPECT_EQ(at(35, 25), kBlue);                      // bottom edge, next to the corner
  EXPECT_EQ(at(80, 75), kBlue);                      // top edge
  // The image covers x 20..140, y 20..80, so the middle is 100 x 40. The count leaves out a rim of
  // one pixel where it meets the edges.
  EXPECT_EQ(count({31, 31, 98, 38}, kRed), 98 * 38); // the middle stretches
  // The same sprite drawn Simple scales the corners with the rectangle.
  img.type = engine::Image::Type::Simple;
  draw();
  // Simple scales the texture by 4 across and 2 up, so a corner becomes 40 x 20. This point is 15
  // across and 5 up from the image's corner, which was blue edge before and is green corner now.
  EXPECT_EQ(at(35, 25), kGreen);
}

TEST_F(UiRenderTest, SpriteTexturesComeFromResolversAndTintMultiplies) {
  // An empty result means that the resolver does not know the key. The returned id is needed to
  // remove it after the draw, because registration is not tied to the fixture and would otherwise
  // carry over into later tests.
  const int id = engine::add_texture_resolver([](std::string_view key) -> std::optional<engine::TextureData> {
    if (key != "test/white") return std::nullopt;
    engine::TextureData d;
    d.surface = solid(4, 4, 0xFFFFFFFFu);
    return d;
  });
  auto& img = image({10, 10, 30, 30}, {0, 1, 0, 1});
  img.sprite = engine::Sprite::whole("test/white", 4, 4);
  // The red tint would show if a sprite without a texture were drawn as a plain rectangle.
  auto& missing = image({60, 10, 30, 30}, kRedC);
  missing.sprite = engine::Sprite::whole("test/not-there", 4, 4);
  draw();
  engine::remove_texture_resolver(id);
  EXPECT_EQ(at(20, 20), kGreen);  // white texture tinted green
  EXPECT_EQ(at(70, 20), kBlack);  // missing art draws nothing
}

TEST_F(UiRenderTest, PngFilesResolveByPathAndDraw) {
  cadenza::test::TempDir dir;
  SDL_Surface* s = solid(8, 8, kBlue);
  ASSERT_EQ(IMG_SavePNG(s, (dir.path() / "blue.png").c_str()), 0);
  // Saving does not take the surface over, so it is still this test's to free.
  SDL_FreeSurface(s);
  auto& img = image({10, 10, 30, 30}, engine::Color::white());
  img.sprite = engine::Sprite::whole((dir.path() / "blue.png").string(), 8, 8);
  auto& by_folder = image({60, 10, 30, 30}, engine::Color::white());
  by_folder.sprite = engine::Sprite::whole("blue", 8, 8);  // folder-relative, ".png" implied
  // Added after the sprites are set but before the draw, which works because the name "blue" is
  // looked up no earlier than drawing. The folder list is cleared afterwards so that later tests
  // do not search this directory.
  engine::add_texture_folder(dir.path());
  draw();
  engine::clear_texture_folders();
  EXPECT_EQ(at(20, 20), kBlue);
  EXPECT_EQ(at(70, 20), kBlue);
}

TEST_F(UiRenderTest, RotationTurnsTheRectangleAboutItsPivot) {
  auto& img = image({60, 40, 80, 20}, kRedC);  // centre (100, 50)
  auto& rt = engine::rect_transform_of(img.node());
  // Moving the pivot changes which point the anchored position places, so the position is set to
  // the centre right after. Turned by 90 degrees about (100, 50), the image covers x 90..110, y
  // 10..90.
  rt.set_pivot({0.5f, 0.5f});
  rt.set_anchored_position({100, 50});
  rt.set_rotation_deg(90);
  draw();
  EXPECT_EQ(at(100, 85), kRed);   // now 20 wide and 80 tall
  EXPECT_EQ(at(100, 15), kRed);
  EXPECT_EQ(at(130, 50), kBlack);
  EXPECT_EQ(at(70, 50), kBlack);
}

TEST_F(UiRenderTest, TextIsDrawnTintedInsideItsRectangle) {
  auto& n = place(*canvas_node, "Label", {20, 20, 160, 60});
  auto& t = n.add_component<engine::Text>("Cadenza 你好");
  t.font_size = 30;
  t.color = {0, 1, 0, 1};
  t.alignment = engine::TextAnchor::MiddleCenter;
  draw();
  int inside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Uint32 p = at(x, y);
      if (p == kBlack) continue;
      EXPECT_TRUE(x >= 20 && x < 180 && y >= 20 && y < 80) << "ink outside at " << x << "," << y;
      // Green blended over black changes the green channel alone, so soft glyph edges must also
      // have no red or blue.
      EXPECT_EQ(red(p), 0);
      EXPECT_EQ(blue(p), 0);
      inside += green(p) > 200;
    }
  // Requires a fair number of nearly solid pixels, since an empty label would pass the checks in
  // the loop.
  EXPECT_GT(inside, 150);
}

// Recolours every vertex: top vertices blue, bottom ones red (a vertical gradient).
class TestGradient : public engine::Component, public engine::MeshModifier {
 public:
  // Lets a test see how many times the modifier ran during a draw.
  int calls = 0;
  // Needs two passes, because the middle height is known only once all vertices have been seen.
  // The bounds start reversed so that the first vertex sets both. A vertex exactly at the middle
  // counts as bottom, so a flat mesh turns red, and an empty one is left as it is.
  void modify_mesh(engine::VertexStream& tris) override {
    ++calls;
    float lo = 1e9f, hi = -1e9f;
    for (const auto& v : tris) {
      lo = std::min(lo, v.position.y);
      hi = std::max(hi, v.position.y);
    }
    for (auto& v : tris) v.color = v.position.y > (lo + hi) / 2 ? engine::Color{0, 0, 1, 1} : engine::Color{1, 0, 0, 1};
  }
};

TEST_F(UiRenderTest, MeshModifiersRecolourTextAndImages) {
  auto& n = place(*canvas_node, "Label", {0, 0, kW, kH});
  auto& t = n.add_component<engine::Text>("HHHH");
  t.font_size = 60;
  t.color = {0, 1, 0, 1};
  t.alignment = engine::TextAnchor::MiddleCenter;
  auto& g = n.add_component<TestGradient>();
  auto& img = image({0, 0, 20, 100}, kRedC);
  auto& g2 = img.node().add_component<TestGradient>();
  draw();
  // One draw must run each modifier once: a second run would repeat the effect of a modifier that
  // adds to the mesh.
  EXPECT_EQ(g.calls, 1);
  EXPECT_EQ(g2.calls, 1);
  int blueish = 0, reddish = 0, greenish = 0;
  // Columns start at 25 to keep the image at x 0..20 out of the text's counts.
  for (int y = 0; y < kH; ++y)
    for (int x = 25; x < kW; ++x) {
      const Uint32 p = at(x, y);
      blueish += blue(p) > 100;
      reddish += red(p) > 100;
      greenish += green(p) > 100;
    }
  EXPECT_GT(blueish, 50);
  EXPECT_GT(reddish, 50);
  EXPECT_EQ(greenish, 0);  // the text colour was replaced
  // At y = 95 of 100 the blend is about 95 percent blue, roughly 242, with about 13 of red left.
  EXPECT_GT(blue(at(10, 95)), 200);  // colours blend from the red bottom to the blue top
  EXPECT_LT(red(at(10, 95)), 40);
  EXPECT_GT(red(at(10, 5)), 200);
}

TEST_F(UiRenderTest, UnchangedTextIsRasterisedOnceAndDroppedWhenUnused) {
  auto& n = place(*canvas_node, "Label", {0, 0, kW, kH});
  auto& t = n.add_component<engine::Text>("สวัสดี Привет");
  draw();
  draw();
  draw();
  EXPECT_EQ(render.ui().text_rasterisations(), 1u);
  t.color = {1, 0, 0, 1};  // a tint change reuses the texture
  draw();
  EXPECT_EQ(render.ui().text_rasterisations(), 1u);
  t.text = "Tiếng Việt";
  draw();
  EXPECT_EQ(render.ui().text_rasterisations(), 2u);
  // The old string is still cached beside the new one, because it was in use only a draw ago.
  EXPECT_EQ(render.ui().cached_texts(), 2u);
  // Five draws go well past a limit of three, so the unused string must be dropped, while the one
  // still shown is kept by being drawn.
  render.ui().text_keep_draws = 3;
  for (int i = 0; i < 5; ++i) draw();
  EXPECT_EQ(render.ui().cached_texts(), 1u);  // the old string went away
}

TEST_F(UiRenderTest, RealMeasurerIsInstalledAndBestFitUsesIt) {
  // Nothing in this test installs a measurer, so the real one must already be in place once the
  // fixture is built.
  EXPECT_EQ(dynamic_cast<const engine::TtfTextMeasurer*>(&engine::Text::measurer()) != nullptr, true);
  auto& n = place(*canvas_node, "Label", {0, 0, 150, 40});
  auto& t = n.add_component<engine::Text>("Cadenza");
  const auto short_size = t.preferred_size();
  t.text = "Cadenza Cadenza";
  EXPECT_GT(t.preferred_size().x, short_size.x);
  t.best_fit = true;
  t.best_fit_min = 5;
  t.best_fit_max = 60;
  const int fitted = t.resolved_font_size();
  EXPECT_LT(fitted, 60);
  engine::TextStyle style;
  style.font_size = fitted;
  // Measures the chosen size again with the box's width as the wrap width, so both the wrapped
  // height and the line width are checked against the 150 x 40 box.
  const auto size = engine::Text::measurer().measure(t.text, style, 150);
  EXPECT_LE(size.y, 40.0f);
  EXPECT_LE(size.x, 150.0f);
}

TEST_F(UiRenderTest, BestFitTextIsDrawnWholeWhenPixelsWrapDifferentlyFromLayoutUnits) {
  // Half-size canvas: glyph widths at the pixel size are not half the layout widths, so a size
  // chosen in layout units can wrap to one more line on screen than the box holds.
  canvas_node->get_component<engine::Canvas>()->reference_size = {2 * kW, 2 * kH};
  // The canvas was set up at scale 1 and is now 0.5, so layout cached under the old scale has to
  // be dropped.
  engine::RectTransform::invalidate_all();
  auto& n = place(*canvas_node, "Title", {10, 60, 370, 70});
  auto& t = n.add_component<engine::Text>("Twinkle, Twinkle, Little Star");
  t.font_size = 46;
  t.best_fit = true;
  t.best_fit_min = 24;
  t.best_fit_max = 46;
  t.alignment = engine::TextAnchor::UpperLeft;
  draw();
  // The box is window pixels x 5..190, y 30..65 (y up). Drawn as "Twinkle, Twinkle, Little"
  // with "Star" wrapped onto a line the box cannot hold, the ink ends near x = 160 on one line.
  // The whole title either reaches past x = 170 on that line or goes on below it.
  int right_edge = 0, lowest = 65, highest = 0;
  for (int y = 30; y < 65; ++y)
    for (int x = 5; x < 190; ++x)
      if (at(x, y) != kBlack) {
        right_edge = std::max(right_edge, x);
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
      }
  ASSERT_GT(highest, 0) << "nothing drawn";
  const bool one_whole_line = right_edge >= 170;
  const bool second_line = highest - lowest > 20;
  EXPECT_TRUE(one_whole_line || second_line) << "the title's last word is missing (ink ends at x = " << right_edge << ")";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(UiRenderTest, ScreenshotsArePixelStable) {
  cadenza::test::TempDir dir;
  // Partial alpha, outlined mixed-script text and an odd radial fill put soft edges and blending
  // into the picture, where a small difference between two runs would show.
  image({10, 10, 50, 50}, kRedC).set_alpha(0.7f);
  auto& n = place(*canvas_node, "Label", {0, 40, kW, 60});
  auto& t = n.add_component<engine::Text>("Cadenza 你好 สวัสดี Tiếng Việt");
  t.font_size = 18;
  t.outline_width = 2;
  auto& radial = image({120, 5, 40, 40}, kBlueC);
  radial.type = engine::Image::Type::Filled;
  radial.set_fill_amount(0.37f);
  // The request only queues the path; the picture is written by the draw that follows.
  render.request_screenshot(dir / "a.png");
  draw();
  ASSERT_TRUE(render.last_screenshot_ok());
  {
    // A second renderer and back end from scratch.
    engine::HeadlessBackend other(kW, kH);
    // Draws the same scene with nothing cached from the first renderer, so equal files mean that
    // the output does not depend on earlier draws.
    engine::RenderSystem second(other);
    second.request_screenshot(dir / "b.png");
    second.draw_now();
    ASSERT_TRUE(second.last_screenshot_ok());
  }
  const auto a = file_bytes(dir / "a.png");
  // Two unreadable files would both give empty strings and compare equal, so the size is checked
  // first.
  EXPECT_GT(a.size(), 100u);
  EXPECT_EQ(a, file_bytes(dir / "b.png"));
  SDL_Surface* back = IMG_Load((dir / "a.png").c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->w, kW);
  EXPECT_EQ(back->h, kH);
  SDL_FreeSurface(back);
  // A finished screenshot must leave no temporary file beside it.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png.tmp"));
}

TEST_F(UiRenderTest, HeadlessFramesDrawOnlyWhenAScreenshotIsDue) {
  cadenza::test::TempDir dir;
  image({10, 10, 50, 50}, kRedC);
  // Once attached, the render system takes part in the engine's frames. Three frames without a
  // request draw nothing, the pending request makes the next one draw, and the two after that are
  // skipped again.
  render.attach(eng);
  eng.run_frames(3);
  EXPECT_EQ(render.frames_drawn(), 0u);
  render.request_screenshot(dir / "shot.png");
  eng.step();
  EXPECT_EQ(render.frames_drawn(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
  eng.run_frames(2);
  EXPECT_EQ(render.frames_drawn(), 1u);
  render.detach();
}

}  // namespace

namespace {

TEST(EngineDemoScene, BuildsAndDrawsItsFilledBarAtSixtyFivePercent) {
  // Uses its own window size and objects instead of the fixture. The size is set and old layout
  // dropped before the scene is built, and the scene must be registered before it can be loaded.
  engine::Device::get().set_screen_size(540, 1170);
  engine::RectTransform::invalidate_all();
  engine::ManualClock clock;
  engine::Engine eng(clock);
  engine::HeadlessBackend backend(540, 1170);
  engine::RenderSystem render(backend);
  engine::register_engine_demo(eng);
  eng.load_scene_now(engine::kEngineDemoScene);
  ASSERT_NE(eng.scene().find("Title"), nullptr);
  ASSERT_NE(eng.scene().find("Languages"), nullptr);
  render.draw_now();
  // The bar spans canvas x 90..990 at y 900..960, i.e. window x 45..495, y 690..720 (half scale).
  const Uint32 filled = backend.pixel(45 + static_cast<int>(450 * 0.6f), 705);
  const Uint32 empty = backend.pixel(45 + static_cast<int>(450 * 0.7f), 705);
  EXPECT_GT(green(filled), 150) << std::hex << filled;
  EXPECT_LT(green(empty), 60) << std::hex << empty;
}

}  // namespace

