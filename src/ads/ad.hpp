#pragma once
// Ad: the rewarded-advert panel of a scene (revive "sliders", extra lives "life"). ShowPanel
// opens the waiting page (LoadAds); a played video grants the reward through the play screen's
// hooks, a failed one hides the panel, and no advert at all runs the no-advert notice. Build it
// with Ad::Create(parent). Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {
class CanvasGroup;
class RectTransform;
}  // namespace engine

namespace cadenza {

// What the panel calls back into the play screen (set by the play screen).
struct AdRewardHooks {
  std::function<void()> Continue;       // revive granted
  std::function<void()> AddLife;        // two extra lives granted
  std::function<void()> HideMissPanel;  // the revive offer goes away
  std::function<void(float)> SetReviveCountdownSpeed;  // the "Slider" countdown animation
};

class Ad : public engine::Component {
 public:
  static constexpr float kNoticeFadeSec = 0.5f;
  static constexpr float kNoticeMoveSec = 1.0f;
  static constexpr float kNoticeHideSec = 1.5f;
  static constexpr float kNoticeRise = 0.16f;  // of the screen height

  // The panel node "AdPanel" under `parent` with its no-advert notice "NoAdAlert".
  static Ad& Create(engine::Node& parent);
  static Ad* Instance() { return instance; }

  // Revive (scene "game_play").
  void ShowPanel(const std::string& type);
  // Extra lives: `btn` is hidden when the reward is granted.
  void ShowPanel(const std::string& type, engine::Node& btn);
  void SetPlayAd();
  void HidePanel();
  void LeaveGame();
  // The no-advert notice; a second call while one runs is ignored.
  void NoAdFailInPlay();

  AdRewardHooks hooks;
  engine::NodeRef panel;
  std::string playAdType;
  engine::NodeRef noadAlert;
  engine::NodeRef addLifeBtn;
  bool doFailInPlay = false;
  float notice_time() const { return noticeTime_; }

 protected:
  void awake() override;
  void update(float dt) override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void OnFail();
  float noticeTime_ = 0.0f;
  std::uint64_t noticeFrame_ = 0;  // the frame the notice began: its time counts from the next one
  static inline Ad* instance = nullptr;
};

}  // namespace cadenza
