#pragma once
// Skin: the horizontally swiped skin carousel of the hall's skin panel, one element per skin in
// SkinNameEnum order, each with a status row (SkinUIItem). While dragging, the element nearest
// the content's offset becomes current (lower index on ties; nothing changes while the content
// is right of its start); when not dragging the content snaps to the current element. Choosing
// stores the skin in the player center and never starts a song from the hall. Main thread only.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/pointer_events.hpp"
#include "src/gameplay/skin_info.hpp"

namespace engine {
class RectTransform;
class CanvasGroup;
}  // namespace engine

namespace cadenza {

class SkinUIItem : public engine::Component {
 public:
  SkinNameEnum skinName = SkinNameEnum::默认皮肤;
  engine::NodeRef InUse, Unlock, Use, Lock;
  engine::CanvasGroup* canvasGroup = nullptr;

  void Init(std::int32_t sn, bool if_unlock);
  void CheckStatus();
  bool GetUnlockStatus();
  void SetCanvasGroup(bool On);
  void SelectNewSkin();
  bool InUseShown() const { return InUse && InUse->active_self(); }
};

class Skin : public engine::Component,
             public engine::BeginDragHandler,
             public engine::EndDragHandler {
 public:
  static inline Skin* Instance = nullptr;

  float eledis = 252.9f;
  std::int32_t originalEleIdx = 0;
  std::int32_t newEleIdx = 0;
  engine::NodeRef LargeImg;
  engine::RectTransform* contentTransform = nullptr;
  std::vector<engine::Node*> objs;
  bool isDragging = false;
  bool move = false;
  std::vector<SkinUIItem*> SkinUIItems;
  float size_x = 0, size_y = 0;
  bool ifInCanvas = false;

  void on_begin_drag(const engine::PointerEvent& e) override;
  void on_end_drag(const engine::PointerEvent& e) override;
  void BeginDrag();
  void EndDrag();
  void ClickOn(std::int32_t index);
  void SetContent(std::int32_t idx);
  void Set(bool fromad);
  void Locate();
  // The element nearest the content offset x (x < 0), lower index on ties.
  static std::int32_t NearestIndex(float x, float eledis, std::int32_t count);

 protected:
  void start() override;
  void late_update(float delta_sec) override;
  void on_destroy() override;
};

}  // namespace cadenza
