/*
 * Runs one play session through coroutines, tweens and per-frame polling. start() lays out the
 * area, then LoadRoutine fills in chart, clip and tempo in the background. OnPlaying launches two
 * separate movers, the field tween and the delayed song, which line up because the tile heights
 * and the field's travel share min_speed and the song waits audio_delay_time. update() polls the
 * song clock to hand due entries to the spawner, while if_miss, revivePanelShowing and
 * coinBonusRunning tell the methods which phase is current. Game over and the coin bonus both lead
 * to LeaveForSettlement.
 */
#include "src/gameplay/sliders.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/change_color.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/json_read.hpp"
#include "src/gameplay/max_point.hpp"
#include "src/gameplay/min_time_count.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/play_geometry.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/play_skin.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/star_line.hpp"
#include "src/gameplay/tile_dress.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/core/config_center.hpp"
#include "src/core/object_pool.hpp"
#include "src/core/player_settings.hpp"

namespace cadenza {

namespace {

engine::RectTransform* rt_of(engine::Node* n) { return n ? n->get_component<engine::RectTransform>() : nullptr; }

// Scene elements are optional, so a null node is passed over here instead of being tested at the
// call.
void show(engine::Node* n, bool on) {
  if (n) n->set_active(on);
}

// fmt's default form is the shortest text that reads back as the same float, so 0.05f becomes
// "0.05" and not a long tail of digits.
std::string float_text(float v) { return fmt::format("{}", v); }

// Lives left as icons: the children of lifeParent that carry an image.
void collect_life_items(engine::Node* parent, std::vector<engine::Image*>& out) {
  out.clear();
  if (!parent) return;
  for (std::size_t i = 0; i < parent->child_count(); ++i)
    if (auto* img = parent->child(i)->get_component<engine::Image>()) out.push_back(img);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Screen start.

void Sliders::awake() {
  // Both registrations are overwritten without a check, so the screen that woke last is the one
  // tiles and other code reach.
  sliders = this;
  TileHost::host = this;
}

// Each pointer is cleared only if it still names this instance, so a screen destroyed after its
// successor has registered does not wipe the successor's entry.
void Sliders::on_destroy() {
  if (sliders == this) sliders = nullptr;
  if (TileHost::host == this) TileHost::host = nullptr;
}

// Switching the node off stops its routines: the waiting coin bonus is started afresh on arrival.
void Sliders::on_disable() { dropCoinWaiting_ = false; }

// The order matters: LayOut sets sliderWidth, which the lanes, the separators and the tempo
// computed by the load are derived from.
void Sliders::start() {
  // 1. State.
  lanes.posSwitch = false;
  if_continue = false;
  level_time = 0.0f;
  life = 3;
  nextsong.clear();
  collect_life_items(lifeParent, lifeItems);

  // 2-3. Geometry and the fields.
  LayOut();

  // 4. Skin.
  SetSkin(CurrentSkin::SkinName, 1, true);

  // 6. Lanes, start control, skin buttons, separators.
  calculatingRaceline();
  // The start control's parent sits on the second lane, so at least two lane positions must exist
  // before index 1 is read.
  if (startControl && startControl->parent())
    if (auto* prt = rt_of(startControl->parent()); prt && lanes.raceLine.size() > 1)
      prt->set_anchored_position_x(std::abs(lanes.raceLine[1].x));
  SetBgLine();

  // 7. Song set-up and prefetch run on asynchronously.
  Load();
  LoadNext3Songs();

  // 8. First-run overlay, return control, banner.
  ConfigCenter config;
  isNewPlayer = config.IsNewPlayer();
  isVibration = config.IsVibration();
  const PlayerSettings player(engine::Storage::prefs());
  // The settings hold milliseconds, while the field and audio code works in seconds: an offset of
  // 80 becomes 0.08.
  visualLead_sec = static_cast<float>(player.visual_offset_ms()) / 1000.0f;
  audioLead_sec = static_cast<float>(player.audio_offset_ms()) / 1000.0f;
  show(newPlayerPrefab, isNewPlayer);
  show(returnBtn, !isNewPlayer);
  IfStopByNewplayer = false;
  PlayServices::Banner(true);
}

// Takes the area from the root canvas, or from the default root size when none is set, and keeps
// the derived sizes in members that the later set-up steps read.
void Sliders::LayOut() {
  engine::Rect area = canvasRt ? canvasRt->rect() : engine::Canvas::default_root_rect();
  const PlayGeometry g = PlayGeometry::FromArea(area.width, area.height);
  width = g.width;
  height = g.height;
  sliderWidth = g.sliderWidth;
  sliderHeight = g.sliderHeight;
  decisionLineHeight = g.decisionLineHeight;
  if (decisionLine) decisionLine->set_anchored_position_y(decisionLineHeight);
  if (top) {
    top->set_anchored_position({0.0f, decisionLineHeight});
    top->set_size({width, height});
  }
  // The coin field is parked one area height up; DropCoinRoutine later slides it down from there.
  if (coin) {
    coin->set_anchored_position({0.0f, height});
    coin->set_size({width, height});
  }
  if (auto* crt = rt_of(coincount)) crt->set_anchored_position_x(sliderHeight);
}

// The old lane positions are dropped first, so a repeated call starts from an empty list. Without
// a field element the laid-out width stands in.
void Sliders::calculatingRaceline() {
  const float fieldWidth = top ? top->size().x : width;
  lanes.raceLine.clear();
  lanes.calculatingRaceline(fieldWidth, height, sliderWidth);
}

void Sliders::SetBgLine() {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i]) continue;
    // Separator i stands at the right edge of lane i: with lanes 270 wide the three land at 270,
    // 540 and 810.
    lines[i]->set_anchored_position_x(static_cast<float>(i + 1) * sliderWidth);
    lines[i]->set_size({lines[i]->size().x, height});
  }
}

