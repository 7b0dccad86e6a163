#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "src/screens/loading_music.hpp"
#include "src/gameplay/main_game_scene.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/journey/game_journey.hpp"
#include "src/results/settlement.hpp"
#include "src/results/settlement_scene.hpp"
#include "src/shell/game_manager.hpp"
#include "src/screens/game_root_scene.hpp"
#include "src/screens/loading_scene.hpp"

namespace cadenza {

void RegisterGameScenes(engine::Engine& engine) {
  WireGameServices();
  GameRootScene::Register(engine);
  LoadingScene::Register(engine);
  engine.register_scene(Sliders::kScene, [](engine::Scene& scene) {
    // The first-run song is the catalogue's.
    if (auto* gm = GameManager::Instance(); gm && gm->musicCenter && !gm->newPlayerMusicName.empty())
      Sliders::newPlayerMusicName = gm->newPlayerMusicName;
    Sliders& s = BuildMainGame(scene);
    // The controller is gone when the results screen starts: it hands its figures over first.
    s.onSongEnd = [&s] { FinishedSong::Capture(s); };
  });
  RegisterSettlement(engine);
  // The hall's play control opens the song loading screen; a test may put its own scenes first.
  if (!engine.has_scene(LoadingScene::kHallScene)) RegisterMusicHallScene(engine);
  if (!engine.has_scene(Settlement::kNextScene)) RegisterLoadingGameScene(engine);
}

void OpenThroughStartUp(engine::Engine& engine, const std::string& scene) {
  const bool game = scene == LoadingScene::kHallScene || scene == LoadingScene::kPlayScene ||
                    scene == Settlement::kScene || scene == Settlement::kNextScene;
  LoadingScene::startTarget = game ? scene : std::string();
  engine.load_scene_now(game || scene == LoadingScene::kScene ? GameRootScene::sceneName : scene);
}

}  // namespace cadenza
