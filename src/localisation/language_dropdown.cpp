/*
 * Keeps a two-entry selector in step with the language manager: waking reads the current language
 * into the shown index, and a pick sends the chosen language back.
 */
#include "src/localisation/language_dropdown.hpp"

#include "src/localisation/language_manager.hpp"

namespace cadenza {

namespace {
constexpr const char* kEnglish = "English";
constexpr const char* kChinese = "简体中文";
}  // namespace

void LanguageDropdown::awake() {
  options = {kEnglish, kChinese};
  LanguageManager* mgr = manager ? manager : LanguageManager::Current();
  if (!mgr) return;
  // With another language, such as German, neither line matches and value stays as it was.
  if (mgr->LanguageType() == EnumLanguageType::English) value = 0;
  if (mgr->LanguageType() == EnumLanguageType::Chinese) value = 1;
}

void LanguageDropdown::OnValueChanged(int index) {
  LanguageManager* mgr = manager ? manager : LanguageManager::Current();
  if (!mgr || index < 0 || static_cast<std::size_t>(index) >= options.size()) return;
  value = index;
  const std::string& text = options[static_cast<std::size_t>(index)];
  // Matched by text, not index, so this does not depend on the order of options.
  if (text == kEnglish) mgr->SetLanguageType(EnumLanguageType::English);
  else if (text == kChinese) mgr->SetLanguageType(EnumLanguageType::Chinese);
}

}  // namespace cadenza
