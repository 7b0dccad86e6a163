#pragma once
// The game's scenes and the wiring between subsystems that do not know each other: the start-up
// services, the play screen's hand-over to the results screen, the coin total, and (for demos
// and tests) the journey runner that plays songs end to end and reports each results screen.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace cadenza {

struct SettlementOutcome;
class AutoPlay;

// Registers "GameRoot", "LoadingHall", "MainGame", "Settlement", and a plain "MusicHall" when no
// hall is registered, and wires the services. Call before the first frame.
void RegisterGameScenes(engine::Engine& engine);
// Opens `scene` the way the game reaches its screens: the first scene and the whole start-up
// (catalogue, tables, language, the first song's content), then `scene` instead of the hall or
// the first song. The start-up scenes themselves, and scenes that are not the game's, open
// directly. The scenes must be registered.
void OpenThroughStartUp(engine::Engine& engine, const std::string& scene);
// Sets the start-up and play hooks to this build's services (idempotent).
void WireGameServices();
// Forgets every game singleton and empties every service hook, for a fresh engine in the same
// process (tests, benchmarks).
void ResetGameServices();

// One results screen as a JSON line: {song, status, score, best, stars, coins_total,
// star_total, next}.
std::string OutcomeJson(const SettlementOutcome& o);

// Drives the journey headless: with autoplay each "MainGame" gets the bot; each results screen,
// once its sequence has ended, is reported and then left by its play button until `songs`
// screens have been reported, then the engine is asked to quit. With autoplay the hall is left
// as a player would: once its rows have slid in, a tap on the play control of the selected
// song's row (scrolled into view if need be).
class JourneyRunner {
 public:
  JourneyRunner(engine::Engine& engine, int songs, bool autoplay);
  ~JourneyRunner();
  JourneyRunner(const JourneyRunner&) = delete;
  JourneyRunner& operator=(const JourneyRunner&) = delete;

  // Call after every frame.
  void AfterFrame();
  int reported() const { return reported_; }
  bool done() const { return reported_ >= songs_; }
  std::function<void(const SettlementOutcome&)> onResults;  // default: print the JSON line
  // Leave the results screen through its play button (false: stay, e.g. to test the screen).
  bool pressPlay = true;
  // Set-up of each play screen's bot (tests leave tiles alone to reach a game over).
  std::function<void(AutoPlay&)> configureBot;

 private:
  engine::Engine& engine_;
  int songs_;
  bool autoplay_;
  int reported_ = 0;
  bool pending_ = false;  // a results screen was loaded and is not reported yet
  int hallFrames_ = -1;   // frames since the hall was loaded; -1 while elsewhere
  int tapFrame_ = -1;     // hall frame of the tap on a play control, -1 before it

  void PlayInHall();
};

}  // namespace cadenza
