#pragma once
// A two-entry language selector: "English" and "简体中文". Choosing an entry sets the language
// (English or Chinese); any other text leaves it. Main thread only.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace cadenza {

class LanguageManager;

class LanguageDropdown : public engine::Component {
 public:
  std::vector<std::string> options;
  int value = 0;  // index of the shown option
  LanguageManager* manager = nullptr;  // LanguageManager::Current() when null

  // The player picked option `index`.
  void OnValueChanged(int index);

 protected:
  void awake() override;
};

}  // namespace cadenza
