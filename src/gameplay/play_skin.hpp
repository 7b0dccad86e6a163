#pragma once
// PlaySkin: the skin carousel of the play screen, opened by the skin control before a song
// starts. One element per skin in SkinNameEnum order; moving through them (tap or swipe)
// previews that skin on the play field at variant 1, background included. Set confirms the
// centred skin (stored through PlayServices::hooks.selectSkin), restyles the tiles already on the field
// and, unless the choice came from an advert, starts the song; ReturnGame closes the panel and
// puts the chosen skin back on the field. Main thread only.
#include <cstdint>

#include "engine/core/node.hpp"
#include "engine/ui/pointer_events.hpp"
#include "src/skins/skin_carousel.hpp"
#include "src/skins/skin_info.hpp"

namespace cadenza {

class Sliders;

class PlaySkin : public SkinCarousel, public engine::DragHandler {
 public:
  static inline PlaySkin* Instance = nullptr;

  SkinNameEnum chosen = SkinNameEnum::默认皮肤;  // the player's skin; previews do not change it

  // Parts (set by the scene builder).
  Sliders* sliders = nullptr;
  engine::Node* panel = nullptr;  // shown by Open, hidden by ReturnGame

  // Opening and closing.
  void Open();
  void ReturnGame();

  // Moving through the skins.
  void ClickOn(std::int32_t index);
  void Set(bool fromad);
  SkinNameEnum Current() const { return static_cast<SkinNameEnum>(newEleIdx); }

  void on_drag(const engine::PointerEvent& e) override;

 protected:
  void start() override;
  void on_destroy() override;
  void OnDragEnded() override;

 private:
  void initialSkin();
  void Preview(SkinNameEnum skin);
  void CheckStatus();
};

}  // namespace cadenza
