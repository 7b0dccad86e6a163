#include <spdlog/spdlog.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/gameplay/auto_play.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/ui_list.hpp"
#include "src/journey/game_journey.hpp"
#include "src/results/settlement.hpp"
#include "src/shell/game_manager.hpp"
#include "src/screens/loading_scene.hpp"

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

// Rows slide in over about a quarter of a second; a second is ample before a tap.
constexpr int kHallSettleFrames = 60;
// A tap is routed in the next frame's input phase; after this many frames without leaving the
// hall the tap missed and the button is pressed directly.
constexpr int kTapGraceFrames = 10;

// Queues a tap (press and release) at the centre of `target` through the UI input, as a finger
// would; false when there is no input system or something else lies on top of the target.
bool tap(engine::Engine& engine, engine::Node& target) {
  engine::UiInput* input = engine::UiInput::current();
  if (!input) return false;
  std::vector<engine::Canvas*> canvases;
  engine::canvases_in_draw_order(engine, canvases);
  if (canvases.empty()) return false;
  const engine::Rect r = engine::rect_transform_of(target).world_rect();
  const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  engine::Node* hit = input->raycast(centre);
  if (!hit || (hit != &target && !target.is_ancestor_of(*hit))) return false;
  const engine::Vec2 px = canvases.front()->to_window_px(centre);
  // A pointer id no finger uses, so a test's own taps are never cut short.
  constexpr int kPointer = 77;
  input->events().pointer_down(kPointer, px.x, px.y);
  input->events().pointer_up(kPointer, px.x, px.y);
  return true;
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
    self->hallFrames_ = scene.name() == LoadingScene::kHallScene ? 0 : -1;
    self->tapFrame_ = -1;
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
  if (autoplay_ && hallFrames_ >= 0) PlayInHall();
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

void JourneyRunner::PlayInHall() {
  ++hallFrames_;
  MusicList* hall = MusicList::musicList;
  auto* gm = GameManager::Instance();
  if (!hall || !hall->uiList || !gm || hallFrames_ < kHallSettleFrames) return;
  if (tapFrame_ >= 0 && hallFrames_ < tapFrame_ + kTapGraceFrames) return;  // the tap is on its way
  std::string id = gm->SelectedMusic();
  if (hall->IndexOf(id) < 0) {
    // Not in the list shown: the first song of it is the player's next pick.
    for (const auto& e : hall->infos)
      if (e) {
        spdlog::warn("journey: selected song {} is not in the hall's list; playing {}", id, e->musicId);
        id = e->musicId;
        break;
      }
  }
  const std::int32_t index = hall->IndexOf(id);
  if (index < 0) return;
  if (!hall->uiList->FullyShown(index)) {
    hall->uiList->ScrollIntoView(index);
    return;  // the row is placed this frame; tap it in the next
  }
  MusicUIItem* row = hall->ShownRow(id);
  if (!row || !row->playButton) return;
  if (tapFrame_ < 0 && tap(engine_, row->playButton->node())) {
    tapFrame_ = hallFrames_;
    return;
  }
  spdlog::warn("journey: no tap reached the play control of {}; pressing it directly", id);
  row->playButton->click();
  hallFrames_ = -1;
}

}  // namespace cadenza