// ---------------------------------------------------------------------------------------------
// Load.

void Sliders::Load() { node().start_routine(LoadRoutine()); }

// Loads the chart, then the clip, then derives the tempo. A failure at any of these steps ends the
// routine early and leaves `loaded` false.
engine::Routine Sliders::LoadRoutine() {
  auto& prefs = engine::Storage::prefs();
  auto& secure = engine::Storage::secure();
  musicId = prefs.get_string("SelectedMusic", newPlayerMusicName);
  // The default of -1 tells a song with no record from one with a score of 0, so an existing score
  // is not overwritten.
  if (secure.get_int(musicId, -1) == -1) secure.set_int(musicId, 0);
  // The first three songs of a day get no revive offer.
  if (prefs.get_int("3SongsPerDay", 0) <= 2) has_shown_revive = true;

  {
    auto json = co_await PlayServices::LoadJson(musicId);
    if (!json) {
      spdlog::error("chart of {} not loaded: {}", musicId, json.error().message);
      co_return;
    }
    if (!setJson(json.value())) co_return;
  }
  {
    auto clip = co_await PlayServices::LoadClip(musicId);
    // Two failures are told apart here: the load returned an error, or it succeeded but carried a
    // null clip.
    if (!clip || !clip.value()) {
      spdlog::error("clip of {} not loaded: {}", musicId, clip ? "empty clip" : clip.error().message);
      co_return;
    }
    setClip(clip.value());
  }

  PlayServices::DotEvent("UE", "view_show", "关卡");
  PlayServices::DoEventMultiple("level", {"level_id", musicId, "level_name", musicId});

  // No co_await follows, so the tempo, coins, prewarmed tiles and field offset are set up in one
  // go, with no frame running in between.
  const std::vector<Rhythm> chart(rhythms.begin(), rhythms.end());
  auto m = minTimeCount(chart);
  if (!m) {
    spdlog::error("chart of {} has no tempo: {}", musicId, m.error().message);
    co_return;
  }
  const TempoValues t = TempoValues::From(m.value(), sliderWidth, sliderHeight, decisionLineHeight);
  // Rejected before min_speed is stored, because the raise below divides by it.
  if (!t.playable()) {
    spdlog::error("chart of {} gives no usable speed", musicId);
    co_return;
  }
  mintime = t.mintime;
  min_speed = t.min_speed;
  backtime = t.backtime;
  newPlayerBacktime = t.newPlayerBacktime;

  if (starLine) starLine->Init();
  // The maximum depends on the speed as well as the chart, so it has to come after min_speed is
  // set.
  maxPoint = CalCulateMaxPoint(chart, sliderWidth, min_speed);
  if (starLine) starLine->max_total_point = maxPoint;
  SetMusicInfo();
  CreatingCoin();
  PrepareProgressEvents();
  PrewarmTiles();
  if (!dropCoinWaiting_) {
    dropCoinWaiting_ = true;
    node().start_routine(DropCoinRoutine(true));
  }

  // Raise the field when the first tile would already be on screen.
  const float h = min_speed * (chart.front().time / 1000.0f) - sliderWidth;
  // h is the first tile's height above the decision line less one lane width, d the visible space
  // above that line. With speed 500, a first tile at 2000 ms and lanes of 200, h is 800; with
  // height 1800 and the line at 300, d is 1500. The field then rises by 700 and the audio waits
  // 700 / 500 = 1.4 s longer, which keeps tiles and song aligned.
  const float d = height - decisionLineHeight;
  if (h < d) {
    moveDistance = d - h;
    if (top) top->set_anchored_position_y(decisionLineHeight + moveDistance);
    audio_delay_time += moveDistance / min_speed;
  }
  // Set last, so it is true only when the steps above have run.
  loaded = true;
}

