/*
 * Keeps two skins apart: the centred one (`newEleIdx`, read through `Current`) and the player's
 * own (`chosen`). Tapping or ending a swipe paints the centred skin on the field and updates the
 * start marker, while `chosen` changes only in `Set` or when the carousel is synchronised with
 * `CurrentSkin`. `ReturnGame` relies on that to undo previews by painting `chosen` again.
 */
#include "src/gameplay/play_skin.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"

namespace cadenza {

// `CollectElements` runs before `initialSkin`, which does nothing while `objs` is empty.
// `ifInCanvas` is raised last, so an `Open` before this point leaves the first set-up to `start`.
void PlaySkin::start() {
  Instance = this;
  CollectElements();
  initialSkin();
  ifInCanvas = true;
}

// The comparison keeps a newer carousel registered if it took over `Instance` before this one
// went.
void PlaySkin::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void PlaySkin::initialSkin() {
  if (objs.empty()) return;
  if (sliders && sliders->returnBtn) sliders->returnBtn->set_active(false);
  chosen = CurrentSkin::SkinName;
  // Both indices start on the player's skin, so `CheckStatus` finds centred and chosen equal and
  // switches the start marker on.
  originalEleIdx = newEleIdx = static_cast<std::int32_t>(chosen);
  CheckStatus();
  Locate();
}

void PlaySkin::Open() {
  if (panel) panel->set_active(true);
  // Reopened: start from the player's skin again.
  if (ifInCanvas) initialSkin();
}

void PlaySkin::ReturnGame() {
  if (sliders) {
    if (sliders->returnBtn) sliders->returnBtn->set_active(!sliders->isNewPlayer);
    if (sliders->musicInfo) sliders->musicInfo->set_active(true);
    if (sliders->startParentImage) sliders->startParentImage->set_enabled(true);
    // The field may still show the last preview, so the player's skin is painted again.
    sliders->SetSkin(chosen, 1, true);
    if (sliders->skinBtn) sliders->skinBtn->set_active(true);
  }
  if (panel) panel->set_active(false);
}

// Only the horizontal part of the drag moves the row; the preview waits for `OnDragEnded`, so the
// field is not restyled on every pointer move.
void PlaySkin::on_drag(const engine::PointerEvent& e) {
  if (contentTransform) contentTransform->set_anchored_position_x(contentTransform->anchored_position().x + e.delta.x);
}

void PlaySkin::OnDragEnded() {
  Preview(Current());
  CheckStatus();
}

void PlaySkin::ClickOn(std::int32_t index) {
  // `Current` casts the index straight to `SkinNameEnum`, so a value outside the row must not
  // reach `newEleIdx`.
  if (index < 0 || index >= static_cast<std::int32_t>(objs.size())) return;
  move = true;
  originalEleIdx = newEleIdx;
  newEleIdx = index;
  Preview(Current());
  CheckStatus();
}

// `chosen` is updated before `CheckStatus` so that the marker compares against the new choice.
// With `fromad` true the panel stays open and the song does not start.
void PlaySkin::Set(bool fromad) {
  chosen = Current();
  PlayServices::SelectSkin(chosen);
  Preview(chosen);
  if (sliders) sliders->ChangeSliders();
  CheckStatus();
  if (!fromad && sliders && engine::Engine::exists() && engine::Engine::get().scene().name() == Sliders::kScene) {
    if (panel) panel->set_active(false);
    sliders->OnPlaying(-1.0f);
  }
}

void PlaySkin::Preview(SkinNameEnum skin) {
  if (sliders) sliders->SetSkin(skin, 1, true);
}

// On the play screen the row has no in-use marker: the start marker shows whether the centred
// skin is the player's.
void PlaySkin::CheckStatus() {
  if (sliders && sliders->startParentImage) sliders->startParentImage->set_enabled(Current() == chosen);
}

}  // namespace cadenza
