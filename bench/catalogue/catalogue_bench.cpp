// Building the catalogue (the shipped pack, and a synthetic 5,000-song file with a stored play
// order), and loading a cached chart and a cached clip through the loaders.
#include <fmt/format.h>
#include <benchmark/benchmark.h>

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

std::string Synthetic(int n, std::string* order) {
  nlohmann::json arr = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    const std::string id = fmt::format("S{:04d}", i);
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

void BM_BuildSynthetic5000(benchmark::State& state) {
  World w;
  std::string order;
  std::string text = Synthetic(5000, &order);
  w.prefs->set_string("music_list", order);
  for (auto _ : state) {
    cadenza::MusicCenter center(w.prefs.get(), &w.secure, w.dir.path());
    center.InitLoadingInfo(text, nullptr);
    benchmark::DoNotOptimize(center.MusicList_.size());
  }
  state.counters["songs"] = 5000;
}
BENCHMARK(BM_BuildSynthetic5000)->Unit(benchmark::kMillisecond);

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
