#pragma once
// SkinCarousel: the swiped row of skins that the hall's skin panel and the play screen share,
// one element per skin in SkinNameEnum order. While dragging, the element nearest the content's
// offset becomes current (lower index on ties; nothing changes while the content is right of its
// start); when not dragging the content snaps to the current element. The current element is
// full size with its highlight (first child) on, the others at 85 % with it off. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {
class RectTransform;
}

namespace cadenza {

class SkinCarousel : public engine::Component, public engine::BeginDragHandler, public engine::EndDragHandler {
 public:
  float eledis = 180.0f;         // distance between elements along the swipe axis
  float size_x = 0, size_y = 0;  // full size of an element (from the first one)
  std::int32_t originalEleIdx = 0;
  std::int32_t newEleIdx = 0;
  bool isDragging = false;
  bool move = false;
  bool ifInCanvas = false;
  engine::RectTransform* contentTransform = nullptr;
  std::vector<engine::Node*> objs;  // filled at start from the content's children

  void BeginDrag();
  void EndDrag();
  void Locate();
  // The element nearest the content offset x (x < 0), lower index on ties.
  static std::int32_t NearestIndex(float x, float eledis, std::int32_t count);

  void on_begin_drag(const engine::PointerEvent&) override { BeginDrag(); }
  void on_end_drag(const engine::PointerEvent&) override { EndDrag(); }

 protected:
  // objs from the content's children, and the element size from the first.
  void CollectElements();
  void late_update(float delta_sec) override;
  virtual void OnDragEnded() {}
  // After Locate has sized element `index`.
  virtual void OnLocated(std::size_t /*index*/, bool /*current*/) {}
};

}  // namespace cadenza
