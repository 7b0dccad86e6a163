/*
 * Shows long lists with a small set of views that are reused while scrolling. ListGrid does the
 * arithmetic between scroll position, index and cell position; UIList adds banners and the
 * recommendation header to it, and UIListCopy runs the same window without views. A changed count
 * sets the content size, scrolls to the start and refreshes; later, late_update refreshes whenever
 * the content has moved. A refresh closes the elements outside the window, then places, opens and
 * fills a free element for each index that still lacks one. The content size must be current
 * before positions are computed, as the reversed directions measure from it.
 */
#include "src/hall/ui_list.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "src/core/object_pool.hpp"
#include "src/core/singletons.hpp"

namespace cadenza {

namespace {

// Height of the recommendation header, which takes a whole row slot but is laid out with this
// height instead of CellSize.y.
constexpr float kHeaderHeight = 96.0f;
constexpr const char* kHeaderName = "MostPopular(Clone)";

// Rounds up, so 7 cells at 3 per line need 3 lines. A divisor of zero or less gives 0 instead of
// dividing.
std::int32_t ceil_div(std::int32_t n, std::int32_t d) {
  if (d <= 0) return 0;
  return static_cast<std::int32_t>(std::ceil(static_cast<float>(n) / static_cast<float>(d)));
}

// A spacing term counts only when the spacing is set and there is more than one cell.
float spacing_term(float spacing, std::int32_t count) {
  // Spacing lies between cells only: 3 cells with spacing 10 add 20, a single cell adds nothing.
  return (spacing != 0.0f && count - 1 > 0) ? spacing * static_cast<float>(count - 1) : 0.0f;
}

}  // namespace

// ---- ListGrid ------------------------------------------------------------------------------

engine::Vec2 ListGrid::viewport_size() const { return ViewPort ? ViewPort->size() : engine::Vec2{0, 0}; }

std::int32_t ListGrid::LinesFor(std::int32_t n) const { return ceil_div(n, CellsPerLine()); }

// Lines run down in a vertical list and across in a horizontal one, so the two counts swap places
// with the direction.
engine::Vec2 ListGrid::GridSize(std::int32_t lines) const {
  const std::int32_t cc = CellsPerLine();
  const std::int32_t across = vertical() ? cc : lines, down = vertical() ? lines : cc;
  return {Padding.Left + Padding.Right + CellSize.x * static_cast<float>(across) + spacing_term(Spacing.x, across),
          Padding.Top + Padding.Bottom + CellSize.y * static_cast<float>(down) + spacing_term(Spacing.y, down)};
}

// Adds 4 spare lines to those that fit, because the refresh window begins 2 lines before the first
// visible one. A view of 1000 with cells of 100, no spacing or padding and one cell per line gives
// 10 + 4 = 14 views. Cell size plus spacing must be above zero.
std::int32_t ListGrid::ViewportViews() const {
  const engine::Vec2 view = viewport_size();
  const float lines = vertical() ? std::ceil((view.y - Padding.Top) / (CellSize.y + Spacing.y))
                                 : std::ceil((view.x - Padding.Left) / (CellSize.x + Spacing.x));
  return CellsPerLine() * (static_cast<std::int32_t>(lines) + 4);
}

// The reversed directions start at the far end: with content 3000 high in a view of 1000, bottom
// to top starts at y 2000. This reads contentSize, so that has to be set first.
void ListGrid::ScrollToStart(engine::RectTransform& content) const {
  const engine::Vec2 view = viewport_size();
  engine::Vec2 pos = content.anchored_position();
  if (vertical())
    pos.y = VerticalSortSequence == cadenza::VerticalSortSequence::TopToBottom ? 0.0f : contentSize.y - view.y;
  else
    pos.x = HorizontalSortSequence == cadenza::HorizontalSortSequence::LeftToRight ? 0.0f : -(contentSize.x - view.x);
  content.set_anchored_position(pos);
}

void ListGrid::ScrollToCell(engine::RectTransform& content, std::int32_t i) const {
  engine::Vec2 pos = content.anchored_position();
  const float k = static_cast<float>(i / CellsPerLine());
  if (vertical())
    pos.y = Padding.Top + (Spacing.y + CellSize.y) * k;
  else
    pos.x = -(Padding.Left + (Spacing.x + CellSize.x) * k);
  content.set_anchored_position(pos);
}

// Counts whole lines scrolled past, times the cells per line. At y 250 with padding 20 and a step
// of 110, 230 / 110 truncates to 2 lines, or 6 cells at 3 per line. Pulling past the start can
// give a negative count, so callers must skip negative indexes.
std::int32_t ListGrid::ScrolledCells(engine::Vec2 p) const {
  const engine::Vec2 view = viewport_size();
  float s = 0, step = 0;
  if (vertical()) {
    step = CellSize.y + Spacing.y;
    s = VerticalSortSequence == cadenza::VerticalSortSequence::TopToBottom
            ? p.y - Padding.Top
            : contentSize.y - p.y - view.y + Padding.Bottom;
  } else {
    step = CellSize.x + Spacing.x;
    s = HorizontalSortSequence == cadenza::HorizontalSortSequence::LeftToRight
            ? -p.x - Padding.Left
            : contentSize.x + p.x - view.x + Padding.Right;
  }
  return step == 0.0f ? 0 : CellsPerLine() * static_cast<std::int32_t>(std::trunc(s / step));
}

// Returns the centre of the cell measured from the top-left corner of the content, with y negative
// downwards; this fits the anchors and pivot CreateElement sets. In a vertical list with 3 cells
// of 100 by 50 per line and no spacing or padding, index 4 is row 1, column 1, at (150, -75).
engine::Vec2 ListGrid::CellPosition(std::int32_t index) const {
  const float cw = CellSize.x, ch = CellSize.y, sx = Spacing.x, sy = Spacing.y;
  const std::int32_t cc = CellsPerLine();
  const std::int32_t r = vertical() ? index / cc : index % cc;
  const std::int32_t c = vertical() ? index % cc : index / cc;
  const float fr = static_cast<float>(r), fc = static_cast<float>(c);
  const float x_ltr = Padding.Left + sx * fc + (fc + 0.5f) * cw;
  const float y_ttb = -Padding.Top - sy * fr - (fr + 0.5f) * ch;
  if (vertical())
    return VerticalSortSequence == cadenza::VerticalSortSequence::TopToBottom
               ? engine::Vec2{x_ltr, y_ttb}
               : engine::Vec2{x_ltr, Padding.Bottom + sy * fr - contentSize.y + (fr + 0.5f) * ch};
  return HorizontalSortSequence == cadenza::HorizontalSortSequence::LeftToRight
             ? engine::Vec2{x_ltr, y_ttb}
             : engine::Vec2{contentSize.x - sx * fc - Padding.Right - (fc + 0.5f) * cw, y_ttb};
}

// ---- UIListElement -------------------------------------------------------------------------

UIListElement::UIListElement(UIComponent* com) : Com(com) {
  if (Com) Com->SetVisible(false);
}

// An element already showing an item ignores the call, so it has to be closed before it can take
// another index. Without a view it still records the index, which is how UIListCopy uses it.
void UIListElement::OpenRender(std::int32_t index) {
  if (IsRenderer) return;
  Index = index;
  IsRenderer = true;
  if (!Com) return;
  // Runs while the view is still hidden but already placed by UpdateDataItem, so an override can
  // start from the final position.
  Com->OnOpenRender();
  Com->SetVisible(true);
}

// The view stays with the element, ready for the next index.
void UIListElement::CloseRender() {
  if (!IsRenderer) return;
  Index = -1;
  IsRenderer = false;
  if (Com) Com->SetVisible(false);
}

// Unlike CloseRender this gives the view away, leaving the element empty. It does not hide the
// view, so DisposeElements does that first.
void UIListElement::Recycle(UIList& list) {
  if (Com) list.RecycleToPool(*Com);
  Index = -1;
  IsRenderer = false;
  Com = nullptr;
}

// ---- UIList: items and scrolling -----------------------------------------------------------

engine::RectTransform& UIList::Content() const { return engine::rect_transform_of(node()); }

// The same count again does nothing. To redraw changed data under an unchanged count, call
// CloseRenders and then RefreshItem, since a refresh alone leaves rows still in the window as they
// are.
void UIList::SetItemNum(std::int32_t n) {
  if (n == itemNum) return;
  itemNum = n;
  WhenItemNumChanged();
}

// Takes items and additional entries together. The header slot counts as 96 instead of a full
// cell: with 6 lines of 200, no spacing, padding or banners, the height is 1200 - 104 = 1096.
// Without items one more cell is added, matching the one-row shift in GetItemPosition.
engine::Vec2 UIList::ContentSizeFor(std::int32_t n) const {
  const std::int32_t lines = LinesFor(n);
  const engine::Vec2 view = viewport_size();
  const engine::Vec2 grid = GridSize(lines);
  if (!vertical()) return lines == 0 ? engine::Vec2{0, 0} : engine::Vec2{std::max(grid.x, view.x), grid.y};
  float h = grid.y;
  if (ifRenderBanner) h += static_cast<float>(bannerNum) * static_cast<float>(ExtraSize);
  if (addtionalNum > 0) {
    h -= CellSize.y - kHeaderHeight;
    if (itemNum == 0) h += CellSize.y;
  }
  return {grid.x, std::max(h, view.y)};
}

// Adds one element per 20 for the banners, so 40 becomes 42; below 20 the integer division adds
// none.
std::int32_t UIList::CalculateElementsInstanceNum() const {
  const std::int32_t a = ViewportViews();
  return ifRenderBanner && vertical() ? a + a / 20 : a;
}

// A banner sits at every 21st index, followed by 20 rows: 50 items give 0, 21 and 42.
// GetItemPosition and FreeElement both read this table.
void UIList::CalculateBannerIdx() {
  BannerIdx.clear();
  for (std::int32_t i = 0; i <= itemNum; i += 21) BannerIdx.push_back(i);
}

void UIList::WhenItemNumChanged() {
  auto& content = Content();
  // The size comes first because ScrollToStart and the reversed cell positions use it, and the
  // refresh comes last because it reads the new scroll position.
  contentSize = ContentSizeFor(itemNum + addtionalNum);
  content.set_size(contentSize);
  ScrollToStart(content);
  RefreshItem();
  openSync = itemNum > 0;
}

// Banners are taller than rows, so a scrolled distance covers fewer items than plain rows would;
// one in 20 is taken off to allow for it, turning 40 into 38.
std::int32_t UIList::CurIndex() const {
  std::int32_t d = ScrolledCells(Content().anchored_position());
  if (ifRenderBanner && vertical() && VerticalSortSequence == cadenza::VerticalSortSequence::TopToBottom)
    d -= d / 20;
  return d;
}

engine::Vec2 UIList::GetItemPosition(std::int32_t index) const {
  if (!vertical() || VerticalSortSequence == cadenza::VerticalSortSequence::BottomToTop) return CellPosition(index);
  const float ch = CellSize.y, sy = Spacing.y;
  const std::int32_t cc = CellsPerLine();
  const float fr = static_cast<float>(index / cc), fc = static_cast<float>(index % cc);
  const float x = Padding.Left + Spacing.x * fc + (fc + 0.5f) * CellSize.x;
  // Top to bottom, with the header and banner adjustments.
  float rr = fr;
  // With no items the header and what follows it move down one row.
  if (itemNum == 0 && addtionalNum != 0) rr += 1.0f;
  float y = -Padding.Top - sy * rr - (rr + 0.5f) * ch;
  // Entries after the header move up by the part of its slot that the header does not use, 104 for
  // cells of 200.
  if (index > itemNum && addtionalNum != 0) y += ch - kHeaderHeight;
  // Finds p, the number of banners above the index, each of which pushes it down by ExtraSize.
  // Index 5 matches the banner at 0 and, lying after it, gets p = 1. Index 20 is too far from 0
  // and matches 21, which is still below it, so p stays 1. The banner at 21 also gets 1, and index
  // 22 gets 2.
  if (ifRenderBanner && !BannerIdx.empty()) {
    std::int32_t p = -1;
    for (std::size_t k = 0; k < BannerIdx.size(); ++k)
      if (std::abs(BannerIdx[k] - index) < 20) {
        p = static_cast<std::int32_t>(k);
        break;
      }
    if (p < 0) {
      // Beyond the banner table (an index past the bound count): count the banners above it.
      p = static_cast<std::int32_t>(std::count_if(BannerIdx.begin(), BannerIdx.end(),
                                                  [&](std::int32_t e) { return e < index; }));
    } else if (index != 0 && BannerIdx[static_cast<std::size_t>(p)] != index &&
               BannerIdx[static_cast<std::size_t>(p)] < index) {
      p += 1;
    }
    y -= static_cast<float>(p) * static_cast<float>(ExtraSize);
  }
  return {x, y};
}

// Moves the content only; late_update notices the new position and refreshes while openSync is
// set.
void UIList::JumpToIndex(std::int32_t i) {
  if (i >= itemNum) {
    spdlog::warn("{}  {}", i, itemNum);
    return;
  }
  ScrollToCell(Content(), i);
}

void UIList::RefreshItem() {
  UpdateDataItem();
  // Remembering the position here keeps late_update from refreshing again for the same move.
  const engine::Vec2 p = Content().anchored_position();
  lastMoveX = p.x;
  lastMoveY = p.y;
}

void UIList::UpdateDataItem() {
  const std::int32_t cc = CellsPerLine();
  // Starts 2 lines early so that views are ready before they scroll in. At the top with one cell
  // per line and 14 elements, the window is -2 to 11, and an index 5 already showing clears flag
  // 7.
  const std::int32_t first = CurIndex() - 2 * cc;
  const std::int32_t last = first + elementsNum - 1;
  // Indexes first..last still needing a view; a flag per slot keeps this free of allocation
  // once the scratch buffer has grown to the element count.
  const std::int32_t span = std::max(last - first + 1, 0);
  pending_.assign(static_cast<std::size_t>(span), 1);
  const std::int32_t total = itemNum + addtionalNum;
  // An item that no longer exists (the count went down) is closed too, not left on screen.
  auto settle = [&](UIListElement& e) {
    if (!e.IsRenderer) return;
    if (e.Index < first || e.Index > last || e.Index >= total)
      e.CloseRender();
    else
      pending_[static_cast<std::size_t>(e.Index - first)] = 0;
  };
  // Closing has to finish before the loop below, which takes its free elements from those just
  // closed.
  for (auto& e : listElements) settle(e);
  for (auto& e : bannerElements) settle(e);
  // The header is shown (and placed) below only while its slot is near the window.
  if (engine::Node* header = recommObj.get()) header->set_active(false);
  for (std::int32_t k = 0; k < span; ++k) {
    if (!pending_[static_cast<std::size_t>(k)]) continue;
    const std::int32_t i = first + k;
    if (i < 0 || i >= total) continue;
    // The slot right after the last item belongs to the header and uses no list element.
    if (i == itemNum && addtionalNum != 0) {
      ShowRecommendHeader(i);
      continue;
    }
    UIListElement* e = FreeElement(i);
    // When no element is free the index stays empty until a later refresh finds one.
    if (!e || !e->Com) continue;
    PlaceView(*e->Com, i);
    e->OpenRender(i);
    if (ItemRenderHandle) ItemRenderHandle(i, *e->Com);
  }
}

// Fetched from the pool on first use and kept by reference afterwards. Without a pool or a pooled
// header nothing is shown.
void UIList::ShowRecommendHeader(std::int32_t index) {
  engine::Node* header = recommObj.get();
  if (!header) {
    if (auto* pool = ObjectPool::Instance()) header = pool->GetInPool(kHeaderName);
    if (!header) return;
    recommObj = header->ref();
  }
  if (header->parent() != &node()) header->set_parent(node());
  auto& rt = engine::rect_transform_of(*header);
  rt.set_anchors({0, 1}, {0, 1});
  rt.set_pivot({0.5f, 0.5f});
  // For cells of 200 the correction is 100 - 48, so the header centre ends 52 above the centre of
  // the slot.
  const engine::Vec2 pos = GetItemPosition(index);
  // The header is 96 high and sits at the top of its row: centre it in that band.
  rt.set_anchored_position({pos.x, pos.y + CellSize.y * 0.5f - kHeaderHeight * 0.5f});
  header->set_active(true);
}

UIListElement* UIList::FreeElement(std::int32_t index) {
  if (ifRenderBanner && bannerTypeCount > 0) {
    auto it = std::find(BannerIdx.begin(), BannerIdx.end(), index);
    if (it != BannerIdx.end()) {
      // Banner kinds take turns: with 2 kinds, index 42 is the third banner and uses element 0. If
      // that element is busy the result is null, so a plain row never lands in a banner slot.
      const auto pos = static_cast<std::size_t>((it - BannerIdx.begin()) % bannerTypeCount);
      if (pos < bannerElements.size() && !bannerElements[pos].IsRenderer) return &bannerElements[pos];
      return nullptr;
    }
  }
  for (auto& e : listElements)
    if (!e.IsRenderer) return &e;
  return nullptr;
}

void UIList::PlaceView(UIComponent& view, std::int32_t index) {
  engine::rect_transform_of(view.node()).set_anchored_position(GetItemPosition(index));
}

namespace {

// The item's extent along the scroll axis, measured from the content's leading edge.
struct Extent {
  float from = 0, to = 0;
};

}  // namespace

// Flips y so that extents grow downwards. A cell of 100 centred at -250 spans 200 to 300, which is
// fully shown at scroll 150 in a view of 1000. Horizontally the left edge of the view is -p.x.
bool UIList::FullyShown(std::int32_t index) const {
  if (index < 0 || index >= itemNum + addtionalNum) return false;
  const engine::Vec2 c = GetItemPosition(index);
  const engine::Vec2 view = viewport_size();
  const engine::Vec2 p = Content().anchored_position();
  if (vertical()) {
    const Extent e{-c.y - CellSize.y * 0.5f, -c.y + CellSize.y * 0.5f};
    return e.from >= p.y && e.to <= p.y + view.y;
  }
  const Extent e{c.x - CellSize.x * 0.5f, c.x + CellSize.x * 0.5f};
  return e.from >= -p.x && e.to <= -p.x + view.x;
}

// Moves no further than needed: an item spanning 1150 to 1250 in a view of 1000 at scroll 0 gives
// 250. Returns false for an index out of range and true otherwise, even if nothing had to move.
bool UIList::ScrollIntoView(std::int32_t index) {
  if (index < 0 || index >= itemNum + addtionalNum) return false;
  auto& content = Content();
  engine::Vec2 p = content.anchored_position();
  const engine::Vec2 view = viewport_size();
  const engine::Vec2 c = GetItemPosition(index);
  if (vertical()) {
    const Extent e{-c.y - CellSize.y * 0.5f, -c.y + CellSize.y * 0.5f};
    if (e.from < p.y)
      p.y = e.from;
    else if (e.to > p.y + view.y)
      p.y = e.to - view.y;
    // The inner max keeps the upper bound from falling below 0 when the content is shorter than
    // the view, as clamp requires ordered bounds.
    p.y = std::clamp(p.y, 0.0f, std::max(contentSize.y - view.y, 0.0f));
  } else {
    const Extent e{c.x - CellSize.x * 0.5f, c.x + CellSize.x * 0.5f};
    float left = -p.x;
    if (e.from < left)
      left = e.from;
    else if (e.to > left + view.x)
      left = e.to - view.x;
    p.x = -std::clamp(left, 0.0f, std::max(contentSize.x - view.x, 0.0f));
  }
  // A fling still running would carry the list away from the item again.
  if (engine::Node* parent = node().parent())
    if (auto* scroll = parent->get_component<engine::ScrollView>()) scroll->stop_movement();
  content.set_anchored_position(p);
  // Refreshes at once rather than waiting for late_update, so the elements match the new position
  // when the caller gets control back.
  RefreshItem();
  return true;
}

// Null when the index is outside the window or belongs to the header, which has no element.
UIListElement* UIList::RendererOf(std::int32_t index) {
  for (auto& e : listElements)
    if (e.IsRenderer && e.Index == index) return &e;
  for (auto& e : bannerElements)
    if (e.IsRenderer && e.Index == index) return &e;
  return nullptr;
}

// Rows come before banners, in no index order. The pointers refer to the list's own elements and
// must not be kept past DisposeElements.
std::vector<UIListElement*> UIList::GetRendererElements() {
  std::vector<UIListElement*> out;
  for (auto& e : listElements)
    if (e.IsRenderer) out.push_back(&e);
  for (auto& e : bannerElements)
    if (e.IsRenderer) out.push_back(&e);
  return out;
}

void UIList::CloseRenders() {
  for (auto& e : listElements) e.CloseRender();
  for (auto& e : bannerElements) e.CloseRender();
  if (engine::Node* header = recommObj.get()) header->set_active(false);
}

void UIList::ClearResetAll() {
  ItemRenderHandle = nullptr;
  DisposeElements();
  // Stops late_update from refreshing a list that no longer has elements or a handler.
  openSync = false;
  contentSize = {0, 0};
  Content().set_size(contentSize);
}

void UIList::RecycleToPool(UIComponent& view) {
  if (view.node().name() == "Banner") return;
  // A view pooled twice could be handed to two elements at once.
  if (std::find(uiComponents.begin(), uiComponents.end(), &view) == uiComponents.end())
    uiComponents.push_back(&view);
}

void UIList::late_update(float /*delta_sec*/) {
  if (!openSync) return;
  const engine::Vec2 p = Content().anchored_position();
  // Compares only the scroll axis. The stored value is a plain copy of the position, so exact
  // comparison is enough.
  const bool moved = vertical() ? p.y != lastMoveY : p.x != lastMoveX;
  if (moved) RefreshItem();
}

// ---- UIList: views -------------------------------------------------------------------------

std::string UIList::KindName(const std::type_info& t) { return short_type_name(t.name()); }

UIComponent* UIList::CreateElement(const ViewTemplate& obj, const std::type_info* kind, bool banner) {
  UIComponent* view = nullptr;
  if (!banner) {
    // Matches the exact dynamic type, so a derived view is never reused for its base kind.
    auto it = std::find_if(uiComponents.begin(), uiComponents.end(),
                           [&](UIComponent* c) { return c && typeid(*c) == *kind; });
    if (it != uiComponents.end()) {
      view = *it;
      uiComponents.erase(it);
    }
  }
  if (!view) {
    if (!obj) return nullptr;
    view = &obj(node());
    ++createdViews_;
  }
  if (view->node().parent() != &node()) view->node().set_parent(node());
  // Rows get the top-left anchors and centre pivot that the cell positions assume. Banners keep
  // the layout their template gave them.
  if (!banner) {
    auto& rt = engine::rect_transform_of(view->node());
    rt.set_anchors({0, 1}, {0, 1});
    rt.set_pivot({0.5f, 0.5f});
    rt.set_anchored_position({0, 0});
    rt.set_size_delta(CellSize);
  }
  view->SetVisible(false);
  return view;
}

// Rows go back to the pool for reuse, while banners are destroyed because the pool does not take
// them.
void UIList::DisposeElements() {
  auto dispose = [&](UIListElement& e) {
    if (!e.Com) return;
    if (dynamic_cast<UIBanner*>(e.Com) == nullptr) {
      e.Com->SetVisible(false);
      e.Recycle(*this);
    } else {
      e.Com->node().destroy();
      e.Com = nullptr;
    }
  };
  for (auto& e : listElements) dispose(e);
  for (auto& e : bannerElements) dispose(e);
  listElements.clear();
  bannerElements.clear();
}

// ---- UIListCopy ----------------------------------------------------------------------------

void UIListCopy::BindItemsRenderHandle(ItemRenderHandler handle, std::string path, std::int32_t itemCount) {
  ItemRenderHandle = std::move(handle);
  assetPath = std::move(path);
  // The count depends on the viewport and cell size, so both must be set before binding.
  elementsNum = CalculateElementsInstanceNum();
  // Elements made from an asset path carry no view.
  while (static_cast<std::int32_t>(listElements.size()) < elementsNum) listElements.emplace_back(nullptr);
  // An impossible count makes SetItemNum run in full even when the new count equals the old one or
  // is 0.
  itemNum = -1;
  SetItemNum(itemCount);
}

void UIListCopy::SetItemNum(std::int32_t n) {
  if (n == itemNum) return;
  itemNum = n;
  contentSize = ContentSizeFor(itemNum);
  auto& content = engine::rect_transform_of(node());
  content.set_size(contentSize);
  ScrollToStart(content);
  RefreshItem();
}

// An empty list has no size at all; otherwise the content fills at least the view along the scroll
// axis.
engine::Vec2 UIListCopy::ContentSizeFor(std::int32_t n) const {
  const std::int32_t lines = LinesFor(n);
  if (lines == 0) return {0, 0};
  const engine::Vec2 view = viewport_size();
  const engine::Vec2 grid = GridSize(lines);
  return vertical() ? engine::Vec2{grid.x, std::max(grid.y, view.y)} : engine::Vec2{std::max(grid.x, view.x), grid.y};
}

std::int32_t UIListCopy::CalculateElementsInstanceNum() const { return ViewportViews(); }

void UIListCopy::JumpToIndex(std::int32_t i) {
  if (i >= itemNum) return;  // silent in this variant
  ScrollToCell(engine::rect_transform_of(node()), i);
}

std::int32_t UIListCopy::CurIndex() const { return ScrolledCells(engine::rect_transform_of(node()).anchored_position()); }

engine::Vec2 UIListCopy::GetItemPosition(std::int32_t index) const { return CellPosition(index); }

void UIListCopy::RefreshItem() {
  // Elements hold no view: track which index each would show.
  const std::int32_t cc = CellsPerLine();
  const std::int32_t first = CurIndex() - 2 * cc;
  const std::int32_t last = first + elementsNum - 1;
  // Closes what left the window first, so that those elements are free for the indexes that
  // entered it.
  for (auto& e : listElements)
    if (e.IsRenderer && (e.Index < first || e.Index > last)) e.CloseRender();
  // The window can begin below 0 near the start, so a range of -2 to 11 is walked from 0.
  for (std::int32_t i = std::max(first, 0); i <= last && i < itemNum; ++i) {
    bool shown = false;
    for (auto& e : listElements) shown = shown || (e.IsRenderer && e.Index == i);
    if (shown) continue;
    for (auto& e : listElements)
      if (!e.IsRenderer) {
        e.OpenRender(i);
        if (ItemRenderHandle && e.Com) ItemRenderHandle(i, *e.Com);
        break;
      }
  }
}

}  // namespace cadenza
