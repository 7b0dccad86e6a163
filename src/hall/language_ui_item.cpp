/*
 * Builds a language row, binds it to one entry of the page's list and passes its taps back to the
 * page. Build creates the widgets and stores pointers to them; Init then gives the row its index,
 * name and page, and OnChange paints it by comparing its index with the page's names. A tap goes
 * the other way, through OnChangeLanguage to the page's ChooseByShownName.
 */
#include "src/hall/language_ui_item.hpp"

#include "engine/ui/rect_transform.hpp"
#include "src/hall/hall_build.hpp"
#include "src/hall/language.hpp"
#include "src/localisation/language_manager.hpp"

namespace cadenza {

void LanguageUIItem::Init(int idx, const std::string& shown, Language& language) {
  if (text) text->text = shown;
  str = shown;
  languageInstance = &language;
  index_ = idx;
  // A row can be bound more than once, so the earlier listener goes first; otherwise one tap would
  // choose several times. Id 0 means none was added yet.
  if (btn) {
    if (clickId_) btn->on_click.remove(clickId_);
    clickId_ = btn->on_click.add([this] { OnChangeLanguage(); });
  }
}

void LanguageUIItem::OnChange() {
  if (!languageInstance) return;
  auto* mgr = languageInstance->Manager();
  const auto& names = languageInstance->language_enumName;
  // Compares member names, not shown names. With two names, index 2 is out of range and counts as
  // not current: unselected sprite, no tick.
  bool current = mgr && index_ >= 0 && static_cast<std::size_t>(index_) < names.size() &&
                 mgr->GetNowLuaguage() == names[static_cast<std::size_t>(index_)];
  if (img) img->sprite = current ? languageInstance->selected : languageInstance->unselected;
  if (auto* t = tick.get()) t->set_active(current);
}

void LanguageUIItem::OnChangeLanguage() {
  if (languageInstance) languageInstance->ChooseByShownName(text ? text->text : str);
}

UIComponent& LanguageUIItem::Build(engine::Node& parent) {
  engine::Node& row = parent.add_child("LanguageUIItem");
  auto& image = row.add_component<engine::Image>();
  auto& button = row.add_component<engine::Button>();
  // The name stretches over the row but the tick's place at its right end.
  auto& t = hall_ui::FitOneLine(hall_ui::Label(row, "Text", {}, "", 56, engine::TextAnchor::MiddleLeft), 30);
  auto& lrt = engine::rect_transform_of(t.node());
  lrt.set_anchors({0, 0}, {1, 1});
  lrt.set_offset_min({60, 0});
  lrt.set_offset_max({-160, 0});
  engine::Node& tickNode = row.add_child("Tick");
  auto& trt = engine::rect_transform_of(tickNode);
  trt.set_anchors({1, 0.5f}, {1, 0.5f});
  trt.set_size_delta({80, 80});
  trt.set_anchored_position({-80, 0});
  auto& tickImage = tickNode.add_component<engine::Image>();
  tickImage.sprite.texture = "res:" + hall_ui::IconPath("tick");
  tickImage.color = {0.5f, 1, 0.6f, 1};
  // The tick lets taps through to the row's button beneath it.
  tickImage.raycast_target = false;

  auto& item = row.add_component<LanguageUIItem>();
  item.text = &t;
  item.img = &image;
  item.btn = &button;
  item.tick = tickNode.ref();
  return item;
}

}  // namespace cadenza
