#pragma once
// The language screen: one row per language, the current one ticked; tapping a row switches the
// interface language. A plain list of eleven rows (the recycling list replaces it later; the row
// and callback names are the ones it will use). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/sprite.hpp"
#include "src/player/enum_language_type.hpp"

namespace cadenza {

class LanguageManager;
class LanguageUIItem;

// What the screen asks of services that live elsewhere; empty hooks are skipped.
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
  // The list: rows under the child "Content", built on first show.
  std::vector<LanguageUIItem*> rows;
  int jumpIndex = 0;  // row of the current language, where the list is positioned
  LanguageManager* manager = nullptr;  // LanguageManager::Current() when null
  LanguageScreenHooks hooks;

  void OnInit(int index, engine::Node& view);
  void ChangeUpdate();
  // Chooses the language whose shown name is `shown` (a row's tap).
  void ChooseByShownName(const std::string& shown);
  LanguageManager* Manager() const;

 protected:
  void awake() override;
  void on_enable() override;

 private:
  void Show();
};

// Scene name and builder: a canvas with the panel "Language" (title, "Content" with the rows).
inline constexpr const char* kLanguageScene = "Language";
engine::Node& BuildLanguagePanel(engine::Node& parent);
void RegisterLanguageScene(engine::Engine& engine);

}  // namespace cadenza
