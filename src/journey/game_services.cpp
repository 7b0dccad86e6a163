/*
 * Fills the service hooks group by group and, in the other direction, returns the singletons,
 * hooks and start target that outlive an engine to their initial state.
 */
#include "src/ads/rl_ads_manager.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/first_in.hpp"
#include "src/journey/game_journey.hpp"
#include "src/journey/wiring.hpp"
#include "src/blocked_words/blocked_words_controller.hpp"
#include "src/player/coin_star_manager.hpp"
#include "src/sdk/tarn_publisher.hpp"
#include "src/sdk/zorva_manager.hpp"
#include "src/sdk/zorva_sdk.hpp"
#include "src/shell/game_manager.hpp"
#include "src/screens/game_root_scene.hpp"
#include "src/screens/loading_scene.hpp"
#include "src/core/object_pool.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

void WireGameServices() {
  WireStartup();
  WirePlayer();
  WirePlay();
  WireLeaderboard();
}

void ResetGameServices() {
  SoundManager::ResetSingleton();
  ObjectPool::ResetSingleton();
  CoinStarManager::ResetSingleton();
  GameManager::ResetSingleton();
  // Only the pointer is cleared; this function does not delete the component.
  GameRootScene::Instance = nullptr;
  FirstIn::Instance = nullptr;
  ZorvaSdk::ResetInstance();
  ZorvaManager::ResetInstance();
  BlockedWordsController::ResetInstance();
  RLAdsManager::ResetSingleton();
  TarnPublisher::Instance().Reset();
  PlayServices::ResetDefaults();
  StartupServices::Reset();
  // A target left by OpenThroughStartUp would otherwise send the next engine's start-up to that
  // scene.
  LoadingScene::startTarget.clear();
}

}  // namespace cadenza
