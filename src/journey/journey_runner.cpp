#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "src/gameplay/auto_play.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/journey/game_journey.hpp"
#include "src/journey/hall_placeholder.hpp"
#include "src/results/settlement.hpp"

namespace cadenza {

std::string OutcomeJson(const SettlementOutcome& o) {
  nlohmann::ordered_json j;
  j["song"] = o.song;
  j["status"] = o.passed ? "pass" : "fail";
  j["score"] = o.score;
  j["best"] = o.best;
  j["stars"] = o.stars;
  j["coins_total"] = o.coins_total;
  j["star_total"] = o.star_total;
  j["next"] = o.next;
  return j.dump();
}

// ---------------------------------------------------------------------------------------------

namespace {
std::shared_ptr<bool>& runner_alive() {
  static std::shared_ptr<bool> alive;
  return alive;
}
}  // namespace

JourneyRunner::JourneyRunner(engine::Engine& engine, int songs, bool autoplay)
    : engine_(engine), songs_(songs < 1 ? 1 : songs), autoplay_(autoplay) {
  auto alive = std::make_shared<bool>(true);
  runner_alive() = alive;
  const bool bot = autoplay_;
  JourneyRunner* self = this;
  engine_.scene_loaded.push_back([alive, bot, self](engine::Scene& scene) {
    if (!*alive) return;
    if (scene.name() == Settlement::kScene) self->pending_ = true;
    if (bot && scene.name() == Sliders::kScene) {
      auto& b = scene.create("AutoPlay").add_component<AutoPlay>();
      if (self->configureBot) self->configureBot(b);
    }
  });
  onResults = [](const SettlementOutcome& o) {
    std::printf("%s\n", OutcomeJson(o).c_str());
    std::fflush(stdout);
  };
}

JourneyRunner::~JourneyRunner() {
  if (runner_alive()) *runner_alive() = false;
}

void JourneyRunner::AfterFrame() {
  if (autoplay_) {
    if (auto* hall = engine_.find_component<HallPlaceholder>()) hall->Play();
  }
  Settlement* s = Settlement::Instance;
  if (!pending_ || !s) return;
  if (!s->SequenceDone() || s->CoinsStillFlying() > 0) return;
  pending_ = false;
  ++reported_;
  if (onResults) onResults(s->Outcome());
  if (reported_ >= songs_) {
    engine_.request_quit();
    return;
  }
  if (pressPlay) s->PlayButton();
}

}  // namespace cadenza
