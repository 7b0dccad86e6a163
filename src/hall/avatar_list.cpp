/*
 * Fills the picker's cells with song covers and applies the tapped one to the player's card.
 * InitAvatarList hands the list a fill callback and the id count; Fill gives a cell its id, and
 * Init stores it for a later tap and starts the cover load. Binding, filling and tapping each look
 * up RankingList::instance afresh and do nothing without it.
 */
#include "src/hall/avatar_list.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/ranking_list.hpp"
#include "src/hall/ranking_ui_item.hpp"

namespace cadenza {

void AvatarUnit::awake() {
  if (button) button->on_click.add([this] { ChangeClick(); });
}

void AvatarUnit::Init(const std::string& songId) {
  id = songId;
  // Each refill takes a new number, so a slow load for the cell's previous song no longer matches
  // when it lands.
  const std::uint64_t gen = ++coverGen_;
  if (cover) cover->sprite.texture = kNoCover;
  const engine::NodeRef self = node().ref();
  HallServices::LoadCover(
      songId,
      [this, self, gen, songId](const CoverTexture& t) {
        // self is tested first: the cell may be gone by now, and its fields may be read only if it
        // is not.
        if (self && gen == coverGen_ && t.name == songId && cover) cover->sprite = t.sprite;
      },
      {});
}

void AvatarUnit::ChangeClick() {
  RankingList* panel = RankingList::instance;
  if (id.empty() || !panel) return;
  if (panel->selfUnit) panel->selfUnit->EditAvatar(id);
  if (engine::Node* picker = panel->alistObj.get()) picker->set_active(false);
}

void AvatarList::InitAvatarList() {
  RankingList* panel = RankingList::instance;
  if (!uiList || !panel) return;
  uiList->BindItemsRenderHandle<AvatarUnit>([this](std::int32_t i, UIComponent& v) { Fill(i, v); }, cellTemplate,
                                            static_cast<std::int32_t>(panel->avatarId.size()));
}

void AvatarList::Fill(std::int32_t index, UIComponent& view) {
  RankingList* panel = RankingList::instance;
  auto* unit = dynamic_cast<AvatarUnit*>(&view);
  if (!panel || !unit || index < 0 || static_cast<std::size_t>(index) >= panel->avatarId.size()) return;
  unit->Init(panel->avatarId[static_cast<std::size_t>(index)]);
}

}  // namespace cadenza