void Sliders::PrepareProgressEvents() {
  // Entry i belongs to pos[i]; update() indexes both with posIdx, so the two must keep the same
  // length and order.
  seatEvents_.clear();
  for (float p : pos) seatEvents_.push_back({"level_name", musicId, "level_seat", float_text(p)});
  fpsEvent_ = {"level_name", musicId, "level_fps", float_text(0.0f)};
  // Room for any frame rate's text, so writing it later never grows the string.
  fpsEvent_[3].reserve(32);
}

// Members are replaced only after the text has parsed and proved non-empty, so a failure leaves
// the previous chart in place and front() and back() have an entry to read. OnPlaying takes a set
// nowRhythm as the sign that a chart is present.
engine::Result<engine::Unit> Sliders::setJson(const std::string& text) {
  JsonRead reader;
  auto r = reader.ParseENJsonToObj(text);
  if (!r) {
    spdlog::error("chart of {} not parsed: {}", musicId, r.error().message);
    return r;
  }
  if (reader.rhythms.empty()) {
    spdlog::error("chart of {} is empty", musicId);
    return engine::Error{"empty chart"};
  }
  rhythms.assign(reader.rhythms.begin(), reader.rhythms.end());
  nowRhythm = rhythms.front();
  lastRhythm = rhythms.back();
  return engine::Unit{};
}

// The clip goes to two places: level_use_clip is what DelayPlayRoutine plays, while update() and
// OnPlaying look at the one on the music source.
void Sliders::setClip(const engine::ClipPtr& clip) {
  level_use_clip = clip;
  if (auto* sm = SoundManager::Instance(); sm && sm->audioSource) sm->audioSource->set_clip(clip);
}

void Sliders::setNextClip(const engine::ClipPtr& clip) { nextClip = clip; }

void Sliders::SetMusicInfo() {
  if (musicInfoName) musicInfoName->text = PlayServices::SongName(musicId);
  if (musicInfoScore)
    SetTextStr::Bind(*musicInfoScore, "最高得分: ", std::to_string(engine::Storage::secure().get_int(musicId, 0)));
}

// Bands include their lower bound: 30 gives "fps_30_40", 59.9 gives "fps_50_60" and 60 gives
// "More_than60".
std::string Sliders::CalculateFps(float f) {
  if (f < 10) return "less_than10";
  if (f < 20) return "fps_10_20";
  if (f < 30) return "fps_20_30";
  if (f < 40) return "fps_30_40";
  if (f < 50) return "fps_40_50";
  if (f < 60) return "fps_50_60";
  return "More_than60";
}

// ---------------------------------------------------------------------------------------------
// The song clock.

float Sliders::SongClock() const {
  auto* sm = SoundManager::Instance();
  return sm ? sm->GetSouceTime() : 0.0f;
}

// Returns 0 without a sound manager, so callers test for a positive length before dividing by it.
float Sliders::ClipLength() const {
  auto* sm = SoundManager::Instance();
  return sm ? sm->GetClipTotalTime() : 0.0f;
}

bool Sliders::MusicPlaying() const {
  auto* sm = SoundManager::Instance();
  return sm && sm->CheckNowPlay();
}

// ---------------------------------------------------------------------------------------------
// Every frame.

