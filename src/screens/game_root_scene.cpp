/*
 * Keeps one root object alive across scenes and runs the start-up steps from its awake. Build
 * creates that root first and then lets a hook place further objects.
 */
#include "src/screens/game_root_scene.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene.hpp"
#include "src/shell/game_manager.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

void GameRootScene::awake() {
  // A duplicate leaves before the hooks run, so they are not repeated while the first root lives.
  if (Instance && Instance != this) {
    node().destroy();
    return;
  }
  Instance = this;
  if (StartupServices::hooks.initCoinStar) StartupServices::hooks.initCoinStar();
  if (StartupServices::hooks.initSound) StartupServices::hooks.initSound();
  if (auto* gm = GameManager::Instance()) gm->init();
  node().dont_destroy_on_load();
}

void GameRootScene::on_destroy() {
  // A duplicate's destruction must not clear the survivor's pointer.
  if (Instance == this) Instance = nullptr;
}

void GameRootScene::Build(engine::Scene& scene) {
  scene.create("GameRoot").add_component<GameRootScene>();
  if (StartupServices::hooks.placeRootObjects) StartupServices::hooks.placeRootObjects(scene);
}

void GameRootScene::Register(engine::Engine& engine) { engine.register_scene(sceneName, &GameRootScene::Build); }

}  // namespace cadenza
