/*
 * Registers the game's scenes, fills the hooks through which start-up and play reach the other
 * subsystems, and can drive songs end to end without a player. Hooks that need a singleton look it
 * up when they are called, so they can be set before that object exists. A song's figures are
 * captured at its end, before the results screen starts. From there the runner polls that screen
 * after every frame; a scene-load listener and this polling share one pending flag, so a loaded
 * results screen is reported at most once.
 */
#include "src/journey/game_journey.hpp"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/auto_play.hpp"
#include "src/gameplay/main_game_scene.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/player/language_manager.hpp"
#include "src/player/player_catalogue.hpp"
#include "src/player/player_center.hpp"
#include "src/results/coin_star_manager.hpp"
#include "src/results/settlement.hpp"
#include "src/results/settlement_scene.hpp"
#include "src/shell/game_manager.hpp"
#include "src/shell/game_root_scene.hpp"
#include "src/shell/loading_scene.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

namespace {

// The player center sees the catalogue's song map.
class MusicCenterSongs final : public PlayerCatalogue {
 public:
  // Reads the catalogue afresh on each call and returns copies of the ids; the list is empty while
  // there is no game manager or music center.
  std::vector<std::string> SongIds() const override {
    std::vector<std::string> out;
    auto* gm = GameManager::Instance();
    if (gm && gm->musicCenter)
      for (const auto& [id, info] : gm->musicCenter->MusicList_) out.push_back(id);
    return out;
  }
};

// A function static, so the pointer handed to PlayerCenter stays valid however often the services
// are wired.
MusicCenterSongs& songs() {
  static MusicCenterSongs s;
  return s;
}

// ---------------------------------------------------------------------------------------------
// The hall placeholder: until the song hall exists, a panel that says so and plays the selected
// song.

class HallPlaceholder : public engine::Component {
 public:
  engine::Text* song = nullptr;
  void Play() {
    // With autoplay the runner calls this after each frame in which it finds the hall, and a
    // player can tap twice; only the first call asks for the scene.
    if (left_) return;
    left_ = true;
    engine::Engine::get().load_scene(Settlement::NextSceneName());
  }

 protected:
  void start() override {
    auto* gm = GameManager::Instance();
    if (song && gm) {
      const std::string id = gm->SelectedMusic();
      MusicInfo* info = gm->musicCenter ? gm->musicCenter->Find(id) : nullptr;
      // A song the catalogue does not know is shown by its bare id.
      song->text = info ? info->musicName + " - " + info->singerName : id;
    }
  }

 private:
  bool left_ = false;
};

engine::Node& place(engine::Node& parent, const char* name, engine::Rect r) {
  engine::Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 0}, {0, 0});
  rt.set_pivot({0.5f, 0.5f});
  // With the pivot in the middle, the anchored position is the centre of the rectangle: {90, 1500,
  // 900, 200} is placed at (540, 1600).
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
  // Anchors at opposite corners with a zero size delta stretch the background over the whole
  // canvas.
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  bg.add_component<engine::Image>().color = {0.08f, 0.06f, 0.18f, 1};
  auto& hall = canvas.add_child("MusicHall").add_component<HallPlaceholder>();
  label(canvas, "Title", {90, 1500, 900, 200}, "Song hall", 100);
  label(canvas, "Notice", {90, 1300, 900, 160}, "The song hall is coming soon.", 52);
  // Created empty; the component's start() writes the song name through this pointer.
  hall.song = &label(canvas, "SelectedSong", {90, 1000, 900, 160}, "", 56);
  engine::Node& btn = place(canvas, "PlayButton", {290, 700, 500, 180});
  btn.add_component<engine::Image>().color = {0.35f, 0.8f, 0.6f, 1};
  label(btn, "Label", {0, 0, 500, 180}, "Play", 72);
  // The handler keeps a reference to the component, so the component must live as long as the
  // button; both hang under this canvas.
  btn.add_component<engine::Button>().on_click.add([&hall] { hall.Play(); });
}

}  // namespace

