#pragma once
// Sliders: the controller of the play screen (scene "MainGame"). It lays out the play area, loads
// the selected song's chart and clip, moves the tile field at the chart's speed, starts the
// audio after the lead-in, spawns one chart entry per frame, keeps the lives, offers the revive
// once per song, ends a passed song with the coin bonus and leaves for "Settlement".
//
// Timing: a tile sits at height min_speed × time / 1000 in the field; the field starts at the
// decision line (raised by moveDistance when the first tile would already be on screen) and
// moves down at min_speed, and the audio starts audio_delay_time later, so every tile reaches the
// decision line when the song clock equals its chart time. The time base is the sound manager's
// music channel (GetSouceTime).
//
// One instance per play screen, registered in `sliders` (and TileHost::host) when the screen
// starts. Elements are set by the scene builder (main_game_scene.hpp); any may be null.
// Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/task.hpp"
#include "engine/tween/tween.hpp"
#include "src/gameplay/lane_picker.hpp"
#include "src/gameplay/rhythm.hpp"
#include "src/skins/skin_info.hpp"
#include "src/gameplay/tile_host.hpp"

namespace engine {
class Image;
class Button;
class CanvasGroup;
class Text;
}  // namespace engine

namespace cadenza {

class PlaySkin;
class PointCount;
class StarLine;

class Sliders : public engine::Component, public TileHost {
 public:
  static inline Sliders* sliders = nullptr;

  // Scene name of the play screen and of the screens it leaves for.
  static constexpr const char* kScene = "MainGame";
  static constexpr const char* kSettlementScene = "Settlement";
  static constexpr const char* kHallScene = "MusicHall";
  // The first-run song (the game manager's newPlayerMusicName until that exists).
  static inline std::string newPlayerMusicName = "EN108";

  // Tempo (Load).
  float mintime = 0.0f;            // s
  float min_speed = 0.0f;          // units/s
  float backtime = 0.0f;           // s
  float newPlayerBacktime = 0.0f;  // s
  int32_t maxPoint = 0;            // the chart's maximum score (also the star bar's)

  // Play state.
  std::string musicId;
  std::string nextsong;
  std::deque<Rhythm> rhythms;  // the chart, consumed from the front by the spawner
  std::optional<Rhythm> nowRhythm, lastRhythm;
  engine::ClipPtr level_use_clip;
  engine::ClipPtr nextClip;  // the prefetched clip of `nextsong` (setNextClip)
  bool has_shown_revive = false;
  bool StartPlay = false;
  bool firstTime = true;
  float audio_delay_time = 2.0f;  // s
  float audioLead_sec = 0.0f;     // the player's audio offset: the song starts this much sooner
  float initMinTime = 5.0f;       // s
  float moveDistance = 0.0f;
  float time = 1.0f;  // s of travel: height of the next coin row
  bool if_high = false;
  bool if_success = false;
  bool gameOver = false;  // the game-over step ran
  bool loaded = false;    // Load ran to its end
  float level_time = 0.0f;  // s since the screen started
  std::array<float, 6> pos{0.0f, 0.05f, 0.25f, 0.5f, 0.75f, 1.0f};
  int32_t posIdx = 0;
  float fps = 0.0f;
  engine::Tween ani, missAnim;
  engine::Vec2 finalPos, newpos;
  engine::Node* slider = nullptr;  // last tile made
  SkinInfo skin;
  float reviveCountdown_sec = 5.0f;  // how long the revive panel waits for a tap
  bool revivePanelShowing = false;
  bool fieldArrived = false;  // the field reached finalPos
  bool coinBonusRunning = false;

  // Lane geometry and walk (calculatingRaceline, CalculatePos).
  LanePicker lanes;

  // Elements (the scene builder sets them).
  engine::RectTransform* canvasRt = nullptr;   // the root play area
  engine::RectTransform* coin = nullptr;        // coin field
  engine::RectTransform* decisionLine = nullptr;
  engine::Image* decisionLineImage = nullptr;
  engine::Image* perfectLine = nullptr;
  engine::Node* lifeParent = nullptr;
  std::vector<engine::Image*> lifeItems;
  engine::Node* misspanel = nullptr;
  engine::Node* returnBtn = nullptr;
  engine::Node* addLifeBtn = nullptr;
  engine::Node* skinBtn = nullptr;
  std::vector<engine::Image*> skinbtn;
  engine::Node* musicInfo = nullptr;
  engine::Text* musicInfoName = nullptr;
  engine::Text* musicInfoScore = nullptr;
  engine::Node* newPlayerPrefab = nullptr;
  engine::Node* Accomplished = nullptr;
  engine::Node* coincount = nullptr;
  engine::Node* EveluationObj = nullptr;
  std::array<engine::RectTransform*, 3> lines{};  // lane separators (line1rt..line3rt)
  engine::Node* startControl = nullptr;           // this component's own element
  engine::Image* startImage = nullptr;
  engine::Image* startParentImage = nullptr;
  engine::Node* lightPrefab = nullptr;  // tile templates (inactive)
  engine::Node* longPrefab = nullptr;
  engine::Node* coinPrefab = nullptr;
  PointCount* pointCount = nullptr;
  StarLine* starLine = nullptr;
  std::array<engine::Node*, 2> CountDownObj{};
  engine::Node* revivePanelTile = nullptr;  // the "Slider" child of the revive panel
  PlaySkin* skinCarousel = nullptr;         // the skin panel the skin control opens

