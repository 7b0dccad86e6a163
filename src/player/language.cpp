/*
 * Fills and drives the language list. The names are read once on awake, the rows are built on the
 * first show and rebound on later ones, and a tap comes back as a shown name that is turned into a
 * language type. The two name lists and the rows share one index, which is also the numeric
 * language value, so they must keep the same length and order. The language manager holds the
 * actual choice; the screen and its rows read it back from there.
 */
#include "src/player/language.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/player/language_manager.hpp"
#include "src/player/language_ui_item.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza {

using Ostrel::Excel2Json::Export::TableError;
using Ostrel::Excel2Json::Export::TableHelper;

// A manager set on the component wins over the current one. Callers test the result for null.
LanguageManager* Language::Manager() const { return manager ? manager : LanguageManager::Current(); }

void Language::awake() {
  language_names.clear();
  language_enumName.clear();
  for (int v = 0; v < kLanguageCount; ++v) {
    try {
      // When Get throws, neither push has run yet, so the catch adds one entry to both lists and
      // index v still means language v.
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
  engine::Node* content = node().find("Content");
  if (!content) content = &node();
  // Plain binding: eleven rows from the row builder, filled through OnInit.
  if (rows.empty())
    for (int i = 0; i < kLanguageCount; ++i) rows.push_back(&LanguageUIItem::Build(*content, i));
  // Runs on later shows too: existing rows are rebound, and Init swaps their click listener
  // instead of adding a second one.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) OnInit(i, rows[static_cast<std::size_t>(i)]->node());
  auto* mgr = Manager();
  // Without a manager English is taken as selected, but no row is ticked, since the row's own
  // check needs a manager.
  selectedLanguage = mgr ? mgr->GetNowLuaguage() : std::string(LanguageTypeName(EnumLanguageType::English));
  auto it = std::find(language_enumName.begin(), language_enumName.end(), selectedLanguage);
  // The position in the name list is the row number; a name that is not found gives row 0.
  jumpIndex = it == language_enumName.end() ? 0 : static_cast<int>(it - language_enumName.begin());
  ChangeUpdate();
}

void Language::OnInit(int index, engine::Node& view) {
  auto* item = view.get_component<LanguageUIItem>();
  if (!item || index < 0 || static_cast<std::size_t>(index) >= language_names.size()) return;
  item->Init(index, language_names[static_cast<std::size_t>(index)], *this);
}

void Language::ChangeUpdate() {
  for (auto* row : rows) row->OnChange();
}

void Language::ChooseByShownName(const std::string& shown) {
  auto* mgr = Manager();
  if (!mgr) {
    spdlog::warn("Language: no language manager");
    return;
  }
  // A shown name that matches no language falls back to the manager's present type, so the choice
  // stays as it was.
  EnumLanguageType type = LanguageTypeFromShowName(shown).value_or(mgr->LanguageType());
  // Must come before ChangeUpdate: the rows compare themselves with the manager's value, not with
  // selectedLanguage.
  mgr->SetLanguageType(type);
  std::string member(LanguageTypeName(type));
  mgr->SetUserLanguage(member);
  if (hooks.DotEvent) hooks.DotEvent("install", "language_switch", member);
  selectedLanguage = member;
  ChangeUpdate();
  if (hooks.RefreshHallTab) hooks.RefreshHallTab();
}

engine::Node& BuildLanguagePanel(engine::Node& parent) {
  engine::Node& panel = parent.add_child("Language");
  auto& rt = panel.add_component<engine::RectTransform>();
  rt.set_anchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rt.set_size_delta({0.0f, 0.0f});

  engine::Node& title = panel.add_child("Title");
  auto& trt = title.add_component<engine::RectTransform>();
  trt.set_anchors({0.0f, 1.0f}, {1.0f, 1.0f});
  trt.set_pivot({0.5f, 1.0f});
  trt.set_size_delta({0.0f, 200.0f});
  trt.set_anchored_position({0.0f, -120.0f});
  auto& tt = title.add_component<engine::Text>();
  tt.font_size = 72;
  tt.alignment = engine::TextAnchor::MiddleCenter;
  tt.text = "Language";

  engine::Node& content = panel.add_child("Content");
  auto& crt = content.add_component<engine::RectTransform>();
  crt.set_anchors({0.0f, 0.0f}, {1.0f, 1.0f});
  crt.set_offset_min({0.0f, 0.0f});
  // Keeps the top 360 units free; the title ends 120 + 200 = 320 units below the top edge.
  crt.set_offset_max({0.0f, -360.0f});

  // Added once Content exists, because Show looks that child up by name and would otherwise hang
  // the rows on the panel itself.
  panel.add_component<Language>();
  return panel;
}

void RegisterLanguageScene(engine::Engine& engine) {
  engine.register_scene(kLanguageScene, [](engine::Scene& scene) {
    engine::Node& root = scene.create("Canvas");
    root.add_component<engine::RectTransform>();
    root.add_component<engine::Canvas>();
    BuildLanguagePanel(root);
  });
}

}  // namespace cadenza