void Sliders::update(float dt) {
  level_time += dt;
  // Tested before the subtraction, so the countdown objects are hidden once, on the frame the
  // timer crosses zero.
  if (countdownLeft_sec > 0.0f) {
    countdownLeft_sec -= dt;
    if (countdownLeft_sec <= 0.0f)
      for (auto* c : CountDownObj) show(c, false);
  }

  const bool playing = MusicPlaying();
  // At most one marker is sent per frame, in the order of pos. In a 100 s clip the marker 0.25
  // goes out on the first playing frame at or after 25 s; if a jump passes several, they follow on
  // successive frames.
  if (playing && posIdx < static_cast<int32_t>(pos.size())) {
    const float len = ClipLength();
    if (len > 0.0f && pos[static_cast<std::size_t>(posIdx)] <= SongClock() / len) {
      // The values were laid out at load: sending them here allocates nothing.
      if (seatEvents_.size() != pos.size()) PrepareProgressEvents();
      PlayServices::DoEventMultiple("level", seatEvents_[static_cast<std::size_t>(posIdx)]);
      // The third marker also reports the frame rate, taken from this single frame: a dt of 0.02 s
      // gives about 50.
      if (posIdx == 2) {
        fps = dt > 0.0f ? 1.0f / dt : 0.0f;
        fpsEvent_[3] = float_text(fps);
        PlayServices::DoEventMultiple("level", fpsEvent_);
      }
      ++posIdx;
    }
  }

  auto* sm = SoundManager::Instance();
  const bool has_clip = sm && sm->audioSource && sm->audioSource->clip();
  // An entry is handed to the spawner once its time is within initMinTime of the song clock: at 5
  // s, an entry at 12000 ms becomes due when the clock reads 7 s.
  if (StartPlay && has_clip && !rhythms.empty() &&
      std::abs(rhythms.front().time / 1000.0f - SongClock()) <= initMinTime)
    CreatingSliders(rhythms);
}

// Where the field stands now belongs to this frame's time: the next frame's taps are judged
// against it (TileHost::FieldLag).
void Sliders::late_update(float) {
  fieldSpeed = min_speed;
  // HoldPlay sets if_miss too, so a held field counts as standing still just as a missed one does.
  fieldMoving = ani.is_playing() && !if_miss;
  if (engine::Engine::exists()) fieldTime_sec = engine::Engine::get().time().time_sec;
}

// ---------------------------------------------------------------------------------------------
// Start, resume, stop.

void Sliders::OnPlaying(float continueTime) {
  // Starts or resumes play. It does nothing while the first-run overlay is up, and with the clip
  // or chart absent it only requests the load and returns, so another call is needed to begin.
  if (newPlayerPrefab && newPlayerPrefab->active_self()) return;
  if (!level_use_clip) {
    // The load can finish after the screen is gone, so the callback checks the node reference
    // before it touches this object.
    PlayServices::LoadClip(musicId).then([this, alive = node().ref()](const engine::ClipPtr& c) {
      if (alive) setClip(c);
    });
    return;
  }
  if (!nowRhythm) {
    PlayServices::LoadJson(musicId).then([this, alive = node().ref()](const std::string& text) {
      if (alive) setJson(text);
    });
    return;
  }
  show(returnBtn, false);
  show(musicInfo, false);
  if (!skinbtn.empty() && skinbtn.front()) show(skinbtn.front()->node().parent(), false);
  StartPlay = true;
  if_miss = false;
  auto* sm = SoundManager::Instance();
  engine::AudioSource* music = sm ? sm->audioSource : nullptr;
  if (music) music->set_pitch(1.0f);
  if (music && music->clip()) {
    // Three cases: a song already under way is rewound, a continueTime above -1 sets the position
    // directly, and anything else is a fresh start, which is reported and counted.
    const float at = music->time();
    if (at > 0.0f) {
      // The rewind gives the player a run-up: stopped at 30 s with a backtime of 2 s, the song
      // resumes at 28 s. The clamp keeps a stop in the first moments from going below 0.
      music->set_time(std::max(0.0f, at - (IfStopByNewplayer ? newPlayerBacktime : backtime)));
    } else if (continueTime > -1.0f) {
      music->set_time(continueTime);
    } else {
      PlayServices::DoEventMultiple("level", {"level_status", "开始", "level_name", musicId});
      if (startControl) {
        if (auto* b = startControl->get_component<engine::Button>()) b->interactable = false;
        if (startImage) startImage->set_enabled(false);
        if (startParentImage) startParentImage->set_enabled(false);
      }
      show(addLifeBtn, false);
      show(skinBtn, false);
      // The song record's play count (obfuscating store) and the player's distinct songs played.
      auto& secure = engine::Storage::secure();
      // The count is kept per song, under a key such as "EN108playNum". Only a first play, n == 1,
      // raises ConsumeMusicNum, so replays do not count as further songs.
      const std::string key = musicId + "playNum";
      const int n = secure.get_int(key, 0) + 1;
      secure.set_int(key, n);
      if (n == 1) {
        auto& prefs = engine::Storage::prefs();
        prefs.set_int("ConsumeMusicNum", prefs.get_int("ConsumeMusicNum", 0) + 1);
      }
    }
    // Cleared only now, because the rewind above still chooses between the two back times by it.
    IfStopByNewplayer = false;
    // Without this, the slide started by Miss would go on moving the field against the tween
    // StartField begins.
    missAnim.kill();
    DelayPlay(music->time());
  } else {
    // Reached when there is no sound manager, no music source or no clip on it; the field still
    // starts.
    audio_delay_time = 2.0f;
    DelayPlay(0.0f);
  }
  StartField();
}

