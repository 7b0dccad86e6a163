#pragma once
// The song loading screen (scene "LoadingGame"): asks the loaders for the selected song's clip
// and chart, shows a progress bar that runs to 70 % in 5 s while they load and to 100 % in
// 0.2 s once both are in memory, then leaves for "MainGame". A failed piece is retried every
// second; offline without allowance it shows the network popup. Main thread only.
//
// Scene elements (by name): "Slider" with "Background" (its children are the bar segments),
// "Handle" and "Text"; "NetworkPopup" with its "Button".
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"

namespace cadenza {

class MusicCenter;

// What the screen needs from services built elsewhere; empty members use the defaults noted.
struct LoadingMusicServices {
  using Values = std::vector<std::pair<std::string, std::string>>;
  // Offline allowance or reachable network (default: GameManager::SimpleCheckNet).
  std::function<bool()> SimpleCheckNet;
  // The device's network settings (default: logged only; the SDK layer opens them).
  std::function<void()> OpenNetworkSettings;
  // Analytics event with its values (default: logged only).
  std::function<void(const std::string& event, const Values& values)> Track;
  // The player center's ifCanReturn (default: none).
  std::function<void(bool)> SetIfCanReturn;
};

class LoadingMusic : public engine::Component {
 public:
  static inline LoadingMusic* Instance = nullptr;

  // Scene elements and state.
  engine::NodeRef slider;
  engine::Sprite sprite;             // given to a bar segment once the handle has passed it
  engine::NodeRef networkPopup;
  engine::Text* text = nullptr;      // "Slider/Text"
  float width = 0;                   // of the screen's root canvas (layout units)
  engine::Tween tw;
  float loadingTime = 0;             // seconds on this screen
  float newpos_x = 0, newpos_y = 0;  // bar target
  std::string json1;
  engine::ClipPtr clip1;
  std::vector<engine::NodeRef> items;
  std::size_t index_ = 1;
  std::string musicId;
  bool loadingOk = false;

  LoadingMusicServices services;

  void start() override;
  void update(float dt) override;
  void on_destroy() override;

  // Network gate: passes (and starts both loads) when SimpleCheckNet holds, else shows the popup.
  bool BeginCheckNet();
  void LoadClip();
  void LoadJson();
  void setClip(const engine::ClipPtr& clip) { clip1 = clip; }
  void setJson(const std::string& text) { json1 = text; }
  // The bar text for a handle position: whole percent of width, then " %".
  std::string PercentText(float handleX) const;

 private:
  void OnBarStep();
  void Track(const std::string& event, const LoadingMusicServices::Values& values);
  void RetryLater(void (LoadingMusic::*load)());
  void Finish();
  MusicCenter* Center() const;
  std::string SongTitle() const;
  float HandleX() const;

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Registers the scene "LoadingGame" (built in code) with the engine.
void RegisterLoadingGameScene(engine::Engine& engine);
// Builds the screen into `scene` (what the registered builder does).
void BuildLoadingGameScene(engine::Scene& scene);

}  // namespace cadenza
