/*
 * Fills one kind of row in two ways, as a country or as a letter heading, and applies a tapped
 * country to the player's card. Fill chooses by the length of the panel's entry; the id that Init
 * sets and AlphabetTitle clears then tells ChangeClick whether the row reacts. Rows are reused, so
 * both ways set id, flag and label afresh.
 */
#include "src/hall/country_list.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "src/hall/ranking_list.hpp"
#include "src/hall/ranking_ui_item.hpp"
#include "src/localisation/set_text_str.hpp"

namespace cadenza {

void CountryUnit::awake() {
  // Bound once: a recycled row answers each tap with the entry it shows now.
  if (button) button->on_click.add([this] { ChangeClick(); });
}

void CountryUnit::Init(const std::string& countryId) {
  id = countryId;
  if (flag) {
    // The row may have shown a heading before, which hid its flag.
    flag->node().set_active(true);
    flag->sprite.texture = RankingUIItem::FlagTexture(countryId);
  }
  if (label) label->SettingKey(countryId);
}

void CountryUnit::AlphabetTitle(const std::string& letter) {
  // A leftover id would let a tap on the heading pick the country this row showed earlier.
  id.clear();
  if (flag) flag->node().set_active(false);
  if (label) label->SettingKey(letter);
}

void CountryUnit::ChangeClick() {
  RankingList* panel = RankingList::instance;
  if (id.empty() || !panel) return;
  if (panel->selfUnit) panel->selfUnit->EditCountry(id);
  if (engine::Node* picker = panel->clistObj.get()) picker->set_active(false);
}

void CountryList::InitCountryList() {
  RankingList* panel = RankingList::instance;
  if (!uiList || !panel) return;
  uiList->BindItemsRenderHandle<CountryUnit>([this](std::int32_t i, UIComponent& v) { Fill(i, v); }, rowTemplate,
                                             static_cast<std::int32_t>(panel->countryName.size()));
}

void CountryList::Fill(std::int32_t index, UIComponent& view) {
  RankingList* panel = RankingList::instance;
  auto* unit = dynamic_cast<CountryUnit*>(&view);
  if (!panel || !unit || index < 0 || static_cast<std::size_t>(index) >= panel->countryName.size()) return;
  const std::string& entry = panel->countryName[static_cast<std::size_t>(index)];
  // The length is in bytes: "A" becomes a heading and "Albania" a country, while an empty entry
  // also takes the heading branch.
  if (entry.size() > 1)
    unit->Init(entry);
  else
    unit->AlphabetTitle(entry);
}

void CountryList::JumpToIndex(std::int32_t index) {
  if (!uiList) return;
  uiList->JumpToIndex(index);
  uiList->RefreshItem();
}

}  // namespace cadenza
