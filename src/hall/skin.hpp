#pragma once
// Skin: the skin carousel of the hall's skin panel, each element with a status row (SkinUIItem)
// whose controls show only on the current element. Choosing stores the skin in the player center
// and never starts a song from the hall. Main thread only.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"
#include "src/gameplay/skin_carousel.hpp"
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

class Skin : public SkinCarousel {
 public:
  static inline Skin* Instance = nullptr;

  Skin() { eledis = 252.9f; }

  engine::NodeRef LargeImg;
  std::vector<SkinUIItem*> SkinUIItems;

  void ClickOn(std::int32_t index);
  void SetContent(std::int32_t idx);
  void Set(bool fromad);

 protected:
  void start() override;
  void on_destroy() override;
  void OnLocated(std::size_t index, bool current) override;
};

}  // namespace cadenza
