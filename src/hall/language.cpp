/*
 * Lists the languages and switches the game to the chosen one. awake loads the names and
 * subscribes to the manager; on_enable calls Show, which binds the list, finds the current
 * language and scrolls to it. ChooseByShownName passes a choice to the manager and the hooks and
 * redraws the rows. language_names and language_enumName run in parallel, one pair per language,
 * and selectedLanguage holds the enum name, not the shown one. BuildLanguagePage assembles the
 * page and returns its HallSubPage for the caller to open.
 */
#include "src/hall/language.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/hall_build.hpp"
#include "src/hall/hall_sub_page.hpp"
#include "src/hall/language_ui_item.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza {

using Ostrel::Excel2Json::Export::TableError;
using Ostrel::Excel2Json::Export::TableHelper;

// An assigned manager wins over the shared one. The result can be null, so each caller tests it.
LanguageManager* Language::Manager() const { return manager ? manager : LanguageManager::Current(); }

void Language::awake() {
  if (auto* mgr = Manager()) mgr->Add(this, [this] { ChangeUpdate(); }, life_);
  language_names.clear();
  language_enumName.clear();
  for (int v = 0; v < kLanguageCount; ++v) {
    try {
      // A failing lookup throws before either push, so the catch adds exactly one pair and both
      // lists stay equally long and indexed by language number.
      const auto& row = TableHelper::AllTables().languageType.Get("id", v);
      language_names.push_back(row.ShowName);
      language_enumName.push_back(row.EnumName);
    } catch (const TableError& e) {
      // The list must still offer every language: fall back to the built-in names.
      spdlog::error("语言类型表缺少 {}: {}", v, e.what());
      auto type = static_cast<EnumLanguageType>(v);
      language_names.emplace_back(LanguageShowName(type));
      language_enumName.emplace_back(LanguageTypeName(type));
    }
  }
}

void Language::on_enable() { Show(); }

void Language::Show() {
  if (!uiList) return;
  uiList->BindItemsRenderHandle<LanguageUIItem>([this](std::int32_t i, UIComponent& v) { OnInit(i, v); }, rowTemplate,
                                                static_cast<std::int32_t>(language_names.size()));
  auto* mgr = Manager();
  selectedLanguage = mgr ? mgr->GetNowLuaguage() : std::string(LanguageTypeName(EnumLanguageType::English));
  auto it = std::find(language_enumName.begin(), language_enumName.end(), selectedLanguage);
  // A language that is not in the list falls back to the first row.
  jumpIndex = it == language_enumName.end() ? 0 : static_cast<int>(it - language_enumName.begin());
  uiList->JumpToIndex(jumpIndex);
  // Never past the end: the last rows stay at the bottom of the window (and when every row
  // fits, nothing moves).
  auto& content = uiList->Content();
  const float window = uiList->ViewPort ? uiList->ViewPort->size().y : 0.0f;
  // With content 2400 high in a window of 2010 the limit is 390, so a jump to 510 is pulled back
  // to 390. Content of 1200 would give -810, which max turns into 0.
  const float furthest = std::max(0.0f, uiList->contentSize.y - window);
  content.set_anchored_position_y(std::min(content.anchored_position().y, furthest));
  // The content may have been moved after the jump, so the list has to work out its rows again for
  // the final position.
  uiList->RefreshItem();
  ChangeUpdate();
}

void Language::OnInit(std::int32_t index, UIComponent& view) {
  auto* item = dynamic_cast<LanguageUIItem*>(&view);
  if (!item || index < 0 || static_cast<std::size_t>(index) >= language_names.size()) return;
  item->Init(index, language_names[static_cast<std::size_t>(index)], *this);
  item->OnChange();
}

std::vector<LanguageUIItem*> Language::ShownRows() const {
  std::vector<LanguageUIItem*> out;
  if (uiList)
    for (UIListElement* e : uiList->GetRendererElements())
      if (auto* row = dynamic_cast<LanguageUIItem*>(e->Com)) out.push_back(row);
  return out;
}

void Language::ChangeUpdate() {
  for (auto* row : ShownRows()) row->OnChange();
  if (uiList) uiList->RefreshItem();
}

