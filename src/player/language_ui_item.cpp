/*
 * One row of the language list: Build makes its nodes, Init binds it to a language index and to
 * the screen, and OnChange sets its background and tick. A tap does not change the row directly;
 * it goes to the screen, which updates the manager and then calls OnChange on its rows.
 */
#include "src/player/language_ui_item.hpp"

#include "engine/ui/rect_transform.hpp"
#include "src/player/language.hpp"
#include "src/player/language_manager.hpp"

namespace cadenza {

void LanguageUIItem::Init(int idx, const std::string& shown, Language& language) {
  if (text) text->text = shown;
  str = shown;
  languageInstance = &language;
  index_ = idx;
  if (btn) {
    // Init may run again on the same row, so the former listener goes first; otherwise one tap
    // would choose twice. An id of 0 means none was added yet.
    if (clickId_) btn->on_click.remove(clickId_);
    clickId_ = btn->on_click.add([this] { OnChangeLanguage(); });
  }
}

void LanguageUIItem::OnChange() {
  if (!languageInstance) return;
  auto* mgr = languageInstance->Manager();
  const auto& names = languageInstance->language_enumName;
  // The index is checked against the name list before it is used, so a row that Init has not bound
  // to a valid name shows as not current.
  bool current = mgr && index_ >= 0 && static_cast<std::size_t>(index_) < names.size() &&
                 mgr->GetNowLuaguage() == names[static_cast<std::size_t>(index_)];
  if (img) img->sprite = current ? languageInstance->selected : languageInstance->unselected;
  if (auto* t = tick.get()) t->set_active(current);
}

void LanguageUIItem::OnChangeLanguage() {
  // The displayed text is what identifies the language, so the label has to hold the exact shown
  // name; str serves rows without a label.
  if (languageInstance) languageInstance->ChooseByShownName(text ? text->text : str);
}

LanguageUIItem& LanguageUIItem::Build(engine::Node& parent, int idx) {
  engine::Node& row = parent.add_child("LanguageUIItem" + std::to_string(idx));
  auto& rt = row.add_component<engine::RectTransform>();
  rt.set_anchors({0.0f, 1.0f}, {1.0f, 1.0f});
  rt.set_pivot({0.5f, 1.0f});
  rt.set_size_delta({-80.0f, 150.0f});
  // Rows are 150 high and placed 170 apart, which leaves a gap of 20: row 2 starts 340 below the
  // top.
  rt.set_anchored_position({0.0f, -170.0f * static_cast<float>(idx)});
  auto& image = row.add_component<engine::Image>();
  auto& button = row.add_component<engine::Button>();

  engine::Node& label = row.add_child("Text");
  auto& lrt = label.add_component<engine::RectTransform>();
  lrt.set_anchors({0.0f, 0.0f}, {1.0f, 1.0f});
  lrt.set_size_delta({-200.0f, 0.0f});
  auto& t = label.add_component<engine::Text>();
  t.font_size = 56;
  t.alignment = engine::TextAnchor::MiddleLeft;

  engine::Node& tickNode = row.add_child("Tick");
  auto& trt = tickNode.add_component<engine::RectTransform>();
  trt.set_anchors({1.0f, 0.5f}, {1.0f, 0.5f});
  trt.set_size_delta({80.0f, 80.0f});
  trt.set_anchored_position({-80.0f, 0.0f});
  tickNode.add_component<engine::Image>();

  auto& item = row.add_component<LanguageUIItem>();
  item.text = &t;
  item.img = &image;
  item.btn = &button;
  item.tick = tickNode.ref();
  return item;
}

}  // namespace cadenza
