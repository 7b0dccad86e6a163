#include "src/hall/skin.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/player/player_center.hpp"
#include "src/player/set_text_str.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

namespace {

SkinNameEnum current_skin() {
  return PlayerCenter::Instance ? PlayerCenter::Instance->SkinName : SkinNameEnum::默认皮肤;
}

}  // namespace

// ---- SkinUIItem ----------------------------------------------------------------------------

void SkinUIItem::Init(std::int32_t sn, bool /*if_unlock*/) {
  skinName = static_cast<SkinNameEnum>(sn);
  const std::string member(SkinNameText(skinName));
  if (auto* t = node().get_component_in_children<engine::Text>()) t->text = member;
  if (auto* key = node().get_component_in_children<SetTextStr>()) key->SettingKey(member);
  canvasGroup = node().get_component<engine::CanvasGroup>();
  CheckStatus();
}

void SkinUIItem::CheckStatus() {
  const bool inUse = current_skin() == skinName;
  if (InUse) InUse->set_active(inUse);
  if (Unlock) Unlock->set_active(false);
  if (Use) Use->set_active(!inUse);
  if (Lock) Lock->set_active(false);
}

bool SkinUIItem::GetUnlockStatus() {
  CheckStatus();
  return true;
}

void SkinUIItem::SetCanvasGroup(bool On) {
  if (!canvasGroup) canvasGroup = &node().add_component<engine::CanvasGroup>();
  canvasGroup->alpha = On ? 1.0f : 0.0f;
  canvasGroup->interactable = On;
  canvasGroup->blocks_raycasts = On;
}

void SkinUIItem::SelectNewSkin() {
  if (PlayerCenter::Instance) PlayerCenter::Instance->SetSkin(skinName);
  if (Skin::Instance)
    for (SkinUIItem* row : Skin::Instance->SkinUIItems) row->CheckStatus();
  else
    CheckStatus();
}

// ---- Skin ----------------------------------------------------------------------------------

void Skin::start() {
  Instance = this;
  objs.clear();
  if (contentTransform)
    for (std::size_t i = 0; i < contentTransform->node().child_count(); ++i)
      objs.push_back(contentTransform->node().child(i));
  const float scale = GameManager::Instance() ? GameManager::Instance()->scale : 1.0f;
  SkinUIItems.clear();
  for (std::size_t i = 0; i < objs.size(); ++i) {
    engine::rect_transform_of(*objs[i]).set_scale({scale, scale});
    if (auto* row = objs[i]->get_component_in_children<SkinUIItem>()) {
      row->Init(static_cast<std::int32_t>(i), true);
      SkinUIItems.push_back(row);
    }
  }
  if (LargeImg) engine::rect_transform_of(*LargeImg.get()).set_scale({scale, scale});
  if (!objs.empty()) {
    const engine::Vec2 s = engine::rect_transform_of(*objs.front()).size();
    size_x = s.x;
    size_y = s.y;
  }
  ifInCanvas = true;
  Locate();
}

void Skin::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void Skin::on_begin_drag(const engine::PointerEvent&) { BeginDrag(); }
void Skin::on_end_drag(const engine::PointerEvent&) { EndDrag(); }

void Skin::BeginDrag() {
  isDragging = true;
  originalEleIdx = newEleIdx;
}

void Skin::EndDrag() {
  isDragging = false;
  move = true;
}

void Skin::ClickOn(std::int32_t index) {
  move = true;
  originalEleIdx = newEleIdx;
  newEleIdx = index;
  if (index >= 0 && index < static_cast<std::int32_t>(SkinUIItems.size()))
    SkinUIItems[static_cast<std::size_t>(index)]->CheckStatus();
}

void Skin::SetContent(std::int32_t idx) {
  move = true;
  originalEleIdx = newEleIdx;
  newEleIdx = idx;
  Locate();
}

void Skin::Set(bool /*fromad*/) {
  // In the hall choosing only stores the skin; songs start from the play screen's carousel.
  if (newEleIdx >= 0 && newEleIdx < static_cast<std::int32_t>(SkinUIItems.size()))
    SkinUIItems[static_cast<std::size_t>(newEleIdx)]->SelectNewSkin();
}

void Skin::Locate() {
  const auto n = static_cast<std::int32_t>(objs.size());
  auto highlight = [](engine::Node& el, bool on) {
    if (el.child_count() > 0) el.child(0)->set_active(on);
  };
  if (originalEleIdx >= 0 && originalEleIdx < n && originalEleIdx != newEleIdx) {
    engine::Node& prev = *objs[static_cast<std::size_t>(originalEleIdx)];
    engine::rect_transform_of(prev).set_size_delta({0.85f * size_x, 0.85f * size_y});
    highlight(prev, false);
    if (originalEleIdx < static_cast<std::int32_t>(SkinUIItems.size()))
      SkinUIItems[static_cast<std::size_t>(originalEleIdx)]->SetCanvasGroup(false);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    if (i == newEleIdx) continue;
    engine::rect_transform_of(*objs[static_cast<std::size_t>(i)]).set_size_delta({0.85f * size_x, 0.85f * size_y});
    if (i < static_cast<std::int32_t>(SkinUIItems.size())) SkinUIItems[static_cast<std::size_t>(i)]->SetCanvasGroup(false);
  }
  if (newEleIdx >= 0 && newEleIdx < n) {
    engine::Node& cur = *objs[static_cast<std::size_t>(newEleIdx)];
    engine::rect_transform_of(cur).set_size_delta({size_x, size_y});
    highlight(cur, true);
    if (newEleIdx < static_cast<std::int32_t>(SkinUIItems.size()))
      SkinUIItems[static_cast<std::size_t>(newEleIdx)]->SetCanvasGroup(true);
  }
}

std::int32_t Skin::NearestIndex(float x, float eledis, std::int32_t count) {
  std::int32_t best = 0;
  float bestDist = std::fabs(std::fabs(x));
  for (std::int32_t i = 1; i < count; ++i) {
    const float d = std::fabs(std::fabs(x) - eledis * static_cast<float>(i));
    if (d < bestDist) best = i, bestDist = d;
  }
  return best;
}

void Skin::late_update(float /*delta_sec*/) {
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
