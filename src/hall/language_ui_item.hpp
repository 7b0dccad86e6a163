#pragma once
// One row of the language list: the shown name, the row image (selected / unselected sprite) and
// the tick of the current language. Tapping it chooses that language. Main thread only.
#include <string>

#include "engine/core/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/ui_component.hpp"

namespace cadenza {

class Language;

class LanguageUIItem : public UIComponent {
 public:
  // Children the row template names: "Text" (shown name), "Tick"; the row's own Image and Button.
  engine::Text* text = nullptr;
  engine::Image* img = nullptr;
  engine::NodeRef tick;
  engine::Button* btn = nullptr;
  Language* languageInstance = nullptr;
  int index_ = 0;
  std::string str;

  void Init(int idx, const std::string& shown, Language& language);
  // Shows the selected look when this row's language is the current one.
  void OnChange();
  void OnChangeLanguage();

  // The row template: a row node under `parent`.
  static UIComponent& Build(engine::Node& parent);

 private:
  engine::Listeners<>::Id clickId_ = 0;
};

}  // namespace cadenza
