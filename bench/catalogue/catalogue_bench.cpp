// Building the catalogue (the shipped pack, and synthetic files of 5,000 and 50,000 songs with a
// stored play order), and loading a cached chart and a cached clip through the loaders.
//   bench_catalogue --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <fmt/format.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "bench/support/bench_main.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace tables = cadenza::Ostrel::Excel2Json::Export;

struct World {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::Assets assets{bench::pack_dir()};
  engine::WebClient client;
  cadenza::test::TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  engine::SecurePrefStore secure{*prefs, engine::PrefSecret{9}};
  World() {
    tables::TableHelper::Reset();
    tables::TableHelper::CreateAllTableFromFile((bench::pack_dir() / "resources/TableTool/allInOne.txt").string());
    prefs->set_string("AALabel", "All");
  }
};

// Five-character ids like the pack's: two letters and three digits, unique below 676,000.
std::string SongId(int i) {
  return fmt::format("{}{}{:03d}", static_cast<char>('A' + i / 26000 % 26), static_cast<char>('A' + i / 1000 % 26),
                     i % 1000);
}

std::string Synthetic(int n, std::string* order) {
  nlohmann::json arr = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    const std::string id = SongId(i);
    arr.push_back({{"musicId", id}, {"musicName", "Song " + id}, {"singerName", "Singer"},
                   {"coverFile", "fm/" + id + ".png"}, {"musicFile", "bgm/" + id + ".mp3"},
                   {"json_qvdr", "json/" + id + ".json"}, {"ex_state", i % 3 ? "Folk" : "Kids"},
                   {"unlockType", i % 2 ? "coin" : "video"}, {"unlockCost", "30"}});
    // Stored order: every tenth song first, in reverse.
    if (i % 10 == 0) *order = id + (order->empty() ? "" : ",") + *order;
  }
  return arr.dump();
}

void BM_BuildShippedCatalogue(benchmark::State& state) {
  World w;
  auto text = *w.assets.pack().load_resource(cadenza::MusicCenter::SongLibUrl());
  for (auto _ : state) {
    cadenza::MusicCenter center(w.prefs.get(), &w.secure, w.dir.path());
    center.InitLoadingInfo(text, nullptr);
    benchmark::DoNotOptimize(center.MusicList_.size());
  }
}
BENCHMARK(BM_BuildShippedCatalogue)->Unit(benchmark::kMillisecond);

// A synthetic catalogue of `songs` songs with a stored play order (args: songs, progress). With
// progress 1 every song has its six progress values stored (a player who has played them all);
// with 0 the store holds none (a new player). Tearing the catalogue down is not timed: it lives
// for the whole run.
void BM_BuildSynthetic(benchmark::State& state) {
  const int songs = static_cast<int>(state.range(0));
  World w;
  std::string order;
  std::string text = Synthetic(songs, &order);
  w.prefs->set_string("music_list", order);
  if (state.range(1) != 0) {
    engine::PrefStore::Batch batch(*w.prefs);
    for (int i = 0; i < songs; ++i) {
      cadenza::MusicData d(SongId(i), w.prefs.get(), &w.secure);
      d.SetIsUnlock(true), d.SetIsLike(i % 2 == 0);
      d.SetScore(100 + i), d.SetStarNum(1 + i % 3), d.SetFinishNum(1), d.SetPlayNum(2);
    }
  }
  for (auto _ : state) {
    auto center = std::make_unique<cadenza::MusicCenter>(w.prefs.get(), &w.secure, w.dir.path());
    center->InitLoadingInfo(text, nullptr);
    benchmark::DoNotOptimize(center->MusicList_.size());
    state.PauseTiming();
    center.reset();
    state.ResumeTiming();
  }
  state.counters["songs"] = songs;
}
BENCHMARK(BM_BuildSynthetic)
    ->ArgNames({"songs", "progress"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

// A chart and a clip from the cache files (file://, decoded), with a fresh loader each time.
void BM_LoadCachedChartAndClip(benchmark::State& state) {
  World w;
  std::string chart, clip;
  engine::read_file(bench::pack_dir() / "web/json/EN013.json", chart);
  engine::read_file(bench::pack_dir() / "web/bgm/EN013.mp3", clip);
  w.dir.write("Download/json/EN013.json", chart);
  w.dir.write("Download/bgm/EN013.mp3", clip);
  cadenza::MusicInfo info;
  info.musicId = "EN013";
  info.musicFile = "http://127.0.0.1:9/bgm/EN013.mp3";  // never reached: the cache answers
  info.json_qvdr = "http://127.0.0.1:9/json/EN013.json";
  cadenza::MusicClipInfo clipInfo(info, "All", w.dir.path(), "");
  cadenza::MusicJsonInfo jsonInfo(info, "All", w.dir.path(), "");
  for (auto _ : state) {
    cadenza::ClipLoader clips(w.dir.path());
    cadenza::MusicJsonLoader jsons(w.dir.path());
    auto a = jsons.LoadJsonAsync(jsonInfo, nullptr);
    auto b = clips.LoadClipAsync(clipInfo);
    cadenza::test::pump_until(w.engine, [&] { return a.done() && b.done(); });
    if (!clips.HasClip("EN013") || !jsons.HasJson("EN013")) state.SkipWithError("cached content did not load");
  }
  state.counters["mp3_bytes"] = static_cast<double>(clip.size());
}
BENCHMARK(BM_LoadCachedChartAndClip)->Unit(benchmark::kMillisecond);

}  // namespace
