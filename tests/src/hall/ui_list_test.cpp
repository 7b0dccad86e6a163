/*
 * Tests a scrolling list that shows many items through a small set of reused views. A test sets
 * the axis, order and cell sizes, then binds a fill handler and a view template; the bind lays out
 * the content and fills the first views. The fixture's templates count views created and its
 * handler records which view got which index, so reuse can be told from creation. Moving the
 * content and stepping the engine makes the list follow. The last test drives the reduced list
 * with an engine of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/hall/ui_list.hpp"
#include "src/core/object_pool.hpp"
#include "tests/support/log_capture.hpp"

using namespace cadenza;
using engine::Node;
using engine::RectTransform;
using engine::Vec2;

namespace {

struct Row : UIComponent {
  int filled = 0;
  int shown_index = -1;
};
// A second row type, so that a rebind can ask for a kind that the pooled Row views cannot serve.
struct OtherRow : UIComponent {};
// Derives from the banner base while Row does not, which lets a dynamic_cast tell which template
// made a view.
struct Cell : UIBanner {};

struct ListFixture : ::testing::Test {
  // Declared before the engine, which takes it in its constructor; members are initialised in
  // declaration order.
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  Node* viewport = nullptr;
  Node* content = nullptr;
  UIList* list = nullptr;
  // Counts template calls for rows and banners together. A view taken from the pool does not raise
  // it.
  int made = 0;
  // Entries stay after an item scrolls out of view, so an entry proves that the item was filled at
  // some time, not that it is shown now.
  std::map<int, UIComponent*> fills;  // index -> view of the last fill
  int fill_calls = 0;

  ListFixture() {
    // The pool is a singleton. It is reset before and after each test, so a header pooled by one
    // test cannot turn up in another that expects none.
    ObjectPool::ResetSingleton();
    viewport = &eng.scene().create("Viewport");
    viewport->add_component<RectTransform>().set_size_delta({1000, 1000});
    content = &viewport->add_child("Content");
    auto& rt = content->add_component<RectTransform>();
    // Anchors and pivot at the top left make position {0, 0} the unscrolled state. Items below the
    // top have negative y, and scrolling down raises the content's y.
    rt.set_anchors({0, 1}, {0, 1});
    rt.set_pivot({0, 1});
    list = &content->add_component<UIList>();
    // Needed before a bind, as both the content size and the number of views depend on the
    // viewport's size.
    list->ViewPort = &engine::rect_transform_of(*viewport);
  }
  ~ListFixture() override { ObjectPool::ResetSingleton(); }

  // T decides the component and so the kind of view. The returned template captures the fixture
  // and must not outlive it. The RectTransform is added first because the list positions views
  // through it.
  template <class T>
  ViewTemplate row_template(const char* name = "Row") {
    return [this, name](Node& parent) -> UIComponent& {
      ++made;
      Node& n = parent.add_child(name);
      n.add_component<RectTransform>();
      return n.add_component<T>();
    };
  }
  ViewTemplate banner_template() {
    return [this](Node& parent) -> UIComponent& {
      ++made;
      Node& n = parent.add_child("Banner");
      n.add_component<RectTransform>();
      return n.add_component<Cell>();
    };
  }
  ItemRenderHandler handler() {
    return [this](std::int32_t i, UIComponent& v) {
      ++fill_calls;
      fills[i] = &v;
    };
  }
  // The list follows the scroll during a frame, so setting the position alone would not refill
  // anything; the step does.
  void scroll_to_y(float y) {
    engine::rect_transform_of(*content).set_anchored_position_y(y);
    eng.step();
  }
  // Sorted because the elements come in no promised index order; front() and back() are then the
  // lowest and highest index shown. On an empty result neither may be called.
  std::vector<int> shown() {
    std::vector<int> out;
    for (auto* e : list->GetRendererElements()) out.push_back(e->Index);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// ---- Layout arithmetic ---------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  int axis;  // 1 vertical
  HorizontalSortSequence h;
  VerticalSortSequence v;
  // Columns when the axis is vertical, rows when it is horizontal.
  int cc;
  Vec2 cell, spacing;
  // The order is left, right, top, bottom: {1, 2, 3, 4} adds 1 + 2 to the width and 3 + 4 to the
  // height.
  Padding pad;
  Vec2 view;
  int items;
  Vec2 size;            // expected content size
  int probe;            // item to place
  Vec2 pos;             // its expected centre
  // The viewport's length in cells, rounded up, plus 4, times cc. A width of 250 with cells of 100
  // gives 3, so two rows need 2 * (3 + 4) = 14. The number of items plays no part: an empty list
  // has elements too.
  int elements;         // expected element count
};

// Centres are measured from the content's top left, with y negative. Reversed orders count from
// the other end: in vertical_bottom_to_top, item 5 of two columns is row 2, column 1, its centre 8
// + 250 above the bottom of content 508 high, so y = -250. Each expected value is written as its
// sum, so that padding, spacing and cells can be told apart.
const LayoutCase kLayouts[] = {
    // 7 items in 3 columns: 3 rows; item 4 is row 1, column 1.
    {"vertical_3_columns_7_items", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 3,
     {100, 50}, {10, 5}, {1, 2, 3, 4}, {320, 100}, 7, {1 + 2 + 300 + 20, std::max(100.0f, 3 + 4 + 150 + 10.0f)}, 4,
     {1 + 10 * 1 + 1.5f * 100, -3 - 5 * 1 - 1.5f * 50}, 3 * (2 + 4)},
    {"vertical_tall_content", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 1,
     {200, 100}, {0, 20}, {0, 0, 10, 0}, {200, 500}, 20, {200, 10 + 2000 + 20 * 19}, 3, {100, -10 - 60 - 350},
     1 * (5 + 4)},
    {"vertical_bottom_to_top", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::BottomToTop, 2,
     {100, 100}, {0, 0}, {0, 0, 0, 8}, {200, 300}, 10, {200, 508}, 5, {150, 8 + 0 - 508 + 250}, 2 * (3 + 4)},
    {"horizontal_left_to_right", 0, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 2,
     {100, 80}, {4, 6}, {5, 0, 7, 0}, {250, 200}, 7, {5 + 400 + 12, 7 + 160 + 6}, 5, {5 + 8 + 250, -7 - 6 - 120},
     2 * (3 + 4)},
    {"horizontal_right_to_left", 0, HorizontalSortSequence::RightToLeft, VerticalSortSequence::TopToBottom, 1,
     {100, 80}, {0, 0}, {0, 3, 0, 0}, {250, 80}, 5, {503, 80}, 1, {503 - 0 - 3 - 150, -40}, 1 * (3 + 4)},
    // Fewer columns than the viewport: the width is the viewport's.
    {"horizontal_narrow", 0, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 1,
     {100, 80}, {0, 0}, {}, {500, 80}, 2, {500, 80}, 1, {150, -40}, 1 * (5 + 4)},
    {"horizontal_empty", 0, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 1,
     {100, 80}, {0, 0}, {}, {500, 80}, 0, {0, 0}, 0, {50, -40}, 1 * (5 + 4)},
    // A single row ignores the spacing term.
    {"vertical_single_row_no_spacing", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 1,
     {100, 100}, {0, 30}, {}, {100, 50}, 1, {100, 100}, 0, {50, -50}, 1 * (1 + 4)},
};

class ListLayout : public ListFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ListLayout, ContentSizeItemCentreAndElementCount) {
  const auto& c = GetParam();
  // The viewport and all layout fields are set before the bind, which computes the layout from
  // them at once; no frame is run before the checks.
  engine::rect_transform_of(*viewport).set_size_delta(c.view);
  list->StartAxis = c.axis;
  list->HorizontalSortSequence = c.h;
  list->VerticalSortSequence = c.v;
  list->ConstraintCount = c.cc;
  list->CellSize = c.cell;
  list->Spacing = c.spacing;
  list->Padding = c.pad;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), c.items);
  EXPECT_FLOAT_EQ(list->contentSize.x, c.size.x);
  EXPECT_FLOAT_EQ(list->contentSize.y, c.size.y);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).size().x, c.size.x);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).size().y, c.size.y);
  // This is plain arithmetic on the index and works for an item that does not exist:
  // horizontal_empty asks for item 0 of none.
  const Vec2 p = list->GetItemPosition(c.probe);
  EXPECT_FLOAT_EQ(p.x, c.pos.x);
  EXPECT_FLOAT_EQ(p.y, c.pos.y);
  EXPECT_EQ(list->elementsNum, c.elements);
  EXPECT_EQ(static_cast<int>(list->listElements.size()), c.elements);
  // Views sit where the list says, and only items that exist are shown.
  for (auto* e : list->GetRendererElements()) {
    ASSERT_LT(e->Index, c.items);
    const Vec2 at = engine::rect_transform_of(e->Com->node()).anchored_position();
    EXPECT_FLOAT_EQ(at.x, list->GetItemPosition(e->Index).x);
    EXPECT_FLOAT_EQ(at.y, list->GetItemPosition(e->Index).y);
  }
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ListLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFixture, ScrollStartDependsOnOrder) {
  engine::rect_transform_of(*viewport).set_size_delta({100, 300});
  list->StartAxis = 1;
  list->VerticalSortSequence = VerticalSortSequence::BottomToTop;
  // The x of 7 lies across the scroll axis and must survive the bind, which sets just the
  // coordinate it scrolls along.
  engine::rect_transform_of(*content).set_anchored_position({7, 0});
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 10);  // 1000 high
  // The start of a bottom-to-top list is its far end: 1000 of content less 300 of viewport.
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().y, 700);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().x, 7);
  // At the start of a bottom-to-top list the last rows are in view, so item 0 is shown.
  EXPECT_EQ(list->CurIndex(), 0);
  EXPECT_EQ(shown().front(), 0);

  // The same list is bound again with the other axis. The far end is now to the right, so the
  // content moves left by 1000 - 300 = 700 and x turns negative.
  list->StartAxis = 0;
  list->HorizontalSortSequence = HorizontalSortSequence::RightToLeft;
  engine::rect_transform_of(*viewport).set_size_delta({300, 100});
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 10);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().x, -700);
  EXPECT_EQ(list->CurIndex(), 0);
}

struct CurCase {
  const char* name;
  int axis;
  HorizontalSortSequence h;
  VerticalSortSequence v;
  Vec2 pos;
  // The index of the first item in the row or column at the leading edge, hence a multiple of the
  // two items per line.
  int expected;
};
// Take the distance from the leading end, less the padding of 10, divide by the pitch of 110,
// round down and multiply by 2. For ttb_row_3, (345 - 10) / 110 gives 3, so item 6. For
// btt_two_rows_up, 230 from the end gives 220 / 110 = 2, so item 4. A position before the start
// gives 0, not a negative index.
const CurCase kCur[] = {
    {"ttb_row_3", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, {0, 10 + 3 * 110 + 5}, 6},
    {"ttb_above_top", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, {0, -50}, 0},
    // 50 items in 2 columns: 25 rows of 110 + padding 20 - 10 spacing = 2760; view 500.
    {"btt_bottom", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::BottomToTop, {0, 2260}, 0},
    {"btt_two_rows_up", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::BottomToTop,
     {0, 2260 - 230}, 4},
    {"ltr", 0, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, {-(10 + 2 * 110 + 1), 0}, 4},
    {"rtl_start", 0, HorizontalSortSequence::RightToLeft, VerticalSortSequence::TopToBottom, {-(2760 - 500), 0}, 0},
    {"rtl_one_column_in", 0, HorizontalSortSequence::RightToLeft, VerticalSortSequence::TopToBottom,
     {-(2760 - 500) + 120, 0}, 2},
};
class ListCurIndex : public ListFixture, public ::testing::WithParamInterface<CurCase> {};

TEST_P(ListCurIndex, FirstIndexAtLeadingEdge) {
  const auto& c = GetParam();
  engine::rect_transform_of(*viewport).set_size_delta({500, 500});
  list->StartAxis = c.axis;
  list->HorizontalSortSequence = c.h;
  list->VerticalSortSequence = c.v;
  list->ConstraintCount = 2;
  list->CellSize = {100, 100};
  list->Spacing = {10, 10};
  list->Padding = {10, 10, 10, 10};
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 50);
  // Set after the bind, which moves the content to its start. CurIndex() works from the content's
  // present position, so no frame is needed.
  engine::rect_transform_of(*content).set_anchored_position(c.pos);
  EXPECT_EQ(list->CurIndex(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListCurIndex, ::testing::ValuesIn(kCur),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Banner mode and the recommendation block ----------------------------------------------

TEST_F(ListFixture, BannerModeWith45ItemsPushesRowsBelowEachBanner) {
  list->StartAxis = 1;
  list->CellSize = {1000, 100};
  list->BindItemsRenderHandleWithBanner<Row>(handler(), row_template<Row>(), {banner_template()}, 45, 3);
  // One slot in every 21 holds a banner, starting with the first: 0, 21, 42.
  EXPECT_EQ(list->BannerIdx, (std::vector<std::int32_t>{0, 21, 42}));
  // Every item takes a 100 high cell, and each banner adds 290 to its own.
  EXPECT_FLOAT_EQ(list->contentSize.y, 45 * 100 + 3 * 290);
  // The lambda is called on the spot with 0, so row is the centre of item 0, -50.
  const float row = [&](int i) { return -100.0f * i - 50.0f; }(0);
  struct Push {
    int index;
    int banners_above;
  };
  // A banner pushes the items after it but not itself, so 21 still counts one banner and 22 counts
  // two. Item 43 has three above it: -50 - 4300 - 870 = -5220.
  for (Push p : {Push{0, 0}, Push{1, 1}, Push{20, 1}, Push{21, 1}, Push{22, 2}, Push{42, 2}, Push{43, 3}}) {
    const float plain = row - 100.0f * p.index;
    EXPECT_FLOAT_EQ(list->GetItemPosition(p.index).y, plain - 290.0f * p.banners_above) << "item " << p.index;
  }
  // Banner slots are filled by the banner view, other items by rows.
  ASSERT_TRUE(fills.count(0));
  EXPECT_NE(dynamic_cast<Cell*>(fills[0]), nullptr);
  EXPECT_NE(dynamic_cast<Row*>(fills[1]), nullptr);
  // Element count: a + a / 20 with a = ceil(1000 / 100) + 4, plus one extra row view.
  EXPECT_EQ(list->elementsNum, 14);
  EXPECT_EQ(list->listElements.size(), 15u);
  // Three banner slots share one view. They lie more than 2000 apart, so a viewport 1000 high
  // cannot show two of them at once.
  EXPECT_EQ(list->bannerElements.size(), 1u);
}

TEST_F(ListFixture, BannerModeCurrentIndexDropsOneInTwenty) {
  list->StartAxis = 1;
  list->CellSize = {1000, 100};
  list->BindItemsRenderHandleWithBanner<Row>(handler(), row_template<Row>(), {banner_template()}, 200, 10);
  // 4010 / 100 rounds down to 40 rows, and one is taken off for each full twenty: 40 - 40 / 20 =
  // 38.
  engine::rect_transform_of(*content).set_anchored_position_y(40 * 100 + 10);
  EXPECT_EQ(list->CurIndex(), 40 - 2);
}

TEST_F(ListFixture, RecommendationBlockWithNoResults) {
  Node& header = eng.scene().create("MostPopular(Clone)");
  header.add_component<RectTransform>();
  // Pooled before the bind, which takes the header out again: the checks below want this very
  // node, active and moved under the content.
  ObjectPool::Instance()->PutInPool(header);
  list->StartAxis = 1;
  list->CellSize = {1000, 150};
  // No results and nine cells of recommendations, the first of which is the header, so index 0 is
  // the header and 1 to 8 are rows.
  list->BindItemsRenderHandleWithRecommend<Row>(handler(), row_template<Row>(), 0, 9);
  // 9 cells, the header 96 high instead of a row, one empty row above it.
  EXPECT_FLOAT_EQ(list->contentSize.y, std::max(1000.0f, 9 * 150 - (150 - 96) + 150.0f));
  EXPECT_FLOAT_EQ(list->GetItemPosition(0).y, -150 - 75);  // header row, one row down
  // Rows after the header move up by 150 - 96 = 54, since the header is lower than a cell: -300 -
  // 75 + 54 = -321.
  EXPECT_FLOAT_EQ(list->GetItemPosition(1).y, -2 * 150 - 75 + (150 - 96));
  EXPECT_FLOAT_EQ(list->GetItemPosition(8).y, -9 * 150 - 75 + (150 - 96));
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Stops the test when the header was not picked up, before the pointer is compared.
  ASSERT_TRUE(list->recommObj);
  EXPECT_EQ(list->recommObj.get(), &header);
  EXPECT_TRUE(header.active_self());
  EXPECT_EQ(header.parent(), content);
  EXPECT_TRUE(list->openSync == false) << "zero real items: the list does not follow the scroll";
}

// With three results, the header takes index 3 and there are 12 cells. Seven rows fill the
// viewport and four are added, so 11 elements cover the indexes from two before the current one:
// -2 to 8. Negative indexes and the header's slot show no row, and items 9 to 11 are beyond the
// window.
TEST_F(ListFixture, RecommendationBlockAfterResults) {
  list->StartAxis = 1;
  list->CellSize = {1000, 150};
  list->BindItemsRenderHandleWithRecommend<Row>(handler(), row_template<Row>(), 3, 9);
  EXPECT_FLOAT_EQ(list->contentSize.y, std::max(1000.0f, 12 * 150 - (150 - 96.0f)));
  EXPECT_FLOAT_EQ(list->GetItemPosition(3).y, -3 * 150 - 75);  // header in its own row
  EXPECT_FLOAT_EQ(list->GetItemPosition(4).y, -4 * 150 - 75 + (150 - 96));
  // No header in the pool: the rows still fill, the header slot stays empty.
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8}));
}

// ---- Refresh rules --------------------------------------------------------------------------

TEST_F(ListFixture, EmptyListIsViewportHighAndStopsFollowing) {
  list->StartAxis = 1;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 5);
  EXPECT_TRUE(list->openSync);
  // A vertical list keeps the viewport's height when emptied, while the horizontal empty case in
  // the layout table shrinks to zero.
  list->SetItemNum(0);
  EXPECT_FLOAT_EQ(list->contentSize.y, 1000);
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(list->openSync);
}

TEST_F(ListFixture, SameItemNumDoesNothing) {
  list->StartAxis = 1;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 30);
  // An offset no layout would produce, so it reveals whether SetItemNum touched the scroll
  // position.
  engine::rect_transform_of(*content).set_anchored_position_y(555);
  const int calls = fill_calls;
  list->SetItemNum(30);
  EXPECT_EQ(fill_calls, calls);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().y, 555);
  // A different count does lay the list out again and returns it to the start, which proves that
  // the equal count was skipped.
  list->SetItemNum(31);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().y, 0);
}

TEST_F(ListFixture, FollowsScrollOnlyInFramesWhereContentMoved) {
  list->StartAxis = 1;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 100);
  // One frame runs before the count is taken, so that work left over from the bind is not mistaken
  // for a refresh.
  eng.step();
  const int calls = fill_calls;
  eng.step();
  EXPECT_EQ(fill_calls, calls) << "no movement, no refresh";
  scroll_to_y(2000);  // 20 rows down
  EXPECT_GT(fill_calls, calls);
  EXPECT_EQ(list->CurIndex(), 20);
  // The window begins two rows before the current one, 20 - 2 = 18. With 10 rows in view and 4
  // added it holds 14 elements, so the last index is 31.
  EXPECT_EQ(shown().front(), 18);
  EXPECT_EQ(shown().back(), 18 + list->elementsNum - 1);
  // The list remembers the position it has handled; the next frame compares the content with it to
  // see whether it moved.
  EXPECT_FLOAT_EQ(list->lastMoveY, 2000);
}

TEST_F(ListFixture, ScrollingBackReusesViewsWithoutCreatingAny) {
  list->StartAxis = 1;
  list->ConstraintCount = 2;
  list->CellSize = {500, 100};
  // Two columns make 5000 rows, 500000 high, while the number of views stays as small as for a
  // short list.
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 10000);
  const int made_at_bind = made;
  std::set<UIComponent*> views;
  for (auto& e : list->listElements) views.insert(e.Com);
  // A step of 137 is no multiple of the row height, so a frame crosses one row or two and the
  // offsets within a row vary. The loop also runs past the last full screen, which begins at
  // 499000.
  for (float y = 0; y <= 500000; y += 137) scroll_to_y(y);
  // One jump over the whole list, so no item shown before is still in view and every view shown
  // has to be given a new item.
  scroll_to_y(0);
  EXPECT_EQ(made, made_at_bind);
  EXPECT_EQ(list->CreatedViews(), made_at_bind);
  EXPECT_EQ(shown().front(), 0);
  for (auto* e : list->GetRendererElements()) EXPECT_TRUE(views.count(e->Com));
  // Every shown view was refilled with the item it shows now.
  for (auto* e : list->GetRendererElements()) EXPECT_EQ(fills[e->Index], e->Com);
}

TEST_F(ListFixture, JumpPastTheEndLogsAndStays) {
  list->StartAxis = 1;
  list->CellSize = {100, 100};
  list->Spacing = {0, 10};
  list->Padding.Top = 5;
  list->ConstraintCount = 2;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 40);
  // Item 9 is in row 9 / 2 = 4, so the content moves to the top padding of 5 plus four pitches of
  // 110, which is 445.
  list->JumpToIndex(9);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().y, 5 + 110 * 4);
  // Created after the valid jump, so it records just what the next one logs.
  test::LogCapture log;
  // With 40 items the last index is 39. The refused jump must leave the position of the earlier
  // one.
  list->JumpToIndex(40);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().y, 5 + 110 * 4);
  EXPECT_TRUE(log.contains("40  40")) << log.text();

  list->StartAxis = 0;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 40);
  // Changed after the bind on purpose: the jump reads the spacing when it is called, giving four
  // columns of 103. The top padding has no effect on this axis.
  list->Spacing = {3, 0};
  list->JumpToIndex(9);
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).anchored_position().x, -(4 * 103.0f));
}

// ---- Rebinding ------------------------------------------------------------------------------

TEST_F(ListFixture, RebindBannerListPlainRecyclesRowsAndDestroysBanners) {
  list->StartAxis = 1;
  list->BindItemsRenderHandleWithBanner<Row>(handler(), row_template<Row>(), {banner_template()}, 45, 3);
  const int made_after_banner = made;
  // Taken before the rebind, which empties bannerElements.
  Node* banner_node = &list->bannerElements.front().Com->node();
  const auto rows = list->listElements.size();
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 45);
  EXPECT_TRUE(banner_node->destroyed());
  EXPECT_TRUE(list->bannerElements.empty());
  EXPECT_EQ(made, made_after_banner) << "rows came back from the pool";
  // Banner mode held 15 row views and a plain list needs 14, so one row stays in the pool.
  EXPECT_EQ(list->uiComponents.size(), rows - list->listElements.size());
  eng.step();
  // The count is a running total: the destroyed banner is still included, and the frame after the
  // rebind adds nothing.
  EXPECT_EQ(list->CreatedViews(), made_after_banner);
}

TEST_F(ListFixture, RebindWithAnotherKindKeepsTheOldViewsInThePool) {
  list->StartAxis = 1;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 20);
  const int made_rows = made;
  list->BindItemsRenderHandle<OtherRow>(handler(), row_template<OtherRow>("Other"), 20);
  // Pooled views are matched by type, so the Row views cannot stand in and a full second set is
  // made.
  EXPECT_EQ(made, 2 * made_rows);
  for (auto& e : list->listElements) EXPECT_NE(dynamic_cast<OtherRow*>(e.Com), nullptr);
  // The unsuitable rows remain pooled instead of being destroyed, which lets the next rebind do
  // without creating any.
  EXPECT_EQ(static_cast<int>(list->uiComponents.size()), made_rows);
  // Back to rows: the pooled rows serve again.
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 20);
  EXPECT_EQ(made, 2 * made_rows);
}

TEST_F(ListFixture, ClearResetAllUnbinds) {
  list->StartAxis = 1;
  list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 20);
  list->ClearResetAll();
  EXPECT_FALSE(list->openSync);
  EXPECT_FALSE(list->ItemRenderHandle);
  EXPECT_TRUE(list->listElements.empty());
  // An unbound list has no height at all, unlike a bound list with zero items, which keeps the
  // viewport's height.
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*content).size().y, 0);
  const int calls = fill_calls;
  // The content still moves and a frame runs, but with the handler gone and openSync off nothing
  // may be filled.
  scroll_to_y(500);
  EXPECT_EQ(fill_calls, calls);
}

TEST_F(ListFixture, RecyclePoolRefusesBannerNodes) {
  list->StartAxis = 1;
  list->BindItemsRenderHandleWithBanner<Row>(handler(), row_template<Row>(), {banner_template()}, 10, 1);
  // A banner must stay out of the row pool, or a later row could be handed a banner view.
  list->RecycleToPool(*list->bannerElements.front().Com);
  EXPECT_TRUE(list->uiComponents.empty());
  list->RecycleToPool(*list->listElements.front().Com);
  // The same view is returned twice on purpose. It may be pooled once, otherwise two items could
  // later share it.
  list->RecycleToPool(*list->listElements.front().Com);
  EXPECT_EQ(list->uiComponents.size(), 1u);
}

// ---- Scrolling an item into view -----------------------------------------------------------

// 30 items of 100 x 100 in a 1000 x 1000 viewport; the list starts at its leading edge. The
// least movement brings the item whole into view, an item already shown does not move the list,
// and the ends are clamped.
TEST_F(ListFixture, ScrollIntoViewMovesTheLeastAndStaysInRange) {
  // Each row spans 100, so item 12 ends at 1300 and needs 1300 - 1000 = 300. Item 10 spans 1000 to
  // 1100 and at offset 50 is cut at 1050, so 50 more brings it in. Item 4 lies above the view and
  // stops at its own top, 400. The content is 3000 long, which limits the offset to 2000; reversed
  // orders put item 0 there.
  const struct {
    const char* name;
    std::int32_t axis;
    HorizontalSortSequence h;
    VerticalSortSequence v;
    float start;  // scroll offset along the axis before (content y, or -content x)
    std::int32_t index;
    float expected;  // scroll offset after
  } kCases[] = {
      {"shown: no move", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 0, 5, 0},
      {"below: its bottom at the viewport's", 1, HorizontalSortSequence::LeftToRight,
       VerticalSortSequence::TopToBottom, 0, 12, 300},
      {"above: its top at the viewport's", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom,
       1500, 4, 400},
      {"half shown at the bottom edge", 1, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 50,
       10, 100},
      {"last item: clamped to the content's end", 1, HorizontalSortSequence::LeftToRight,
       VerticalSortSequence::TopToBottom, 0, 29, 2000},
      {"bottom-to-top order: item 0 is at the bottom", 1, HorizontalSortSequence::LeftToRight,
       VerticalSortSequence::BottomToTop, 0, 0, 2000},
      {"horizontal: to the right", 0, HorizontalSortSequence::LeftToRight, VerticalSortSequence::TopToBottom, 0, 14,
       500},
      {"horizontal, right to left: item 0 at the right end", 0, HorizontalSortSequence::RightToLeft,
       VerticalSortSequence::TopToBottom, 0, 0, 2000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    list->StartAxis = c.axis;
    list->HorizontalSortSequence = c.h;
    list->VerticalSortSequence = c.v;
    list->CellSize = {100, 100};
    // Every case binds afresh, which returns the list to its own start, so the case's starting
    // offset has to be set afterwards.
    list->BindItemsRenderHandle<Row>(handler(), row_template<Row>(), 30);
    auto& crt = engine::rect_transform_of(*content);
    // Scrolling forward raises y but lowers x, so the horizontal offset is negated here and again
    // when it is read back.
    if (c.axis == 1)
      crt.set_anchored_position_y(c.start);
    else
      crt.set_anchored_position_x(-c.start);
    ASSERT_TRUE(list->ScrollIntoView(c.index));
    const float offset = c.axis == 1 ? crt.anchored_position().y : -crt.anchored_position().x;
    EXPECT_FLOAT_EQ(offset, c.expected);
    EXPECT_TRUE(list->FullyShown(c.index));
    // No frame has run since the call, so ScrollIntoView must refresh the views itself and not
    // wait for the list to follow the scroll.
    ASSERT_NE(list->RendererOf(c.index), nullptr) << "the item has a view at once";
    EXPECT_EQ(fills[c.index], list->RendererOf(c.index)->Com);
  }
  // The index just past the end and a negative one are both refused with false.
  EXPECT_FALSE(list->ScrollIntoView(30));
  EXPECT_FALSE(list->ScrollIntoView(-1));
}

// ---- The reduced list ----------------------------------------------------------------------

TEST(UIListCopyTest, NoHeaderTermZeroRowsAndSilentJump) {
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  Node& vp = eng.scene().create("Viewport");
  vp.add_component<RectTransform>().set_size_delta({300, 300});
  Node& c = vp.add_child("Content");
  c.add_component<RectTransform>();
  auto& copy = c.add_component<UIListCopy>();
  copy.ViewPort = &engine::rect_transform_of(vp);
  copy.StartAxis = 1;
  copy.ConstraintCount = 3;
  // This list takes a path for its rows instead of a template, and accepts an empty handler. With
  // no items both sides are zero, where the full list would keep the viewport's height.
  copy.BindItemsRenderHandle(nullptr, "Rows/Row", 0);
  EXPECT_FLOAT_EQ(copy.contentSize.x, 0);
  EXPECT_FLOAT_EQ(copy.contentSize.y, 0);
  // Seven items in three columns need three rows of 100, so the content is 300 by 300. Item 4 is
  // row 1, column 1, and its centre lies at 150, -150.
  copy.SetItemNum(7);
  EXPECT_FLOAT_EQ(copy.contentSize.x, 300);
  EXPECT_FLOAT_EQ(copy.contentSize.y, 300);
  EXPECT_FLOAT_EQ(copy.GetItemPosition(4).x, 150);
  EXPECT_FLOAT_EQ(copy.GetItemPosition(4).y, -150);
  test::LogCapture log;
  // Index 7 is one past the last item. The full list logs such a jump; this one must stay silent.
  copy.JumpToIndex(7);
  EXPECT_TRUE(log.lines().empty());
  int open = 0;
  // Counts the elements in use. It must equal the number of items, as elements without an item
  // stay closed.
  for (auto& e : copy.listElements) open += e.IsRenderer ? 1 : 0;
  EXPECT_EQ(open, 7);
}

}  // namespace