void WireGameServices() {
  StartupServices::initCoinStar = [] {
    if (auto* m = CoinStarManager::Instance()) m->StartInit();
  };
  StartupServices::initSound = [] {
    if (auto* s = SoundManager::Instance()) s->Init();
  };
  StartupServices::createLanguage = [](GameManager& gm) {
    // An existing manager is kept, so a repeated call does not throw away its state; the player
    // center hook follows the same rule.
    if (!gm.languageManager) gm.languageManager = std::make_shared<LanguageManager>();
  };
  StartupServices::createPlayerCenter = [](GameManager& gm) {
    if (!gm.playerCenter) gm.playerCenter = std::make_shared<PlayerCenter>(&songs());
  };
  StartupServices::setIfCanReturn = [](bool v) {
    if (PlayerCenter::Instance) PlayerCenter::Instance->ifCanReturn = v;
  };
  StartupServices::calculateTotalPoint = [] {
    if (PlayerCenter::Instance) PlayerCenter::Instance->CalculateTotalPoint();
  };
  StartupServices::dotEvent = [](const std::string& e, const std::string& f, const std::string& v) {
    PlayServices::DotEvent(e, f, v);
  };
  // Coins won in a song go through the totals so every counter follows.
  PlayServices::addCoins = [](int coins) {
    // The setter takes the new total, not the gain: 120 coins plus 15 won is passed as 135.
    if (auto* m = CoinStarManager::Instance()) m->SetCoinNum(m->CoinNum() + coins);
  };
  PlayServices::nextSong = [](const std::string& id) -> std::string {
    auto* gm = GameManager::Instance();
    // Without a music center or a selector the answer is an empty string.
    if (gm && gm->musicCenter && gm->musicCenter->NextSongSelector_)
      return gm->musicCenter->NextSongSelector_->GetNextSong(id, false);
    return {};
  };
}

void RegisterGameScenes(engine::Engine& engine) {
  WireGameServices();
  GameRootScene::Register(engine);
  LoadingScene::Register(engine);
  // The builder runs when the play scene is loaded, so it takes the first-run name as it stands
  // then, and sets it before BuildMainGame so that the build already sees it.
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

std::string OutcomeJson(const SettlementOutcome& o) {
  // The ordered variant keeps the keys in the order they are added, where the plain json type
  // would sort them. dump() without an indent gives a single line and throws on strings that are
  // not valid UTF-8.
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
  // The listener is not removed from the engine when the runner goes. It therefore shares
  // ownership of this flag and checks it before touching self, which may be dangling by then.
  auto alive = std::make_shared<bool>(true);
  runner_alive() = alive;
  const bool bot = autoplay_;
  JourneyRunner* self = this;
  engine_.scene_loaded.push_back([alive, bot, self](engine::Scene& scene) {
    if (!*alive) return;
    if (scene.name() == Settlement::kScene) self->pending_ = true;
    if (bot && scene.name() == Sliders::kScene) {
      auto& b = scene.create("AutoPlay").add_component<AutoPlay>();
      // Read at load time, so the callback can be set after the runner is constructed.
      if (self->configureBot) self->configureBot(b);
    }
  });
  onResults = [](const SettlementOutcome& o) {
    std::printf("%s\n", OutcomeJson(o).c_str());
    // Flushed so that a reader on a pipe gets each line at once.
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
  // The outcome is taken only when the sequence has ended and no coin is in flight; until then
  // pending_ stays set and the next frame tries again.
  if (!s->SequenceDone() || s->CoinsStillFlying() > 0) return;
  pending_ = false;
  // Counted before the callback, so reported() already includes this screen inside onResults.
  ++reported_;
  if (onResults) onResults(s->Outcome());
  // With songs_ = 2 the first screen is left through its play button, while the second asks the
  // engine to quit and stays open.
  if (reported_ >= songs_) {
    engine_.request_quit();
    return;
  }
  if (pressPlay) s->PlayButton();
}

}  // namespace cadenza
