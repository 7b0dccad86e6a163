#pragma once
// UIList: a recycling list on the content panel of a scroll view. Any number of logical items are
// shown with a fixed set of item views; views leaving the viewport are hidden and refilled for the
// items entering it. Optional banner cells (taller views at fixed indexes) and a recommendation
// block (a 96-high header plus extra items after the real ones).
//
// Space: the list's node is the scroll content (anchored top-left, pivot top-left); item views
// are anchored to its top-left corner and placed with their centre at GetItemPosition(index):
// x to the right, y up (rows below the top have negative y). All arithmetic in 32-bit floats.
// Templates are builder functions: they create one view under the given parent and return it.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"
#include "src/hall/ui_component.hpp"

namespace engine {
class RectTransform;
}

namespace cadenza {

struct Padding {
  float Left = 0;
  float Right = 0;
  float Top = 0;
  float Bottom = 0;
};

enum class HorizontalSortSequence : std::int32_t { LeftToRight = 0, RightToLeft = 1 };
enum class VerticalSortSequence : std::int32_t { TopToBottom = 0, BottomToTop = 1 };

class UIList;

// Builds one item view under `parent`.
using ViewTemplate = std::function<UIComponent&(engine::Node& parent)>;
using ItemRenderHandler = std::function<void(std::int32_t index, UIComponent& view)>;

class UIListElement {
 public:
  explicit UIListElement(UIComponent* com);
  UIComponent* Com = nullptr;
  std::int32_t Index = -1;
  bool IsRenderer = false;

  void OpenRender(std::int32_t index);
  void CloseRender();
  void Recycle(UIList& list);
};

// The grid both lists lay their cells on: the layout data and the arithmetic that follows from
// it, before any banner or recommendation block.
class ListGrid {
 public:
  engine::RectTransform* ViewPort = nullptr;
  cadenza::Padding Padding;
  engine::Vec2 CellSize{100, 100};
  engine::Vec2 Spacing{0, 0};
  std::int32_t StartAxis = 0;  // 0 horizontal scrolling, 1 vertical
  cadenza::HorizontalSortSequence HorizontalSortSequence = cadenza::HorizontalSortSequence::LeftToRight;
  cadenza::VerticalSortSequence VerticalSortSequence = cadenza::VerticalSortSequence::TopToBottom;
  std::int32_t ConstraintCount = 1;
  engine::Vec2 contentSize{0, 0};

 protected:
  bool vertical() const { return StartAxis == 1; }
  std::int32_t CellsPerLine() const { return ConstraintCount > 1 ? ConstraintCount : 1; }
  engine::Vec2 viewport_size() const;
  // Lines needed for `n` cells.
  std::int32_t LinesFor(std::int32_t n) const;
  // Width and height of `lines` lines of cells, padding included.
  engine::Vec2 GridSize(std::int32_t lines) const;
  // Views that cover the viewport: its lines plus four, times the cells per line.
  std::int32_t ViewportViews() const;
  // Moves `content` to the start of the scroll for the sort order.
  void ScrollToStart(engine::RectTransform& content) const;
  // Moves `content` so that cell `i`'s line is at the start.
  void ScrollToCell(engine::RectTransform& content, std::int32_t i) const;
  // Cells scrolled past at content offset `p` (whole lines of cells).
  std::int32_t ScrolledCells(engine::Vec2 p) const;
  // Centre of cell `index`.
  engine::Vec2 CellPosition(std::int32_t index) const;
};

class UIList : public engine::Component, public ListGrid {
 public:
  // Layout (scene data) beyond the grid's.
  std::int32_t ExtraSize = 290;

  // State.
  std::vector<std::int32_t> BannerIdx;
  std::int32_t bannerNum = 0;
  std::int32_t bannerTypeCount = 0;
  bool ifRenderBanner = false;
  std::int32_t itemNum = 0;
  std::int32_t addtionalNum = 0;
  std::int32_t elementsNum = 0;
  std::vector<UIListElement> listElements;
  std::vector<UIListElement> bannerElements;
  std::vector<UIComponent*> uiComponents;  // free pool
  std::string componentType;
  ItemRenderHandler ItemRenderHandle;
  float lastMoveX = 0;
  float lastMoveY = 0;
  bool openSync = false;
  engine::NodeRef recommObj;

