#pragma once
// The language page: one row per language in a recycling list, the current one ticked; tapping
// a row switches the interface language at once. Each time the page is shown the list is bound
// again and jumps to the current language's row; the tick follows every change of language. It
// is a page over the hall (opened from the player center). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/sprite.hpp"
#include "src/hall/ui_list.hpp"
#include "src/localisation/enum_language_type.hpp"

namespace cadenza {

class HallSubPage;
class LanguageManager;
class LanguageUIItem;

// What the page asks of services that live elsewhere; empty hooks are skipped.
struct LanguageScreenHooks {
  // Analytics event (event, key, value).
  std::function<void(const std::string&, const std::string&, const std::string&)> DotEvent;
  // The hall's tab panel re-applies its current tab (rebuilds the song list with new texts).
  std::function<void()> RefreshHallTab;
};

class Language : public engine::Component {
 public:
  std::vector<std::string> language_names;     // shown names, in value order
  std::vector<std::string> language_enumName;  // member names, in value order
  engine::Sprite selected, unselected;
  std::string selectedLanguage;
  UIList* uiList = nullptr;
  ViewTemplate rowTemplate;
  int jumpIndex = 0;  // row of the current language, where the list is positioned
  LanguageManager* manager = nullptr;  // LanguageManager::Current() when null
  LanguageScreenHooks hooks;

  void OnInit(std::int32_t index, UIComponent& view);
  // Every shown row takes its selected or unselected look, then the list refreshes.
  void ChangeUpdate();
  // Chooses the language whose shown name is `shown` (a row's tap).
  void ChooseByShownName(const std::string& shown);
  LanguageManager* Manager() const;
  // The rows on screen, in list order.
  std::vector<LanguageUIItem*> ShownRows() const;

 protected:
  void awake() override;
  void on_enable() override;

 private:
  void Show();
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

// The page under `canvas`, hidden: a title bar (back control, "Language") and the list.
// `refreshHall` is called after each choice.
HallSubPage& BuildLanguagePage(engine::Node& canvas, std::function<void()> refreshHall);

}  // namespace cadenza
