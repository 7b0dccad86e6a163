#include "src/hall/skin.hpp"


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
  CollectElements();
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
  ifInCanvas = true;
  Locate();
}

void Skin::on_destroy() {
  if (Instance == this) Instance = nullptr;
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

void Skin::OnLocated(std::size_t index, bool current) {
  if (index < SkinUIItems.size()) SkinUIItems[index]->SetCanvasGroup(current);
}

}  // namespace cadenza