  // Binding.
  template <class T>
  void BindItemsRenderHandle(ItemRenderHandler handle, const ViewTemplate& obj, std::int32_t itemCount) {
    ifRenderBanner = false;
    ItemRenderHandle = std::move(handle);
    elementsNum = CalculateElementsInstanceNum();
    PrepareElements<T>(obj, elementsNum);
    itemNum = itemCount;
    WhenItemNumChanged();
  }
  template <class T>
  void BindItemsRenderHandleWithBanner(ItemRenderHandler handle, const ViewTemplate& obj,
                                       const std::vector<ViewTemplate>& bannerList,
                                       std::int32_t itemCount, std::int32_t BannerCount) {
    ifRenderBanner = true;
    ItemRenderHandle = std::move(handle);
    elementsNum = CalculateElementsInstanceNum();
    PrepareElementsWithBanner<T>(obj, bannerList, elementsNum);
    itemNum = itemCount;
    bannerNum = BannerCount;
    bannerTypeCount = static_cast<std::int32_t>(bannerList.size());
    CalculateBannerIdx();
    WhenItemNumChanged();
  }
  template <class T>
  void BindItemsRenderHandleWithRecommend(ItemRenderHandler handle, const ViewTemplate& obj,
                                          std::int32_t itemCount, std::int32_t addtional) {
    ifRenderBanner = false;
    ItemRenderHandle = std::move(handle);
    elementsNum = CalculateElementsInstanceNum();
    PrepareElements<T>(obj, elementsNum);
    itemNum = itemCount;
    addtionalNum = addtional;
    WhenItemNumChanged();
  }

  // Items and scrolling.
  std::int32_t ItemNum() const { return itemNum; }
  void SetItemNum(std::int32_t n);
  void RefreshItem();
  void JumpToIndex(std::int32_t i);
  // Scrolls the least distance that shows item `index` whole (nothing when it already is), stops
  // the scroll view's coasting and refreshes. Returns false for an index outside the list.
  bool ScrollIntoView(std::int32_t index);
  // Whether item `index` lies whole inside the viewport at the current scroll position.
  bool FullyShown(std::int32_t index) const;
  std::int32_t CurIndex() const;
  engine::Vec2 GetItemPosition(std::int32_t index) const;
  std::vector<UIListElement*> GetRendererElements();
  // The element showing item `index`, or null when it is not on screen.
  UIListElement* RendererOf(std::int32_t index);
  void CloseRenders();
  void ClearResetAll();
  void RecycleToPool(UIComponent& view);

  // Arithmetic (public for the screens that lay out around the list).
  engine::Vec2 ContentSizeFor(std::int32_t n) const;
  std::int32_t CalculateElementsInstanceNum() const;
  void CalculateBannerIdx();
  void WhenItemNumChanged();

  // Views made from templates since the list was created (recycled views are not counted).
  std::int64_t CreatedViews() const { return createdViews_; }
  engine::RectTransform& Content() const;

 protected:
  void late_update(float delta_sec) override;

 private:
  void UpdateDataItem();
  UIListElement* FreeElement(std::int32_t index);
  void PlaceView(UIComponent& view, std::int32_t index);
  void ShowRecommendHeader(std::int32_t index);

  template <class T>
  void PrepareElements(const ViewTemplate& obj, std::int32_t num) {
    const std::string kind = KindName(typeid(T));
    if (componentType != kind) DisposeElements();
    componentType = kind;
    CloseRenders();
    while (static_cast<std::int32_t>(listElements.size()) < num)
      listElements.emplace_back(CreateElement(obj, &typeid(T), false));
  }
  template <class T>
  void PrepareElementsWithBanner(const ViewTemplate& obj, const std::vector<ViewTemplate>& bannerList,
                                 std::int32_t num) {
    DisposeElements();
    componentType = KindName(typeid(UIBanner));
    CloseRenders();
    for (const auto& b : bannerList) bannerElements.emplace_back(CreateElement(b, &typeid(UIBanner), true));
    while (static_cast<std::int32_t>(listElements.size()) < num + 1)
      listElements.emplace_back(CreateElement(obj, &typeid(T), false));
  }
  static std::string KindName(const std::type_info& t);
  // A pooled view of that kind (banners never), else a new one from the template.
  UIComponent* CreateElement(const ViewTemplate& obj, const std::type_info* kind, bool banner);
  void DisposeElements();

  std::int64_t createdViews_ = 0;
  std::vector<unsigned char> pending_;  // refresh scratch, reused
};

// The reduced list: same layout arithmetic, no banners and no recommendation block; its pool
// takes every view and its elements are bound by asset path and hold no view. Unused by screens.
class UIListCopy : public engine::Component, public ListGrid {
 public:
  std::int32_t itemNum = 0;
  std::int32_t elementsNum = 0;
  std::vector<UIListElement> listElements;
  std::vector<UIComponent*> uiComponents;
  std::string assetPath;
  ItemRenderHandler ItemRenderHandle;

  void BindItemsRenderHandle(ItemRenderHandler handle, std::string path, std::int32_t itemCount);
  void SetItemNum(std::int32_t n);
  void JumpToIndex(std::int32_t i);
  std::int32_t CurIndex() const;
  engine::Vec2 GetItemPosition(std::int32_t index) const;
  engine::Vec2 ContentSizeFor(std::int32_t n) const;
  std::int32_t CalculateElementsInstanceNum() const;
  void RecycleToPool(UIComponent& view) { uiComponents.push_back(&view); }
  void RefreshItem();
};

}  // namespace cadenza