  // Set-up.
  void Load();  // starts the asynchronous song set-up
  engine::Result<engine::Unit> setJson(const std::string& text);
  void setClip(const engine::ClipPtr& clip);
  void setNextClip(const engine::ClipPtr& clip);
  void SetCover() {}
  void setNextJson(const std::string&) {}
  void setAllClip(const engine::ClipPtr&) {}
  void SetMusicInfo();
  static std::string CalculateFps(float fps);

  // Play.
  void OnPlaying(float continueTime) override;
  void DelayPlay(float begin_time);
  void Miss(float posy, const std::string& unused, std::function<void()> action) override;
  void ReturnToHall();
  void OpenSelectSkin();

  // Spawner.
  void CreatingSliders(std::deque<Rhythm>& list);
  void CreatingLight(bool changecolor, bool if_double);
  void CreatingLong(float next, bool if_double);
  void CreatingCoin();
  void SetSkin(SkinNameEnum skinName, int32_t index, bool setbg);
  void ChangeSliders();
  void SetBgLine();
  void calculatingRaceline();
  LanePoint CalculatePos(bool if_double) { return lanes.CalculatePos(if_double); }

  // Lives, revive, song end.
  void LoseLife() override;
  void AddLife();
  void Continue();
  void DropCoin();
  void LoadNext3Songs();
  void GameOver();
  void AfterMissBlink(ClickOn& tile) override;
  void ReviveTileTapped() override;
  // The revive countdown ran out (or the player declined): the game-over step.
  void ReviveDeclined();

  // Animations.
  void FingerAnimTrigger(const std::string& trigger) override;
  void PlayCountDown() override;
  bool CountDownPlaying() const override;

  // The song clock and the music channel (the sound manager's).
  float SongClock() const;
  float ClipLength() const;
  bool MusicPlaying() const;

  // Seeds the spawner's sprite choice and lane walk (the game's generator is seeded elsewhere).
  void Seed(std::uint32_t seed) { rng_.seed(seed); }

  // Hooks for tools and tests.
  std::function<void()> onSongEnd;  // before "Settlement" is loaded (passed or game over)
  // The resume countdown (CountDownObj): tiles reaching the bottom edge meanwhile are written off.
  static constexpr float kCountDown_sec = 1.0f;
  float countdownLeft_sec = 0.0f;

 protected:
  void awake() override;
  void start() override;
  void update(float delta_sec) override;
  void late_update(float delta_sec) override;
  void on_destroy() override;
  void on_disable() override;

 private:
  engine::Routine LoadRoutine();
  engine::Routine LoadNext3SongsRoutine();
  engine::Routine DelayPlayRoutine(float wait_sec, float begin_time);
  engine::Routine DropCoinRoutine(bool waitForArrival);
  bool dropCoinWaiting_ = false;  // the coin bonus routine waits for the field's arrival
  bool dropCoinArmed_ = false;    // the field arrived
  engine::Routine ReviveCountdownRoutine();
  engine::Node& TakeTile(const char* name, engine::Node* prefab, bool long_tile, float length);
  engine::Node& NewTile(engine::Node* prefab, bool long_tile, float length);  // built, inactive
  // A new long tile, with only the press effect of the variant in use.
  engine::Node& MakeLongTile(float length);
  // Parks in the pool as many tiles of each kind as the chart can have in play at once, so
  // spawning never builds a tile (or grows the pool) during the song.
  void PrewarmTiles();
  void PrepareProgressEvents();
  std::vector<std::vector<std::string>> seatEvents_;  // "level_seat" per progress marker
  std::vector<std::string> fpsEvent_;                 // "level_fps"; the value is written in place
  void LayOut();
  // Holds and releases play for the pause menu: the field, the stop slide, the song (or the wait
  // for it to start) and the taps stand still, and go on from where they stood.
 public:
  void HoldPlay();
  void ReleasePlay();
  bool PlayHeld() const { return held_.on; }
  // Play is under way and may be held: started, not stopped, not in the coin bonus.
  bool CanHoldPlay() const;

 private:
  struct Held {
    bool on = false;
    bool wasStopped = false;   // if_miss before the hold
    bool musicWasPlaying = false;
    float audioWait_sec = -1;  // the lead-in left before the song starts; -1 when none was due
    float audioBegin_sec = 0;
  } held_;
  double audioDue_sec_ = -1;  // frame time the song starts at (DelayPlay)
  float audioBegin_sec_ = 0;
  // Starts the field from the moment of the input that started play (its own time, not the
  // frame's), so where a tile stands at any later moment does not depend on the frame rate.
  void StartField();
  void LeaveForSettlement();
  engine::RoutineId delayRoutine_ = 0;
  bool leadApplied_ = false;  // the field has been moved ahead by the visual offset
  engine::RoutineId countdownRoutine_ = 0;
  bool advertOpen_ = false;
  engine::Node* markedTile_ = nullptr;
  std::mt19937 rng_{12345u};
};

}  // namespace cadenza
