// Whole songs on the headless play screen, autoplayed (rendering off, null audio device):
//   BM_WholeSong        wall time of a whole song; counter "realtime_x" = song seconds / wall seconds
//   BM_DensestSecond    CPU per frame during the densest second of the densest pack chart
//   allocs_per_frame    heap allocations per frame once play is under way (global new counted)
//
//   bench_gameplay --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "bench/support/bench_main.hpp"
#include "tests/support/alloc_count.hpp"
#include "src/gameplay/headless_play.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"
#include "tests/support/temp_dir.hpp"


namespace {

namespace fs = std::filesystem;

struct Densest {
  std::string song;
  double from_sec = 0;  // chart seconds (without the lead-in)
  int entries = 0;
};

// The pack chart with the most entries in one second, and where that second starts.
Densest densest_second() {
  Densest best;
  for (const auto& f : fs::directory_iterator(bench::pack_dir() / "web/json")) {
    std::ifstream in(f.path());
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_array()) continue;
    std::vector<double> t;
    for (const auto& e : doc)
      if (e.contains("time") && e["time"].is_number()) t.push_back(e["time"].get<double>() / 1000.0);
    std::sort(t.begin(), t.end());
    for (std::size_t i = 0, j = 0; i < t.size(); ++i) {
      while (j < t.size() && t[j] < t[i] + 1.0) ++j;
      if (static_cast<int>(j - i) > best.entries) best = {f.path().stem().string(), t[i], static_cast<int>(j - i)};
    }
  }
  return best;
}

cadenza::PlayOptions options(const std::string& song) {
  static const cadenza::test::TempDir dir;  // this run's own, under $TMPDIR
  cadenza::PlayOptions o;
  o.song = song;
  o.dataDir = dir.path();
  return o;
}

void quiet() {
  bench::pack_dir();
  spdlog::set_level(spdlog::level::warn);
  cadenza::PlayServices::ResetDefaults();
  cadenza::PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
}

void BM_WholeSong(benchmark::State& state, const char* song) {
  quiet();
  double song_sec = 0, wall_sec = 0;
  std::uint64_t frames = 0, allocs = 0, counted_frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    cadenza::HeadlessPlay play(options(song));
    std::uint64_t before = 0;
    bool counting = false;
    play.afterFrame = [&](cadenza::HeadlessPlay& p) {
      cadenza::Sliders* s = p.sliders();
      // Allocations once play is under way: 10 s into the song until the field ends.
      const bool in_play = s && s->StartPlay && s->SongClock() > 10.0f && !s->fieldArrived && s->MusicPlaying();
      if (in_play && !counting) before = alloc_count::process(), counting = true, counted_frames = 0;
      if (counting && in_play) ++counted_frames;
      if (counting && !in_play) {
        allocs += alloc_count::process() - before;
        counting = false;
      }
    };
    const cadenza::PlayResult r = play.Run();
    wall_sec += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    song_sec += r.songLength_sec;
    frames += r.frames;
    if (!r.completed || !r.passed) state.SkipWithError("song did not pass");
  }
  state.counters["realtime_x"] = song_sec / wall_sec;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] =
      counted_frames ? static_cast<double>(allocs) / static_cast<double>(state.iterations()) / static_cast<double>(counted_frames) : -1;
}
BENCHMARK_CAPTURE(BM_WholeSong, EN092, "EN092")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WholeSong, EN108, "EN108")->Unit(benchmark::kMillisecond)->Iterations(1);

// Frames of the densest second, timed one by one (manual time), over one play of that song.
void BM_DensestSecond(benchmark::State& state) {
  quiet();
  static const Densest d = densest_second();
  if (d.song.empty()) {
    state.SkipWithError("no pack charts");
    return;
  }
  for (auto _ : state) {
    cadenza::HeadlessPlay play(options(d.song));
    double timed = 0;
    int n = 0;
    while (true) {
      cadenza::Sliders* s = play.sliders();
      const float clock = s ? s->SongClock() : 0.0f;
      const bool window = s && s->MusicPlaying() && clock >= d.from_sec && clock < d.from_sec + 1.0;
      const auto t0 = std::chrono::steady_clock::now();
      if (!play.Step()) break;
      if (window) timed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), ++n;
      if (s && clock >= d.from_sec + 1.0) break;
    }
    state.SetIterationTime(n ? timed / n : 0.0);
    state.counters["frames_timed"] = n;
  }
  state.counters["entries_in_second"] = d.entries;
  state.SetLabel(d.song + " @" + std::to_string(d.from_sec) + "s");
}
BENCHMARK(BM_DensestSecond)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
