#pragma once
// What the start-up sequence reaches outside the shell: the coin/star and sound managers, the
// localisation service, the SDK login and remote configuration, the blocked-word filter, the
// player center, analytics and the leaderboard upload. The game wires these when it registers
// its scenes; an empty function means the service is not part of this build and its step is
// skipped (a wait for it does not wait, a remote request answers blank so defaults apply).
// Main thread only.
#include <functional>
#include <string>

namespace engine {
class Scene;
}  // namespace engine

namespace cadenza {

class GameManager;
class MusicCenter;

struct StartupServices {
  // What the game wires in; tests put it back with `hooks = {}`.
  struct Hooks {
    // Root scene: the game's own objects of the first scene (the SDK manager, the first-run
    // object), placed when the scene is built, after the root object.
    std::function<void(engine::Scene&)> placeRootObjects;
    // Root scene, step 1.
    std::function<void()> initCoinStar;
    std::function<void()> initSound;
    // Services made by GameManager::init (localisation) and LoadScene (player center).
    std::function<void(GameManager&)> createLanguage;
    std::function<void(GameManager&)> createPlayerCenter;
    // The catalogue was just made (before it is built): the game fills its hooks.
    std::function<void(MusicCenter&)> catalogueCreated;
    // Waits of LoadScene.
    std::function<bool()> sdkLoggedIn;
    std::function<bool()> blockWordsReady;
    // The SDK's remote configuration: `complete` gets the configuration text (maybe blank).
    std::function<void(std::function<void(const std::string&)> complete, float timeout_sec)>
        requestRemoteConfig;
    std::function<void()> openNetworkSettings;
    // Analytics (event, field, value) and user properties (key, value).
    std::function<void(const std::string&, const std::string&, const std::string&)> dotEvent;
    std::function<void(const std::string&, const std::string&)> setUserProperty;
    // Player center: the back control switch and the totals recount.
    std::function<void(bool)> setIfCanReturn;
    std::function<void()> calculateTotalPoint;
    // Leaderboard upload, asked for when a returning player sends the game to the background.
    std::function<void()> upload;
  };
  static inline Hooks hooks;

  static void DotEvent(const std::string& event, const std::string& field, const std::string& value) {
    if (hooks.dotEvent) hooks.dotEvent(event, field, value);
  }
  // Puts every function back to empty (tests).
  static void Reset() { hooks = {}; }
};

}  // namespace cadenza