// Aims the field far enough down for the last tile to pass the line: with speed 500, a last entry
// at 60000 ms and a tile height of 300, the target is -30300. A resume starts from wherever the
// field then stands.
void Sliders::StartField() {
  if (!top || !lastRhythm) return;
  finalPos = {top->anchored_position().x, -(min_speed * lastRhythm->time / 1000.0f + sliderHeight)};
  // The tween counts from the field's last drawn moment: wait out the part of that frame before
  // the input that started play.
  const engine::UiInput* input = engine::UiInput::current();
  const double started = input ? input->event_time_sec() : fieldTime_sec;
  // An input 10 ms after the last drawn frame delays the tween by 10 ms. The upper bound of 0.25 s
  // keeps a long stall from holding the field back.
  const float late = static_cast<float>(std::clamp(started - fieldTime_sec, 0.0, 0.25));
  // Drawn ahead by the visual offset from the first start on (taps are judged back by as much).
  if (!leadApplied_) top->set_anchored_position_y(top->anchored_position().y - min_speed * visualLead_sec);
  // Stays set, so a resume after a miss does not shift the field by the visual offset a second
  // time.
  leadApplied_ = true;
  ani.kill();
  // With set_speed_based the third argument is a speed in units per second, not a duration.
  ani = engine::tween_anchored_position(*top, finalPos, min_speed)
            .set_delay(late)
            .set_speed_based()
            .set_ease(engine::Ease::Linear)
            .on_complete([this] {
              fieldArrived = true;
              if (musicParticleManager) musicParticleManager->ActivateClimax(false);
              DropCoin();
            });
}

// Only the first start waits for the lead-in: a delay of 2.0 s with an audio lead of 0.1 s waits
// 1.9 s. Once firstTime is false, later starts wait 0.
void Sliders::DelayPlay(float begin_time) {
  // Sound that reaches the player late by the audio offset starts that much sooner.
  const float wait = firstTime ? std::max(0.0f, audio_delay_time - audioLead_sec) : 0.0f;
  // A start still pending is cancelled, or the song would be begun twice.
  if (delayRoutine_) node().stop_routine(delayRoutine_);
  // The due time is kept so that HoldPlay can work out how much of the wait is left.
  audioDue_sec_ = engine::Engine::exists() ? engine::Engine::get().time().time_sec + wait : wait;
  audioBegin_sec_ = begin_time;
  delayRoutine_ = node().start_routine(DelayPlayRoutine(wait, begin_time));
}

bool Sliders::CanHoldPlay() const { return StartPlay && !if_miss && !coinBonusRunning && !revivePanelShowing && !held_.on; }

// Freezes play by borrowing if_miss as the stop flag. Its earlier value is saved, so a hold during
// a miss returns to the missed state.
void Sliders::HoldPlay() {
  if (held_.on) return;
  held_ = {};
  held_.on = true;
  held_.wasStopped = if_miss;
  if_miss = true;
  ani.pause();
  missAnim.pause();
  if (delayRoutine_) {
    node().stop_routine(delayRoutine_);
    delayRoutine_ = 0;
    const double now = engine::Engine::exists() ? engine::Engine::get().time().time_sec : 0.0;
    // A song due at 12.0 s and held at 11.2 s has 0.8 s left; ReleasePlay starts a new wait of
    // that length.
    held_.audioWait_sec = static_cast<float>(std::max(0.0, audioDue_sec_ - now));
    held_.audioBegin_sec = audioBegin_sec_;
  }
  // Has to be read before AudioPause, as the channel no longer reports playing afterwards.
  held_.musicWasPlaying = MusicPlaying();
  if (held_.musicWasPlaying)
    if (auto* sm = SoundManager::Instance()) sm->AudioPause();
}

