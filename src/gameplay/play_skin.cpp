#include "src/gameplay/play_skin.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"

namespace cadenza {

void PlaySkin::start() {
  Instance = this;
  objs.clear();
  if (contentTransform)
    for (std::size_t i = 0; i < contentTransform->node().child_count(); ++i)
      objs.push_back(contentTransform->node().child(i));
  initialSkin();
  ifInCanvas = true;
}

void PlaySkin::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void PlaySkin::initialSkin() {
  if (objs.empty()) return;
  if (sliders && sliders->returnBtn) sliders->returnBtn->set_active(false);
  chosen = CurrentSkin::SkinName;
  originalEleIdx = newEleIdx = static_cast<std::int32_t>(chosen);
  CheckStatus();
  const engine::Vec2 s = engine::rect_transform_of(*objs.front()).size();
  size_x = s.x;
  size_y = s.y;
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
    sliders->SetSkin(chosen, 1, true);
    if (sliders->skinBtn) sliders->skinBtn->set_active(true);
  }
  if (panel) panel->set_active(false);
}

void PlaySkin::BeginDrag() {
  isDragging = true;
  originalEleIdx = newEleIdx;
}

void PlaySkin::on_drag(const engine::PointerEvent& e) {
  if (contentTransform) contentTransform->set_anchored_position_x(contentTransform->anchored_position().x + e.delta.x);
}

void PlaySkin::EndDrag() {
  isDragging = false;
  move = true;
  Preview(Current());
  CheckStatus();
}

void PlaySkin::ClickOn(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(objs.size())) return;
  move = true;
  originalEleIdx = newEleIdx;
  newEleIdx = index;
  Preview(Current());
  CheckStatus();
}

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

void PlaySkin::Locate() {
  const auto n = static_cast<std::int32_t>(objs.size());
  auto highlight = [](engine::Node& el, bool on) {
    if (el.child_count() > 0) el.child(0)->set_active(on);
  };
  for (std::int32_t i = 0; i < n; ++i) {
    if (i == newEleIdx) continue;
    engine::Node& el = *objs[static_cast<std::size_t>(i)];
    engine::rect_transform_of(el).set_size_delta({0.85f * size_x, 0.85f * size_y});
    highlight(el, false);
  }
  if (newEleIdx >= 0 && newEleIdx < n) {
    engine::Node& cur = *objs[static_cast<std::size_t>(newEleIdx)];
    engine::rect_transform_of(cur).set_size_delta({size_x, size_y});
    highlight(cur, true);
  }
}

std::int32_t PlaySkin::NearestIndex(float x, float eledis, std::int32_t count) {
  std::int32_t best = 0;
  float bestDist = std::fabs(x);
  for (std::int32_t i = 1; i < count; ++i) {
    const float d = std::fabs(std::fabs(x) - eledis * static_cast<float>(i));
    if (d < bestDist) best = i, bestDist = d;
  }
  return best;
}

void PlaySkin::late_update(float /*delta_sec*/) {
  if (!contentTransform) return;
  if (!isDragging) {
    if (ifInCanvas) contentTransform->set_anchored_position_x(-eledis * static_cast<float>(newEleIdx));
    if (move) {
      move = false;
      Locate();
    }
    return;
  }
  const float x = contentTransform->anchored_position().x;
  if (x >= 0) return;
  const std::int32_t idx = NearestIndex(x, eledis, static_cast<std::int32_t>(objs.size()));
  if (idx == newEleIdx) return;
  originalEleIdx = newEleIdx;
  newEleIdx = idx;
  Locate();
}

}  // namespace cadenza
