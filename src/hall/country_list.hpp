#pragma once
// The country picker of the ranking panel: a recycling list of the panel's country entries,
// one-letter headings between the countries of each letter. A tap on a country gives it to the
// player's card and closes the picker; headings do nothing. Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "src/hall/ui_list.hpp"

namespace engine {
class Image;
class Text;
class Button;
}  // namespace engine

namespace cadenza {

class SetTextStr;

class CountryUnit : public UIComponent {
 public:
  engine::Image* flag = nullptr;
  SetTextStr* label = nullptr;  // the country's name (its key) or the heading letter
  engine::Button* button = nullptr;
  std::string id;  // empty for a heading

  void Init(const std::string& countryId);
  void AlphabetTitle(const std::string& letter);
  void ChangeClick();

 protected:
  void awake() override;
};

class CountryList : public engine::Component {
 public:
  UIList* uiList = nullptr;
  ViewTemplate rowTemplate;

  // Binds the list to the ranking panel's country entries.
  void InitCountryList();
  void JumpToIndex(std::int32_t index);

 private:
  void Fill(std::int32_t index, UIComponent& view);
};

}  // namespace cadenza