void Language::ChooseByShownName(const std::string& shown) {
  auto* mgr = Manager();
  if (!mgr) {
    spdlog::warn("Language: no language manager");
    return;
  }
  // A name that matches no language falls back to the one in use: the steps below still run, but
  // the language stays as it was.
  EnumLanguageType type = LanguageTypeFromShowName(shown).value_or(mgr->LanguageType());
  mgr->SetLanguageType(type);
  std::string member(LanguageTypeName(type));
  mgr->SetUserLanguage(member);
  if (hooks.DotEvent) hooks.DotEvent("install", "language_switch", member);
  // Set before the redraw below; a redraw triggered by SetLanguageType above would still see the
  // old name.
  selectedLanguage = member;
  ChangeUpdate();
  // Called last, so whatever it redraws finds the new language in place.
  if (hooks.RefreshHallTab) hooks.RefreshHallTab();
}

namespace {

using hall_ui::Box;

// Layout of the page (the whole canvas, 1080 × 2340; boxes from the top-left, y down).
constexpr Box kTitleBar{0, 0, 1080, 300};
constexpr Box kBack{30, 150, 120, 110};
constexpr Box kTitle{180, 140, 720, 130};
constexpr float kListTop = 330;
constexpr engine::Vec2 kRow{1000, 150};
constexpr float kRowGap = 20;

UIList& LanguageList(engine::Node& page) {
  engine::Node& view = hall_ui::Fill(page, "LanguageList");
  // y points upwards here, so the negative offset lowers the top edge: on a page 2340 high the
  // list keeps 2010.
  engine::rect_transform_of(view).set_offset_max({0, -kListTop});
  auto& scroll = view.add_component<engine::ScrollView>();
  view.add_component<engine::Image>().color = {0, 0, 0, 0};  // takes drags
  engine::Node& content = view.add_child("Content");
  auto& crt = engine::rect_transform_of(content);
  // Pinned to the view's top left, so the content's y is 0 at the first row and grows as the list
  // scrolls down. The limit in Show counts on this.
  crt.set_anchors({0, 1}, {0, 1});
  crt.set_pivot({0, 1});
  scroll.content = &crt;
  scroll.horizontal = false;
  // One row and its gap, 150 + 20 = 170, the distance between the tops of two neighbouring rows.
  scroll.scroll_sensitivity = kRow.y + kRowGap;
  auto& list = content.add_component<UIList>();
  list.ViewPort = &engine::rect_transform_of(view);
  list.StartAxis = 1;
  list.CellSize = kRow;
  list.Spacing = {0, kRowGap};
  list.Padding = {40, 40, 10, 40};
  return list;
}

}  // namespace

HallSubPage& BuildLanguagePage(engine::Node& canvas, std::function<void()> refreshHall) {
  engine::Node& page = hall_ui::Fill(canvas, "LanguagePage");
  // The page stays inactive while it is built, since Show needs the uiList and rowTemplate that
  // are assigned further down.
  page.set_active(false);
  page.add_component<engine::Image>().color = {0.09f, 0.07f, 0.2f, 1};
  auto& sub = page.add_component<HallSubPage>();
  hall_ui::Place(page, "TitleBar", kTitleBar).add_component<engine::Image>().color = {0.16f, 0.13f, 0.32f, 1};
  engine::Node& back = hall_ui::Place(page, "Back", kBack);
  back.add_component<engine::Image>().color = {1, 1, 1, 0.12f};
  // The margins of 20 and 15 leave an 80 × 80 square inside the 120 × 110 button.
  hall_ui::Icon(back, "Icon", {20, 15, kBack.w - 40, kBack.h - 30}, hall_ui::IconPath("back"));
  // The reference stays valid for the button's lifetime because sub sits on the page that is the
  // button's parent.
  back.add_component<engine::Button>().on_click.add([&sub] { sub.Close(); });
  hall_ui::FitOneLine(hall_ui::Label(page, "Title", kTitle, "Language", 72, engine::TextAnchor::MiddleCenter), 36);

  UIList& list = LanguageList(page);
  auto& language = page.add_component<Language>();
  language.uiList = &list;
  language.rowTemplate = &LanguageUIItem::Build;
  language.selected.texture = "res:" + hall_ui::IconPath("row_selected");
  language.unselected.texture = "res:" + hall_ui::IconPath("row_unselected");
  language.hooks.RefreshHallTab = std::move(refreshHall);
  language.hooks.DotEvent = [](const std::string& e, const std::string& k, const std::string& v) {
    PlayServices::DotEvent(e, k, v);
  };
  return sub;
}

}  // namespace cadenza