void Sliders::ReleasePlay() {
  if (!held_.on) return;
  if_miss = held_.wasStopped;
  ani.play();
  missAnim.play();
  // A wait of 0 still means a start is due, while the default of -1 means none was pending.
  if (held_.audioWait_sec >= 0.0f) {
    audioDue_sec_ = (engine::Engine::exists() ? engine::Engine::get().time().time_sec : 0.0) + held_.audioWait_sec;
    delayRoutine_ = node().start_routine(DelayPlayRoutine(held_.audioWait_sec, held_.audioBegin_sec));
  }
  if (held_.musicWasPlaying)
    if (auto* sm = SoundManager::Instance()) sm->AudioUnPause();
  // Cleared last, because the steps above read the saved state.
  held_ = {};
}

engine::Routine Sliders::DelayPlayRoutine(float wait_sec, float begin_time) {
  if (wait_sec > 0.0f) co_await engine::WaitSeconds{wait_sec};
  // Changed only after the wait, so a miss during the lead-in leaves firstTime true and the next
  // start waits through the lead-in again.
  firstTime = false;
  delayRoutine_ = 0;
  if (auto* sm = SoundManager::Instance()) sm->AudioClipBenginTime(level_use_clip, begin_time, false);
}

// Stops the field and the song, including a start still pending, then slides the field so that it
// rests posy away from the decision line. The action runs only on the first-run path, after the
// slower 0.5 s slide.
void Sliders::Miss(float posy, const std::string& /*unused*/, std::function<void()> action) {
  ani.kill();
  missAnim.kill();
  if (delayRoutine_) {
    node().stop_routine(delayRoutine_);
    delayRoutine_ = 0;
  }
  if (auto* sm = SoundManager::Instance()) sm->AudioPause();
  if (top) {
    const engine::Vec2 to{top->anchored_position().x, decisionLineHeight + posy};
    if (IfStopByNewplayer) {
      missAnim = engine::tween_anchored_position(*top, to, 0.5f)
                     .set_ease(engine::Ease::Linear)
                     .on_complete([this, action = std::move(action)] {
                       if (newPlayerLeading) newPlayerLeading->set_active(true);
                       if (action) action();
                       if_continue = true;
                     });
    } else {
      missAnim = engine::tween_anchored_position(*top, to, 0.1f).set_ease(engine::Ease::Linear);
    }
  }
  // Set whether or not there is a field to slide, since update of the field state and CanHoldPlay
  // depend on it.
  if_miss = true;
}

void Sliders::ReturnToHall() {
  PlayServices::DoEventMultiple("UE", {"button", "返回", "view_show", "关卡"});
  PlayServices::Banner(false);
  auto& eng = engine::Engine::get();
  if (eng.has_scene(kHallScene))
    eng.load_scene(kHallScene);
  else
    spdlog::error("no scene named '{}'", kHallScene);
}

void Sliders::OpenSelectSkin() {
  PlayServices::Banner(false);
  show(musicInfo, false);
  if (skinCarousel) skinCarousel->Open();
}

// ---------------------------------------------------------------------------------------------
// Lives, revive, game over.

void Sliders::LoseLife() {
  // With no lives left this does nothing, so the index below cannot go negative. Going from 3 to 2
  // dims lifeItems[2], so icons go dark from the last to the first.
  if (life < 1) return;
  --life;
  if (static_cast<std::size_t>(life) < lifeItems.size() && lifeItems[static_cast<std::size_t>(life)])
    lifeItems[static_cast<std::size_t>(life)]->color = {0.0f, 0.0f, 0.0f, 0.3f};
}

void Sliders::AddLife() {
  life += 2;
  if (lifeParent && !lifeItems.empty() && lifeItems.front()) {
    const engine::Image& first = *lifeItems.front();
    const engine::RectTransform& frt = first.rect_transform();
    for (int i = 0; i < 2; ++i) {
      engine::Node& icon = lifeParent->add_child(first.node().name());
      auto& rt = icon.add_component<engine::RectTransform>();
      rt.set_anchors(frt.anchor_min(), frt.anchor_max());
      rt.set_pivot(frt.pivot());
      rt.set_size(frt.size());
      // lifeItems does not grow inside the loop, hence the added i. With three icons 50 wide the
      // step is 55, and the new ones stand 165 and 220 right of the first.
      const float step = frt.size().x * 1.1f;
      rt.set_anchored_position(
          {frt.anchored_position().x + step * static_cast<float>(lifeItems.size() + static_cast<std::size_t>(i)),
           frt.anchored_position().y});
      auto& img = icon.add_component<engine::Image>(first.sprite);
      img.color = engine::Color::white();
    }
  }
  // Collected again so that LoseLife can find the new icons by index.
  collect_life_items(lifeParent, lifeItems);
}

