// Hall open: from load_scene("MusicHall") to the end of the first frame whose song list is bound
// to the pack's catalogue and shows rows (GameManager's catalogue built from the shipped pack,
// as start-up builds it). Covers and the hall music load asynchronously after that frame and are
// left out: the loaders here answer "no cover" at once and load no clip. Reported per open: CPU
// time, frames until the rows showed, heap allocations. With `draw` the headless (software)
// renderer also draws that first frame (540 x 1170 window, the pack's fonts). With
// `synthetic_songs` the catalogue is a generated file of that many songs instead of the pack's.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/bench_main.hpp"
#include "tests/support/alloc_count.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/ui_list.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace tables = cadenza::Ostrel::Excel2Json::Export;

// A catalogue file of n songs shaped like the pack's records (for the scaling figure).
std::string synthetic(int n) {
  nlohmann::json arr = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    const std::string id = fmt::format("S{:04d}", i);
    arr.push_back({{"musicId", id}, {"musicName", "Song " + id}, {"singerName", "Singer"},
                   {"coverFile", "fm/" + id + ".png"}, {"musicFile", "bgm/" + id + ".mp3"},
                   {"json_qvdr", "json/" + id + ".json"}, {"ex_state", i % 3 ? "Folk" : "Kids"},
                   {"ex_level", "easy"}});
  }
  return arr.dump();
}

bool rows_shown() {
  cadenza::MusicList* hall = cadenza::MusicList::musicList;
  return hall && hall->uiList && !hall->infos.empty() && !hall->uiList->GetRendererElements().empty();
}

void BM_HallOpenWithPackCatalogue(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  const int songs = static_cast<int>(state.range(1));  // 0: the pack's catalogue
  const std::filesystem::path& kPack = bench::pack_dir();
  cadenza::test::TempDir dir;
  engine::Storage::open(dir.path());
  engine::Device::get().set_screen_size(540, 1170);
  engine::RectTransform::invalidate_all();
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  engine::Assets assets(kPack);
  engine::UiInput input;
  engine::TweenManager tweens;
  eng.add_system(engine::Phase::Input, input);
  eng.add_system(engine::Phase::Animate, tweens);
  engine::HeadlessBackend backend{540, 1170};
  engine::RenderSystem render{backend};
  render.fonts().load_font_list(kPack / "resources/Font/fonts.json");

  tables::TableHelper::Reset();
  tables::TableHelper::CreateAllTableFromFile((kPack / "resources/TableTool/allInOne.txt").string());
  engine::Storage::prefs().set_string("AALabel", "All");
  cadenza::GameManager::ResetSingleton();
  cadenza::ObjectPool::ResetSingleton();
  auto* gm = cadenza::GameManager::Instance();
  gm->musicCenter = std::make_unique<cadenza::MusicCenter>(nullptr, nullptr, dir.path());
  const auto text = songs == 0 ? assets.pack().load_resource(cadenza::MusicCenter::SongLibUrl())
                                : std::optional<std::string>(synthetic(songs));
  if (!text) {
    state.SkipWithError("no catalogue in the pack");
    return;
  }
  gm->musicCenter->InitLoadingInfo(*text, nullptr);
  // A returning player: the hall walks "All" to put the song three places from the top.
  engine::Storage::prefs().set_string("SelectedMusic", gm->musicCenter->MusicList_[gm->musicCenter->MusicList_.size() / 2].first);

  cadenza::HallServices::Reset();
  cadenza::HallServices::hooks.loadCover = [](const std::string&, cadenza::HallServices::CoverDone,
                                        std::function<void()> finished) { finished(); };
  cadenza::HallServices::hooks.loadClip = [](const std::string&, cadenza::HallServices::ClipDone) {};
  cadenza::HallServices::hooks.starCount = [](const std::string&) { return 2; };
  cadenza::RegisterMusicHallScene(eng);
  eng.register_scene("Away", [](engine::Scene& s) { s.create("Away"); });

  std::uint64_t allocs = 0, frames = 0, opens = 0;
  for (auto _ : state) {
    const auto before = alloc_count::process();
    eng.load_scene("MusicHall");
    do {
      eng.step();
      ++frames;
    } while (!rows_shown() && frames < 1000 * (opens + 1));
    // The headless back end draws on request only: draw that first frame as a window would.
    if (draw) render.draw_now();
    allocs += alloc_count::process() - before;
    ++opens;
    state.PauseTiming();
    if (!rows_shown()) state.SkipWithError("the hall showed no rows");
    eng.load_scene_now("Away");
    state.ResumeTiming();
  }
  state.counters["frames_to_rows"] = static_cast<double>(frames) / static_cast<double>(opens ? opens : 1);
  state.counters["allocs_per_open"] = static_cast<double>(allocs) / static_cast<double>(opens ? opens : 1);
  state.counters["draws_per_open"] = static_cast<double>(render.frames_drawn()) / static_cast<double>(opens ? opens : 1);
  state.counters["songs"] = static_cast<double>(gm->musicCenter->MusicList_.size());
  eng.remove_system(tweens);
  eng.remove_system(input);
  cadenza::HallServices::Reset();
  cadenza::GameManager::ResetSingleton();
  cadenza::ObjectPool::ResetSingleton();
  engine::Storage::close();
}
BENCHMARK(BM_HallOpenWithPackCatalogue)
    ->ArgNames({"draw", "synthetic_songs"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 5000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
