#include <spdlog/spdlog.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/main_game_scene.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/journey/game_journey.hpp"
#include "src/journey/hall_placeholder.hpp"
#include "src/results/settlement.hpp"
#include "src/results/settlement_scene.hpp"
#include "src/shell/game_manager.hpp"
#include "src/shell/game_root_scene.hpp"
#include "src/shell/loading_scene.hpp"

namespace cadenza {

namespace {

engine::Node& place(engine::Node& parent, const char* name, engine::Rect r) {
  engine::Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 0}, {0, 0});
  rt.set_pivot({0.5f, 0.5f});
  rt.set_anchored_position({r.x + r.width / 2, r.y + r.height / 2});
  rt.set_size_delta({r.width, r.height});
  return n;
}

engine::Text& label(engine::Node& parent, const char* name, engine::Rect r, const std::string& s, int size) {
  auto& t = place(parent, name, r).add_component<engine::Text>(s);
  t.font_size = size;
  t.alignment = engine::TextAnchor::MiddleCenter;
  return t;
}

void BuildHallPlaceholder(engine::Scene& scene) {
  engine::Node& canvas = scene.create("Canvas");
  canvas.add_component<engine::Canvas>();
  engine::Node& bg = canvas.add_child("Background");
  auto& rt = engine::rect_transform_of(bg);
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  bg.add_component<engine::Image>().color = {0.08f, 0.06f, 0.18f, 1};
  auto& hall = canvas.add_child("MusicHall").add_component<HallPlaceholder>();
  label(canvas, "Title", {90, 1500, 900, 200}, "Song hall", 100);
  label(canvas, "Notice", {90, 1300, 900, 160}, "The song hall is coming soon.", 52);
  hall.song = &label(canvas, "SelectedSong", {90, 1000, 900, 160}, "", 56);
  engine::Node& btn = place(canvas, "PlayButton", {290, 700, 500, 180});
  btn.add_component<engine::Image>().color = {0.35f, 0.8f, 0.6f, 1};
  label(btn, "Label", {0, 0, 500, 180}, "Play", 72);
  btn.add_component<engine::Button>().on_click.add([&hall] { hall.Play(); });
}

}  // namespace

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
  if (!engine.has_scene(LoadingScene::kHallScene)) engine.register_scene(LoadingScene::kHallScene, &BuildHallPlaceholder);
}

}  // namespace cadenza
