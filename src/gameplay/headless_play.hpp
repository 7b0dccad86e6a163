#pragma once
// One song on the play screen: by default headless, on a manual clock with the null audio device
// advanced by the frame step; a window run hands in a real clock and asks for the sound device.
// Also the UI input queue, tweens, the content pack, the preference stores in a data folder, the
// sound manager and "MainGame" with the autoplay bot. Used by `cadenza play`, the flow tests and
// the benchmarks. Main thread only; one at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "src/gameplay/auto_play.hpp"

namespace engine {
class Engine;
class FrameClock;
class ManualClock;
class UiInput;
class TweenManager;
class Assets;
class AudioEngine;
}  // namespace engine

namespace cadenza {

class Sliders;

struct PlayOptions {
  std::string song;
  std::filesystem::path dataDir;   // prefs database and caches
  bool autoplay = true;
  AutoPlay::Mode mode = AutoPlay::Mode::Perfect;
  int missEvery = 0;
  bool takeRevive = true;
  std::uint32_t seed = 1;
  bool newPlayer = false;           // written to "isNewPlayer" before the screen starts
  int songsToday = 3;               // "3SongsPerDay" before the screen starts (≤ 2: no revive)
  double frameStep_sec = 1.0 / 60.0;
  std::uint64_t maxFrames = 0;      // 0: twice the song's length in frames plus a minute
  // A window run: the frame clock (a real one; null: the manual clock of frameStep_sec) and a
  // sound device instead of the null one advanced by the frame step.
  engine::FrameClock* clock = nullptr;
  bool soundDevice = false;
};

struct PlayResult {
  std::string song;
  bool completed = false;  // the song ended (passed or game over) within the frame budget
  bool passed = false;
  int32_t score = 0, perfect = 0, great = 0, miss = 0, combo = 0, stars = 0, coins = 0, lives = 0;
  int32_t maxPoint = 0;
  std::uint64_t frames = 0;
  double songLength_sec = 0;
  // {song, passed, score, perfect, great, miss, combo, stars, coins, lives, maxPoint}
  std::string ToJson() const;
};

class HeadlessPlay {
 public:
  explicit HeadlessPlay(PlayOptions options);
  ~HeadlessPlay();
  HeadlessPlay(const HeadlessPlay&) = delete;
  HeadlessPlay& operator=(const HeadlessPlay&) = delete;

  engine::Engine& engine();
  engine::UiInput& input();
  Sliders* sliders() const;  // null before the scene is built or after it is gone
  AutoPlay* bot() const { return bot_; }
  bool ended() const { return ended_; }
  const PlayResult& result() const { return result_; }

  // Runs one frame; returns false once the song has ended.
  bool Step();
  // Runs until the song ends or the frame budget is spent.
  PlayResult Run();

  // Called after every frame (screenshots, probes).
  std::function<void(HeadlessPlay&)> afterFrame;

 private:
  void Capture();
  PlayOptions o_;
  std::unique_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::UiInput> input_;
  std::unique_ptr<engine::TweenManager> tweens_;
  std::unique_ptr<engine::Assets> assets_;
  std::unique_ptr<engine::AudioEngine> audio_;
  AutoPlay* bot_ = nullptr;
  bool ended_ = false;
  int32_t bestCombo_ = 0;
  // While the song loads, frames yield 1 ms each to the decoding worker, up to about a minute.
  static constexpr int kMaxLoadWaits = 60000;
  int waits_ = 0;
  PlayResult result_;
};

}  // namespace cadenza
