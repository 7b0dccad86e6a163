// Cold start: from loading "GameRoot" with a fresh data folder (a new player) to the first frame
// of "MainGame", with the content pack on the local disk. Each iteration is a whole start-up:
// engine, services, stores, SDK login, blocked-word list, catalogue, the first song's audio
// decoded and its chart read. Frames run on the manual clock, as the headless game does, so what
// is measured is the work, not the 1/60 s frame pacing.
// Run (Release): build/release/bench/startup/bench_startup
#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/bench_main.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/device/device.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/journey/game_journey.hpp"
#include "src/screens/game_root_scene.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

void BM_ColdStartToMainGame(benchmark::State& state) {
  const std::filesystem::path& pack = bench::pack_dir();
  // The game's log lines are formatted as in a real run but go nowhere, so the figures are not
  // the terminal's speed.
  auto quiet = std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
  quiet->set_level(spdlog::level::info);
  spdlog::set_default_logger(quiet);
  auto& device = engine::Device::get();
  device.set_app_version(CADENZA_VERSION);
  device.set_screen_size(540, 1170);
  engine::RectTransform::invalidate_all();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<cadenza::test::TempDir>();
    const std::filesystem::path dir = fresh->path();
    state.ResumeTiming();
    bool inGame = false;
    {
      cadenza::ResetGameServices();
      engine::DataDir::set_current(dir);
      engine::Storage::open(dir);
      device.set_data_dir(dir);
      engine::ManualClock clock{1.0 / 60.0};
      engine::Engine eng{clock};
      engine::UiInput input;
      engine::TweenManager tweens;
      eng.add_system(engine::Phase::Input, input);
      eng.add_system(engine::Phase::Animate, tweens);
      engine::Assets assets{pack};
      auto web = std::make_unique<engine::WebClient>(eng.queue());
      auto audio = std::make_unique<engine::AudioEngine>(eng, engine::AudioEngine::Options{});
      cadenza::RegisterGameScenes(eng);
      eng.scene_loaded.push_back([&](engine::Scene& s) { inGame = inGame || s.name() == "MainGame"; });
      eng.load_scene_now(cadenza::GameRootScene::sceneName);
      // Frames spin while the workers decode; the cap is the headless game's own (an hour of play).
      std::uint64_t n = 0;
      while (!inGame && n < 60ull * 60 * 60) {
        eng.step();
        ++n;
      }
      eng.step();  // the first frame of the play screen
      frames += n + 1;
      eng.remove_system(input);
      eng.remove_system(tweens);
      audio.reset();
      web.reset();
    }
    state.PauseTiming();
    engine::Storage::close();
    fresh.reset();
    state.ResumeTiming();
    if (!inGame) {
      state.SkipWithError("MainGame not reached within an hour of frames");
      break;
    }
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColdStartToMainGame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(9)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

}  // namespace
