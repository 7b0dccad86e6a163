#pragma once
// PlaySkin: the skin carousel of the play screen, opened by the skin control before a song
// starts. One element per skin in SkinNameEnum order; moving through them (tap or swipe)
// previews that skin on the play field at variant 1, background included. Set confirms the
// centred skin (stored through PlayServices::selectSkin), restyles the tiles already on the field
// and, unless the choice came from an advert, starts the song; ReturnGame closes the panel and
// puts the chosen skin back on the field. While dragging, the element nearest the content's
// offset becomes current (lower index on ties; nothing changes while the content is right of its
// start); when not dragging the content snaps to the current element. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/pointer_events.hpp"
#include "src/gameplay/skin_info.hpp"

namespace engine {
class RectTransform;
}

namespace cadenza {

class Sliders;

class PlaySkin : public engine::Component,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  static inline PlaySkin* Instance = nullptr;

  // Layout.
  float eledis = 180.0f;  // distance between elements along the swipe axis
  float size_x = 0, size_y = 0;  // full size of an element (from the first one)

  // State.
  std::int32_t originalEleIdx = 0;
  std::int32_t newEleIdx = 0;
  bool isDragging = false;
  bool move = false;
  bool ifInCanvas = false;
  SkinNameEnum chosen = SkinNameEnum::默认皮肤;  // the player's skin; previews do not change it

  // Parts (set by the scene builder).
  engine::RectTransform* contentTransform = nullptr;
  std::vector<engine::Node*> objs;  // filled at start from the content's children
  Sliders* sliders = nullptr;
  engine::Node* panel = nullptr;  // shown by Open, hidden by ReturnGame

  // Opening and closing.
  void Open();
  void ReturnGame();

  // Moving through the skins.
  void BeginDrag();
  void EndDrag();
  void ClickOn(std::int32_t index);
  void Set(bool fromad);
  void Locate();
  // The element nearest the content offset x (x < 0), lower index on ties.
  static std::int32_t NearestIndex(float x, float eledis, std::int32_t count);
  SkinNameEnum Current() const { return static_cast<SkinNameEnum>(newEleIdx); }

  void on_begin_drag(const engine::PointerEvent& e) override { (void)e, BeginDrag(); }
  void on_drag(const engine::PointerEvent& e) override;
  void on_end_drag(const engine::PointerEvent& e) override { (void)e, EndDrag(); }

 protected:
  void start() override;
  void late_update(float delta_sec) override;
  void on_destroy() override;

 private:
  void initialSkin();
  void Preview(SkinNameEnum skin);
  void CheckStatus();
};

}  // namespace cadenza
