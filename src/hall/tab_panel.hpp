#pragma once
// TabPanel: the hall's four top tabs, chosen by the name of the tapped control: "music" (the
// song list), "skin" (the skin carousel), "setting" and "ranking". A tab's panel fades in over
// twice animTime while the one left fades out; the chosen tab image is opaque and its label at
// full opacity, the others clear with labels at half. TabButton spins a tab icon a full turn
// every 3 s. Main thread only.
#include <map>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {
class RectTransform;
class Image;
class Text;
}  // namespace engine

namespace cadenza {

class TabPanel : public engine::Component {
 public:
  struct Tab {
    engine::NodeRef panel;
    engine::Image* image = nullptr;
    engine::Text* label = nullptr;
    engine::Image* icon = nullptr;  // the tab's turning icon, shown like its label
  };
  std::map<std::string, Tab> tabs;
  std::string current = "music";
  float animTime = 0.15f;
  engine::RectTransform* toppanel = nullptr;
  engine::RectTransform* searchInputfield = nullptr;

  void SwitchPanel(const std::string& name);
  const std::string& Current() const { return current; }
  void Highlight();
};

class TabButton : public engine::Component {
 public:
  static constexpr float kTurn_sec = 3.0f;

 protected:
  void on_enable() override { elapsed_sec_ = 0; }
  void update(float delta_sec) override;

 private:
  float elapsed_sec_ = 0;
};

}  // namespace cadenza
