#pragma once
// One run of the headless game in this process, as `cadenza --headless --autoplay` runs it: its
// own engine on the manual clock, the per-frame services, the content pack, the stores in a data
// folder that outlives the run, the real SDK facade and channel, and the journey runner.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/journey/game_journey.hpp"
#include "src/results/settlement.hpp"

namespace cadenza::test {

struct HeadlessGameOptions {
  int songs = 1;
  // Settings of the run (file-level values), e.g. "remote_config_url".
  std::vector<std::pair<std::string, std::string>> settings;
  // Before each frame, wait (without frames passing) until no web request is in flight: every
  // server answers within the same frame, however slow the machine. Only for servers that answer.
  bool webAnswersAtOnce = false;
};

class HeadlessGame {
 public:
  HeadlessGame(const std::filesystem::path& data, HeadlessGameOptions options);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Loads "GameRoot".
  void Start();
  // One frame and the runner's look at it.
  void Step();
  // Frames until `done` holds, at most `limit`; false when it never held (a stalled journey
  // fails its test instead of hanging it). Between frames the thread yields, so web and audio
  // workers make progress however fast the frames run.
  bool Until(const std::function<bool()>& done, std::uint64_t limit = 60ull * 60 * 30);
  bool UntilDone() { return Until([this] { return runner->done(); }); }

  // Frame at which `scene` was first loaded, or -1.
  long long FrameOf(const std::string& scene) const;

  engine::ManualClock clock{1.0 / 60.0};
  engine::Engine eng{clock};
  engine::UiInput input;
  engine::TweenManager tweens;
  std::unique_ptr<engine::Assets> assets;
  std::unique_ptr<engine::WebClient> web;
  std::unique_ptr<engine::AudioEngine> audio;
  engine::HeadlessBackend backend{540, 1170};
  engine::RenderSystem render{backend};
  std::unique_ptr<JourneyRunner> runner;

  std::vector<std::string> scenes;                          // every scene loaded, in order
  std::vector<std::pair<std::string, std::uint64_t>> sceneFrames;
  std::vector<SettlementOutcome> results;                   // every results screen reported
  long long musicListFrame = -1;                            // first frame "music_list" was stored

 private:
  bool webAnswersAtOnce_ = false;
};

// Songs ids of the stores' per-song bests and stars, and the totals booked beside them.
struct StoredTotals {
  long long totalPoint = 0;
  long long sumOfBests = 0;
  long long starNum = 0;
  long long sumOfStars = 0;
};
// Reads the open stores (engine::Storage) for `songs`.
StoredTotals ReadTotals(const std::vector<std::string>& songs);

}  // namespace cadenza::test
