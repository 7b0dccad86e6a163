/*
 * Builds a complete engine around one song, steps it frame by frame and gathers the outcome. The
 * constructor prepares preferences, services and scene in dependency order, and the destructor
 * takes them down again. Step runs a frame and tracks the best combo, while Run repeats it within
 * a frame budget. The scene reports the end of the song through a callback, which captures the
 * counters and sets the flag that stops further stepping.
 */
#include "src/gameplay/headless_play.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/main_game_scene.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/star_line.hpp"
#include "src/core/object_pool.hpp"
#include "src/core/static_utlis.hpp"

namespace cadenza {

std::string PlayResult::ToJson() const {
  // ordered_json keeps the keys in insertion order, so the text of two runs can be compared
  // directly.
  nlohmann::ordered_json j;
  j["song"] = song;
  j["passed"] = passed;
  j["score"] = score;
  j["perfect"] = perfect;
  j["great"] = great;
  j["miss"] = miss;
  j["combo"] = combo;
  j["stars"] = stars;
  j["coins"] = coins;
  j["lives"] = lives;
  j["maxPoint"] = maxPoint;
  return j.dump();
}

HeadlessPlay::HeadlessPlay(PlayOptions options) : o_(std::move(options)) {
  result_.song = o_.song;
  // These singletons outlive a single run, so state from an earlier one in the same process is
  // dropped before anything uses them.
  SoundManager::ResetSingleton();
  ObjectPool::ResetSingleton();
  if (!o_.dataDir.empty()) {
    // The stores must be opened in the chosen folder before prefs() is used below. With an empty
    // path the current storage stays in place.
    engine::DataDir::set_current(o_.dataDir);
    engine::Storage::open(o_.dataDir);
  }
  auto& prefs = engine::Storage::prefs();
  prefs.set_string("SelectedMusic", o_.song);
  prefs.set_int("3SongsPerDay", o_.songsToday);
  prefs.set_bool("isNewPlayer", o_.newPlayer);
  StaticUtlis::SeedRandom(o_.seed);

  clock_ = std::make_unique<engine::ManualClock>(o_.frameStep_sec);
  // A clock handed in by the caller is only borrowed and must outlive this object; clock_ is
  // created either way.
  engine_ = std::make_unique<engine::Engine>(o_.clock ? *o_.clock : static_cast<engine::FrameClock&>(*clock_));
  input_ = std::make_unique<engine::UiInput>();
  tweens_ = std::make_unique<engine::TweenManager>();
  engine_->add_system(engine::Phase::Input, *input_);
  engine_->add_system(engine::Phase::Animate, *tweens_);
  if (auto pack = engine::locate_content_pack())
    assets_ = std::make_unique<engine::Assets>(*pack);
  else
    spdlog::error("{}", engine::content_pack_not_found_message());
  engine::AudioEngine::Options audio;
  if (o_.soundDevice) audio.backend = engine::AudioEngine::Backend::Sdl;
  audio_ = std::make_unique<engine::AudioEngine>(*engine_, audio);
  if (auto* sm = SoundManager::Instance()) sm->Init();

  RegisterMainGame(*engine_);
  engine_->load_scene_now(Sliders::kScene);
  Sliders* s = Sliders::sliders;
  if (s) {
    s->Seed(o_.seed);
    // The callback captures this, so the object must stay at its address while the scene lives.
    // Counters are read inside the callback, while the scene still holds them.
    s->onSongEnd = [this] {
      Capture();
      ended_ = true;
    };
    if (o_.autoplay) {
      bot_ = &s->node().add_component<AutoPlay>();
      bot_->mode = o_.mode;
      bot_->missEvery = o_.missEvery;
      bot_->takeRevive = o_.takeRevive;
    }
  }
}

HeadlessPlay::~HeadlessPlay() {
  // Scene nodes (tiles, channels) go before the services they use.
  if (engine_) engine_->load_scene_now(Sliders::kScene);
  // The scene goes down with the engine below, so no pointer to its controller may be left for
  // later callers.
  Sliders::sliders = nullptr;
  audio_.reset();
  assets_.reset();
  if (engine_) {
    // The engine holds these two by reference and is destroyed before them, so they are detached
    // while all three still exist.
    engine_->remove_system(*input_);
    engine_->remove_system(*tweens_);
  }
  engine_.reset();
  tweens_.reset();
  input_.reset();
  SoundManager::ResetSingleton();
  ObjectPool::ResetSingleton();
}

engine::Engine& HeadlessPlay::engine() { return *engine_; }
engine::UiInput& HeadlessPlay::input() { return *input_; }
Sliders* HeadlessPlay::sliders() const { return Sliders::sliders; }

void HeadlessPlay::Capture() {
  Sliders* s = Sliders::sliders;
  if (!s) return;
  result_.passed = s->if_success;
  result_.lives = s->life;
  result_.maxPoint = s->maxPoint;
  result_.songLength_sec = s->ClipLength();
  if (PointCount* pc = s->pointCount) {
    result_.score = pc->point;
    result_.perfect = pc->perfectCount;
    result_.great = pc->greatCount;
    result_.miss = pc->missCount;
    result_.coins = pc->coin;
    // A counter value of 25 is reported as 24. The running maximum keeps a peak that the counter
    // no longer shows at the end.
    bestCombo_ = std::max(bestCombo_, pc->combo - 1);
  }
  result_.combo = bestCombo_;
  if (s->starLine) result_.stars = s->starLine->starcount;
}

bool HeadlessPlay::Step() {
  if (ended_) return false;
  engine_->step();
  ++result_.frames;
  if (Sliders* s = Sliders::sliders; s && s->pointCount)
    bestCombo_ = std::max(bestCombo_, s->pointCount->combo - 1);
  // The hook also runs after the frame that ended the song, so a probe sees the final state.
  if (afterFrame) afterFrame(*this);
  return !ended_;
}

PlayResult HeadlessPlay::Run() {
  // A non-zero maxFrames is used as it stands and bypasses the load wait below; zero means the
  // budget is still to be worked out.
  std::uint64_t budget = o_.maxFrames;
  while (Step()) {
    if (budget == 0) {
      // Set once the clip length is known: twice the song plus a minute.
      if (Sliders* s = Sliders::sliders; s && s->loaded)
        budget = static_cast<std::uint64_t>((2.0 * s->ClipLength() + 60.0) / o_.frameStep_sec);
      else if (++waits_ > kMaxLoadWaits)
        break;  // the chart or clip never arrived
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the clip decodes on a worker
    } else if (result_.frames >= budget) {
      break;
    }
  }
  // Without the end callback nothing has been captured yet, so the partial counters are taken
  // here.
  if (!ended_) {
    Capture();
    spdlog::error("song {} did not end within {} frames", o_.song, result_.frames);
  }
  // Tells only that the song reached its end; a game over is completed but not passed.
  result_.completed = ended_;
  return result_;
}

}  // namespace cadenza
