#pragma once
// The hall's settings panel: a list page (vibration and sound switches, language, about, rate
// us, the version), and the about page. The list's rows wait off-screen to the right and slide
// in one after another when the tab is chosen (MoveSetting), and out again when it is left
// (MoveBack). The switches write through the configuration center; the sound switch also sets
// the music channel's volume to 1 or 0 at once. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "src/core/config_center.hpp"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace cadenza {

// What the panel asks of services that live elsewhere; unset hooks reach the real ones.
struct SettingHooks {
  // Analytics event (event, key, value).
  std::function<void(const std::string&, const std::string&, const std::string&)> DotEvent;
  // The music channel's volume, 0..1.
  std::function<void(float)> SetMusicVolume;
  // Shows the language page.
  std::function<void()> OpenLanguage;
};

class Setting : public engine::Component {
 public:
  static inline Setting* Instance = nullptr;

  // Pages: the list, the about page. The language page lives over the hall (OpenLanguage).
  engine::NodeRef settinglist, about;
  engine::Text* version = nullptr;
  engine::NodeRef vibBtn, seBtn, RatingUs;
  std::vector<engine::RectTransform*> settingItems;  // rows of the list page, top first
  float animTime = 0.5f;
  float delayTime = 0.03f;  // between one row's slide and the next, seconds
  // The switches' store; null: the game manager's configuration center, else one on the
  // process-wide stores.
  ConfigCenter* config = nullptr;
  SettingHooks hooks;

  void MoveSetting();
  void MoveBack();
  void ClickLanguage();
  void ClickAbout();
  void ClickReturn();
  void ClickVibrate(engine::Node& obj);
  void ClickSE(engine::Node& obj);
  // On: the first child 139 wide and the second at x = 55; off: 0 and 0.
  static void DrawSwitch(engine::Node& obj, bool on);
  static constexpr float kSwitchFill = 139, kSwitchKnobOn = 55;

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  ConfigCenter& Config();
  void Slide(float x, int firstDelay);
  void Report(const std::string& key, const std::string& value);
  static float ScreenWidth();
  ConfigCenter own_;
};

// The panel under `pages`, hidden, named "SettingPanel"; the caller wires hooks.OpenLanguage.
Setting& BuildSettingPanel(engine::Node& pages);

}  // namespace cadenza
