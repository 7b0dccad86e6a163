/*
 * Shows the skins as a carousel of rows and stores the one the player chooses. Skin collects the
 * rows and gives each its index as skin value; moving through the carousel changes newEleIdx, and
 * Set passes the choice to that row's SelectNewSkin. The player center holds the skin in use, and
 * rows compare themselves with it in CheckStatus, so they need a refresh after each change.
 */
#include "src/hall/skin.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/player/player_center.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

namespace {

// Without a player center the default skin counts as the one in use.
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
  // Emptied first so that a second Init does not keep fitters gathered by the first, and filled
  // before CheckStatus, which walks the list.
  sizeFitters.clear();
  node().get_components_in_children(sizeFitters);
  CheckStatus();
}

// Exactly one of InUse and Use is shown, depending on the stored skin; Unlock and Lock are hidden
// in both cases.
void SkinUIItem::CheckStatus() {
  const bool inUse = current_skin() == skinName;
  if (InUse) InUse->set_active(inUse);
  if (Unlock) Unlock->set_active(false);
  if (Use) Use->set_active(!inUse);
  if (Lock) Lock->set_active(false);
  // An inactive row gets its marks but no relayout routine.
  if (!node().active_in_hierarchy()) return;
  // The fitters stay off until the end of the frame; Relayout then turns them on and runs the
  // layout, so sizes are worked out with the new marks in place.
  for (auto* fitter : sizeFitters) fitter->set_enabled(false);
  node().start_routine(Relayout());
}

engine::Routine SkinUIItem::Relayout() {
  co_await engine::WaitEndOfFrame{};
  for (auto* fitter : sizeFitters) fitter->set_enabled(true);
  engine::run_layout(node());
}

// Refreshes the row as a side effect; the answer is true for every skin.
bool SkinUIItem::GetUnlockStatus() {
  CheckStatus();
  return true;
}

// Hides the row through its canvas group and leaves the node active, so CheckStatus can still lay
// it out. The group is added on first need.
void SkinUIItem::SetCanvasGroup(bool On) {
  if (!canvasGroup) canvasGroup = &node().add_component<engine::CanvasGroup>();
  canvasGroup->alpha = On ? 1.0f : 0.0f;
  canvasGroup->interactable = On;
  canvasGroup->blocks_raycasts = On;
}

// The skin is stored before the rows are refreshed, because each one reads it back; all of them
// are visited so that the previous choice loses its mark.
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
  if (SkinUIItems.empty())
    for (engine::Node* el : objs)
      if (auto* row = el->get_component_in_children<SkinUIItem>()) SkinUIItems.push_back(row);
  for (engine::Node* el : objs) engine::rect_transform_of(*el).set_scale({scale, scale});
  const bool unlocked = true;  // every skin is available to the player
  // Row i stands for the skin with enum value i, so the order of the rows has to follow
  // SkinNameEnum.
  for (std::size_t i = 0; i < SkinUIItems.size(); ++i) SkinUIItems[i]->Init(static_cast<std::int32_t>(i), unlocked);
  if (LargeImg) engine::rect_transform_of(*LargeImg.get()).set_scale({scale, scale});
  ifInCanvas = true;
  Locate();
}

void Skin::on_enable() {
  if (auto* input = engine::UiInput::current(); input && !keyListener_)
    keyListener_ = input->add_key_listener([this](const engine::KeyEvent& e) { OnKey(e); });
}

void Skin::on_disable() {
  if (auto* input = engine::UiInput::current(); input && keyListener_) input->remove_key_listener(keyListener_);
  keyListener_ = 0;
}

void Skin::on_destroy() {
  on_disable();
  if (Instance == this) Instance = nullptr;
}

// Tells whether the key was an arrow this carousel uses. Repeats are not filtered, so a held arrow
// goes on stepping.
bool Skin::OnKey(const engine::KeyEvent& e) {
  if (!e.down || !node().active_in_hierarchy()) return false;
  const int step = e.key == "Left" ? -1 : e.key == "Right" ? 1 : 0;
  const auto last = static_cast<std::int32_t>(objs.size()) - 1;
  // The inner max keeps the upper bound at 0 when there are no elements (last is -1), since
  // std::clamp needs low <= high.
  const std::int32_t next = std::clamp(newEleIdx + step, 0, std::max(last, 0));
  // At an end the arrow still counts as used: Left at index 0 clamps -1 back to 0, moves nothing
  // and returns true.
  if (step == 0 || next == newEleIdx) return step != 0;
  ClickOn(next);
  return true;
}

void Skin::ClickOn(std::int32_t index) {
  move = true;
  originalEleIdx = newEleIdx;
  newEleIdx = index;
  if (index >= 0 && index < static_cast<std::int32_t>(SkinUIItems.size()))
    SkinUIItems[static_cast<std::size_t>(index)]->CheckStatus();
}

// Unlike ClickOn, this calls Locate at once and does not refresh the row's marks.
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

// Leaves only the current row visible and pressable. The large picture with the same index follows
// it, so LargeImg's children must be in row order.
void Skin::OnLocated(std::size_t index, bool current) {
  if (index < SkinUIItems.size()) SkinUIItems[index]->SetCanvasGroup(current);
  if (engine::Node* large = LargeImg.get(); large && index < large->child_count())
    large->child(index)->set_active(current);
}

}  // namespace cadenza
