#pragma once
// Skin: the skin carousel of the hall's skin panel, with one status row (SkinUIItem) and one large
// preview (under LargeImg) per element; only those of the current element show. Left and Right
// move to the neighbouring skin while the panel is shown. Choosing stores the skin in the player
// center and never starts a song from the hall. Main thread only.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui_input.hpp"
#include "engine/ui/geometry.hpp"
#include "src/skins/skin_carousel.hpp"
#include "src/skins/skin_info.hpp"

namespace engine {
class RectTransform;
class CanvasGroup;
class ContentSizeFitter;
}  // namespace engine

namespace cadenza {

class SkinUIItem : public engine::Component {
 public:
  SkinNameEnum skinName = SkinNameEnum::默认皮肤;
  engine::NodeRef InUse, Unlock, Use, Lock;
  engine::CanvasGroup* canvasGroup = nullptr;
  std::vector<engine::ContentSizeFitter*> sizeFitters;

  void Init(std::int32_t sn, bool if_unlock);
  // Shows "In Use" or the use button, then lays the row out again at the end of the frame (its
  // texts may have changed width).
  void CheckStatus();
  bool GetUnlockStatus();
  void SetCanvasGroup(bool On);
  void SelectNewSkin();
  bool InUseShown() const { return InUse && InUse->active_self(); }

 private:
  engine::Routine Relayout();
};

class Skin : public SkinCarousel {
 public:
  static inline Skin* Instance = nullptr;

  Skin() { eledis = 252.9f; }

  engine::NodeRef LargeImg;
  // Status rows in element order; found under the elements at start when the builder set none.
  std::vector<SkinUIItem*> SkinUIItems;

  void ClickOn(std::int32_t index);
  void SetContent(std::int32_t idx);
  void Set(bool fromad);
  // Left / Right: the neighbouring skin becomes current (true when the key was taken).
  bool OnKey(const engine::KeyEvent& e);

 protected:
  void start() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void OnLocated(std::size_t index, bool current) override;

 private:
  engine::UiInput::ListenerId keyListener_ = 0;
};

}  // namespace cadenza
