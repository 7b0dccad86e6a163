#pragma once
// The play screen ("MainGame") built in code: the tile field, the coin field, the decision line,
// lives, score and star bar, rating display, revive panel, start/return/skin/extra-life controls,
// the song panel, the first-run overlay and the tile templates, all named as the controller and
// the tiles look them up. Layout values the screen owns are in main_game_scene.cpp.
// Main thread only.
#include "engine/core/node.hpp"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace cadenza {

class Sliders;

// Builds the play screen into `scene` and returns its controller.
Sliders& BuildMainGame(engine::Scene& scene);
// Registers "MainGame" with the engine.
void RegisterMainGame(engine::Engine& engine);

// A bonus coin: an image with CoinClickOn and its flying child "fly", sliderWidth × sliderHeight.
engine::Node& BuildCoin(engine::Node& parent, float sliderWidth, float sliderHeight);

}  // namespace cadenza