// Relights only the first icon, the one LoseLife dims when this single life goes from 1 to 0.
void Sliders::Continue() {
  if_continue = true;
  life = 1;
  if (!lifeItems.empty() && lifeItems.front()) lifeItems.front()->color = engine::Color::white();
  PlayServices::DoEventMultiple("level", {"level_name", musicId, "level_status", "复活"});
}

void Sliders::AfterMissBlink(ClickOn& tile) {
  const float len = ClipLength();
  // The offer needs at least half the song behind the player: in a 120 s clip, a miss from 60 s
  // on. An earlier miss, or one after the offer was used up, goes straight to GameOver.
  if (!has_shown_revive && len > 0.0f && SongClock() / len >= 0.5f) {
    has_shown_revive = true;
    tile.RestoreSprite();
    markedTile_ = &tile.node();
    if (revivePanelTile) {
      if (auto* prt = rt_of(revivePanelTile)) {
        // The panel's tile is laid over the centre of the missed one, so the tap to revive lands
        // where the miss happened.
        if (auto* trt = tile.node().get_component<engine::RectTransform>()) prt->set_position(trt->world_rect().center());
        prt->set_size({sliderWidth, sliderHeight});
      }
      if (auto* cd = revivePanelTile->find("CountDown"))
        if (auto* crt = rt_of(cd)) crt->set_size({sliderWidth + 40.0f, sliderHeight + 40.0f});
    }
    show(misspanel, true);
    revivePanelShowing = true;
    PlayServices::DotEvent("UE", "view_show", "复活");
    advertOpen_ = false;
    if (countdownRoutine_) node().stop_routine(countdownRoutine_);
    countdownRoutine_ = node().start_routine(ReviveCountdownRoutine());
    return;
  }
  GameOver();
}

engine::Routine Sliders::ReviveCountdownRoutine() {
  float left = reviveCountdown_sec;
  while (left > 0.0f) {
    co_await engine::WaitFrame{};
    // A granted revive clears revivePanelShowing, and this check then ends the routine without a
    // game over.
    if (!revivePanelShowing) co_return;
    // Time spent with the advert open is not counted, so the player returns to the seconds that
    // were left.
    if (!advertOpen_) left -= engine::Engine::get().time().delta_sec;
  }
  countdownRoutine_ = 0;
  if (revivePanelShowing) ReviveDeclined();
}

void Sliders::ReviveTileTapped() {
  // A tap while the advert is on its way asks for no second one.
  if (!revivePanelShowing || advertOpen_) return;
  // Shared by the free revive and the advert's reward, so both close the panel and restore the
  // life in the same way.
  auto grant = [this] {
    advertOpen_ = false;
    revivePanelShowing = false;
    show(misspanel, false);
    Continue();
  };
  // On the first-run song the revive is granted without an advert while "freerevive" is 1, which
  // is also its default.
  if (musicId == newPlayerMusicName && engine::Storage::prefs().get_int("freerevive", 1) == 1) {
    grant();
    return;
  }
  PlayServices::DoEventMultiple("UE", {"button", "广告复活", "view_show", "复活"});
  advertOpen_ = true;
  // The last callback leaves the panel up; clearing advertOpen_ lets the countdown go on and a
  // further tap ask again.
  PlayServices::ShowRewarded("sliders", grant, [this] { advertOpen_ = false; });
}

void Sliders::ReviveDeclined() {
  revivePanelShowing = false;
  show(misspanel, false);
  GameOver();
}

void Sliders::GameOver() {
  // Guards against a second call, which would report the loss and hand over the points twice.
  if (gameOver) return;
  gameOver = true;
  PlayServices::DoEventMultiple(
      "level", {"level_status", "失败", "level_name", musicId, "dead_time", float_text(SongClock())});
  LeaveForSettlement();
}

// The points are handed over and the hook is run before the scene load, while this screen's
// objects are still in place.
void Sliders::LeaveForSettlement() {
  if (pointCount) pointCount->HandOver();
  if (onSongEnd) onSongEnd();
  auto& eng = engine::Engine::get();
  if (eng.has_scene(kSettlementScene))
    eng.load_scene(kSettlementScene);
  else
    spdlog::debug("song {} ended; no scene named '{}'", musicId, kSettlementScene);
}

// ---------------------------------------------------------------------------------------------
// The coin bonus.

