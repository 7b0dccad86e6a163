/*
 * Runs layout groups, text measuring and group alpha on small node trees and compares the results
 * with sums worked out by hand. The group tests build children through sized, call run_layout once
 * and then read the rectangles. The best fit test swaps in FixedMeasurer through a static setter,
 * which is shared state it has to put back. The estimate test needs no engine and calls its
 * measurer directly.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using uitest::UiFixture;

namespace {
// The wanted size goes into a LayoutElement and not into the rectangle, so it takes effect only
// through a layout group or fitter that reads it.
Node& sized(Node& parent, const char* name, float w, float h) {
  Node& n = parent.add_child(name);
  n.add_component<RectTransform>();
  auto& le = n.add_component<LayoutElement>();
  le.preferred_width = w;
  le.preferred_height = h;
  return n;
}

// Every character is 10 units wide and every line 20 high, whatever the size.
struct FixedMeasurer : TextMeasurer {
  // Width is half the font size per code point and height is the font size; the wrap width is
  // ignored. "abcd" at size 30 gives 60 by 30.
  Vec2 measure(std::string_view text, const TextStyle& style, float) const override {
    return {static_cast<float>(utf8_length(text)) * static_cast<float>(style.font_size) * 0.5f,
            static_cast<float>(style.font_size)};
  }
};
}  // namespace

TEST_F(UiFixture, VerticalGroupStacksChildrenAndFitterSizesTheColumn) {
  Node& col = box(*canvas_node, "col", {0, 0}, {300, 10}, false);
  auto& g = col.add_component<VerticalLayoutGroup>();
  // The order is left, right, top, bottom, as the checks below show: 5 at the left edge, 10 above
  // the first child, 20 under the last.
  g.padding = {5, 5, 10, 20};
  g.spacing = 4;
  g.child_control_height = true;
  auto& fit = col.add_component<ContentSizeFitter>();
  fit.vertical_fit = ContentSizeFitter::FitMode::PreferredSize;
  sized(col, "a", 100, 50);
  Node& hidden = sized(col, "hidden", 100, 1000);
  // If this child were counted, the column would grow by 1000 plus one more spacing of 4.
  hidden.set_active(false);
  sized(col, "b", 100, 30);
  run_layout(eng);
  auto& rt = *col.get_component<RectTransform>();
  // The sum is 114. The pivot is at the lower left, so the column grows upwards from 0: a spans 54
  // to 104 and b spans 20 to 50.
  EXPECT_FLOAT_EQ(rt.size().y, 10 + 50 + 4 + 30 + 20) << "inactive children take no space";
  Rect a = col.find("a")->get_component<RectTransform>()->world_rect();
  Rect b = col.find("b")->get_component<RectTransform>()->world_rect();
  EXPECT_FLOAT_EQ(a.y + a.height, rt.world_rect().y + rt.world_rect().height - 10) << "first child under the top padding";
  EXPECT_FLOAT_EQ(b.y + b.height, a.y - 4) << "spacing between children";
  EXPECT_FLOAT_EQ(a.x, 5);
}

TEST_F(UiFixture, HorizontalGroupShareLeftoverByFlexibleWeights) {
  Node& row = box(*canvas_node, "row", {0, 0}, {400, 100}, false);
  auto& g = row.add_component<HorizontalLayoutGroup>();
  g.child_control_width = true;
  g.spacing = 10;
  Node& a = sized(row, "a", 50, 100);
  Node& b = sized(row, "b", 50, 100);
  a.get_component<LayoutElement>()->flexible_width = 1;
  b.get_component<LayoutElement>()->flexible_width = 3;
  run_layout(eng);
  // 400 - 50 - 50 - 10 = 290 left over, split 1 : 3.
  EXPECT_NEAR(a.get_component<RectTransform>()->size().x, 50 + 72.5f, 1e-3);
  EXPECT_NEAR(b.get_component<RectTransform>()->size().x, 50 + 217.5f, 1e-3);
  EXPECT_NEAR(b.get_component<RectTransform>()->world_rect().x, 50 + 72.5f + 10, 1e-3);
}

TEST_F(UiFixture, BestFitPicksTheLargestSizeThatFits) {
  FixedMeasurer m;
  // The measurer is a local held through static state, so it must be unset before the function
  // returns. The checks use EXPECT so that a failure still reaches the reset.
  Text::set_measurer(&m);
  Node& n = box(*canvas_node, "label", {0, 0}, {100, 30}, false);
  auto& t = n.add_component<Text>("abcd");  // width = 4 * size / 2
  t.best_fit = true;
  t.best_fit_min = 10;
  t.best_fit_max = 80;
  EXPECT_EQ(t.resolved_font_size(), 30) << "height limits first";
  n.get_component<RectTransform>()->set_size_delta({40, 300});
  // At size 20 the text is 4 * 20 / 2 = 40 wide, exactly the width of the box, so a tie counts as
  // fitting.
  EXPECT_EQ(t.resolved_font_size(), 20) << "then width";
  n.get_component<RectTransform>()->set_size_delta({1, 1});
  EXPECT_EQ(t.resolved_font_size(), 10) << "nothing fits: the minimum";
  t.best_fit = false;
  EXPECT_EQ(t.resolved_font_size(), t.font_size);
  Text::set_measurer(nullptr);
}

TEST(EstimateTextMeasurer, WrapsWordsAndCountsWideCharacters) {
  EstimateTextMeasurer m;
  std::string font;
  TextStyle st{&font, 20, 1.0f};
  Vec2 one = m.measure("hello", st, 0);
  EXPECT_NEAR(one.x, 5 * 11, 1e-3);
  EXPECT_NEAR(one.y, 24, 1e-3);
  // One word takes 55 of the 60 units, so the second no longer fits on the line.
  Vec2 wrapped = m.measure("hello hello", st, 60);
  EXPECT_NEAR(wrapped.y, 48, 1e-3) << "two lines";
  EXPECT_NEAR(m.measure("中文", st, 0).x, 40, 1e-3) << "CJK advance is one em";
  EXPECT_NEAR(m.measure("a\nb", st, 0).y, 48, 1e-3);
  // The stray byte 0xFF counts as one character, so broken input still gives a length.
  EXPECT_EQ(utf8_length("中a\xFF"), 3u);
}

TEST_F(UiFixture, GroupAlphaMultipliesDownAndStopsAtIgnoreParent) {
  Node& outer = box(*canvas_node, "outer", {0, 0}, {10, 10});
  Node& inner = box(outer, "inner", {0, 0}, {10, 10});
  Node& leaf = box(inner, "leaf", {0, 0}, {10, 10});
  outer.add_component<CanvasGroup>().alpha = 0.5f;
  auto& ig = inner.add_component<CanvasGroup>();
  ig.alpha = 0.5f;
  auto* img = leaf.get_component<Image>();
  img->color.a = 0.8f;
  // 0.8 * 0.5 * 0.5 = 0.2. Once inner ignores its parents, its own 0.5 still counts, which gives
  // 0.4.
  EXPECT_FLOAT_EQ(img->effective_color().a, 0.2f);
  ig.ignore_parent_groups = true;
  EXPECT_FLOAT_EQ(img->effective_color().a, 0.4f);
}
