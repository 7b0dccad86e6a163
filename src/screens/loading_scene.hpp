#pragma once
// The start-up loading screen (scene "LoadingHall"): checks the network, builds the catalogue,
// loads the selected song's audio and chart, then leaves for the hall (a returning player whose
// start target is "home") or the play screen. A full-screen loop of our own art plays while it
// waits: the loop runs at double speed once the song is in memory, and the screen leaves when
// that loop completes. Elements are set by Build; any may be null. Main thread only.
#include <map>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Engine;
class Node;
class RectTransform;
class Scene;
}  // namespace engine

namespace cadenza {

class LoadingScene : public engine::Component {
 public:
  static inline LoadingScene* Instance = nullptr;
  static constexpr const char* sceneName = "Loading";
  static constexpr const char* kScene = "LoadingHall";
  static constexpr const char* kHallScene = "MusicHall";
  static constexpr const char* kPlayScene = "MainGame";

  // The waiting loop (our stand-in for a skeletal animation): one loop lasts kLoop_sec at speed 1.
  static constexpr float kLoop_sec = 1.2f;
  engine::RectTransform* canvasRT = nullptr;
  engine::Node* skeleton = nullptr;
  float aniSpeed = 1.0f;
  double aniTime = 0.0;  // loop time played so far

  std::map<std::string, engine::ClipPtr> music;
  std::string json;
  float loadingTime = 0.0f;
  engine::Node* networkPopup = nullptr;
  std::string musicId;
  bool CanLoadNextScene = false;

  void SetClip(const engine::ClipPtr& clip);
  void SetJson(const std::string& text);
  void LoadingSuccess();
  void GetMusic();
  void GetJson();
  // The network popup's button.
  void NetworkButton();

  // A scene to open when start-up ends instead of the hall or the first song (a tool run that
  // asks for one screen); empty for the game's own choice.
  static inline std::string startTarget;

  // Where to go; these outlive the screen (a remote answer may come after it left).
  static void SetLoadScene(const std::string& name);
  static void DefaultLoad() { SetLoadScene("level"); }
  static void LoadTargetScene();

  bool Left() const { return left_; }

  static void Build(engine::Scene& scene);
  static void Register(engine::Engine& engine);

 protected:
  void awake() override;
  void start() override;
  void update(float delta_sec) override;
  void on_destroy() override;

 private:
  engine::Routine BeginCheckNet();
  void AudioRetry();
  void JsonRetry();
  void StepBackOffline();
  void AfterJson();
  void Leave();
  void Animate();
  bool jsonAsked_ = false;
  bool left_ = false;
  long leaveLoop_ = -1;  // the loop whose end leaves
};

}  // namespace cadenza