// The routine is started at load, waiting, so the field's arrival mid-play allocates nothing;
// it picks the arrival up at the next frame's routine step, where a routine started at the
// arrival would first look at the music channel too.
void Sliders::DropCoin() {
  if (dropCoinWaiting_) {
    dropCoinArmed_ = true;
    return;
  }
  node().start_routine(DropCoinRoutine(false));
}

// Waits in turn for the field's arrival, for the music to stop and for a further 0.5 s before the
// bonus begins.
engine::Routine Sliders::DropCoinRoutine(bool waitForArrival) {
  if (waitForArrival) {
    co_await engine::WaitUntil{[this] { return dropCoinArmed_; }};
    dropCoinWaiting_ = false;
  }
  while (MusicPlaying()) co_await engine::WaitFrame{};
  co_await engine::WaitSeconds{0.5f};
  if_success = true;
  // From here on CanHoldPlay refuses a hold, as HoldPlay pauses the field and miss tweens but not
  // the coin tween.
  coinBonusRunning = true;
  show(coincount, true);
  show(EveluationObj, false);
  show(lifeParent, false);
  if (!coin) co_return;
  // `time` is the member, not a clock: with height 1800, speed 500 and time 1 the target is -2300.
  // From the parked 1800 that is 4100 units, about 1.8 s at 2240 units/s.
  newpos = {coin->anchored_position().x, -height - min_speed * time};
  PlayServices::DoEventMultiple("level", {"level_status", "胜利", "level_name", musicId});
  PlayServices::DoEventMultiple("level", {"level_seat", "reward_start", "level_name", musicId});
  engine::tween_anchored_position(*coin, newpos, 2240.0f)
      .set_speed_based()
      .set_ease(engine::Ease::Linear)
      .on_complete([this] {
        PlayServices::DoEventMultiple("level", {"level_seat", "reward_end", "level_name", musicId});
        auto finish = [this] {
          coinBonusRunning = false;
          PlayServices::AddCoins(pointCount ? pointCount->getCoin() : 0);
          PlayServices::Banner(false);
          LeaveForSettlement();
        };
        auto* group = Accomplished ? Accomplished->get_component<engine::CanvasGroup>() : nullptr;
        // Without a canvas group there is nothing to fade, so the coins are paid and the screen
        // left at once.
        if (!group) {
          finish();
          return;
        }
        Accomplished->set_active(true);
        group->alpha = 0.0f;
        // Two Yoyo loops of 1 s fade the element in and back out, so finish runs about 2 s later.
        engine::tween_alpha(*group, 1.0f, 1.0f)
            .set_ease(engine::Ease::Linear)
            .set_loops(2, engine::LoopType::Yoyo)
            .on_complete(finish);
      });
}

// ---------------------------------------------------------------------------------------------
// Prefetch of the next songs.

void Sliders::LoadNext3Songs() { node().start_routine(LoadNext3SongsRoutine()); }

engine::Routine Sliders::LoadNext3SongsRoutine() {
  // Load decides the song; wait for it to read "SelectedMusic".
  co_await engine::WaitFrame{};
  // If the load has not set musicId yet, the same preference and default are read here, so both
  // routines settle on the same song.
  const std::string current = musicId.empty()
                                  ? engine::Storage::prefs().get_string("SelectedMusic", newPlayerMusicName)
                                  : musicId;
  nextsong = PlayServices::NextSong(current);
  std::vector<std::string> ids = PlayServices::PrefetchSongs(current);
  if (ids.size() > 3) ids.resize(3);
  // Songs are fetched one after another. A chart that fails is logged and its clip still tried,
  // and only the clip of nextsong is kept in nextClip.
  for (const std::string& id : ids) {
    auto json = co_await PlayServices::LoadJson(id);
    if (!json) spdlog::warn("prefetch: chart of {} not loaded: {}", id, json.error().message);
    auto clip = co_await PlayServices::LoadClip(id);
    if (clip && id == nextsong) setNextClip(clip.value());
  }
}

// ---------------------------------------------------------------------------------------------
// Animations.

void Sliders::FingerAnimTrigger(const std::string& trigger) {
  if (!FingerTransform) return;
  // Any trigger other than "Reset" shows the finger.
  FingerTransform->node().set_active(trigger != "Reset");
}

// Calling this during a running countdown starts it over at the full length; update() counts it
// down and hides the objects.
void Sliders::PlayCountDown() {
  for (auto* c : CountDownObj) show(c, true);
  countdownLeft_sec = kCountDown_sec;
}

bool Sliders::CountDownPlaying() const { return countdownLeft_sec > 0.0f; }

}  // namespace cadenza
