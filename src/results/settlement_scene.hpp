#pragma once
// The results screen ("Settlement") built in code: top bar with the coin and star totals, the
// song's stars, score, record frame, rating counts, full-combo badge, coins of this song, the
// offered song (cover, disc, name, singer, difficulty) and the three buttons. Every element
// carries the name the screen's component looks up. Layout values live in settlement_scene.cpp.
namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace cadenza {

class Settlement;

Settlement& BuildSettlement(engine::Scene& scene);
void RegisterSettlement(engine::Engine& engine);

}  // namespace cadenza
