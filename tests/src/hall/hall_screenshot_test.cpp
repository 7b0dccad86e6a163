// Headless screenshots of the hall with the pack's catalogue and covers, written to
// <build>/hall_shots/: the song list, search with and without results, and the skin panel. The
// checks are that each frame was written and that the screens differ where they should. (The
// screenshots in docs/screens/ come from the localisation test, in the player's language.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/storage/storage.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// Binary mode keeps the PNG bytes unchanged for the comparison at the end. A file that cannot be
// opened yields an empty string, not an error.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HallScreenshots, SongListSearchAndSkinScreens) {
  const std::filesystem::path pack = std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack";
  const std::filesystem::path out = std::filesystem::path(CADENZA_BINARY_DIR) / "hall_shots";
  std::filesystem::create_directories(out);
  test::TempDir dir;
  engine::Storage::open(dir.path());
  // Kept equal to the size of the headless backend below, so layout and picture use the same 540
  // by 1170 screen.
  engine::Device::get().set_screen_size(540, 1170);
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  engine::Assets assets(pack);
  engine::HeadlessBackend backend{540, 1170};
  engine::RenderSystem render{backend};
  // Singletons and hooks are global to the test program, so whatever an earlier test left in them
  // is dropped before the scene is built.
  GameManager::ResetSingleton();
  ObjectPool::ResetSingleton();
  HallServices::Reset();
  // Answers before it returns, so covers are in place by the time a frame is drawn. A song without
  // a picture file skips `done`, but `fin` is still called, so the row learns that its load has
  // ended.
  HallServices::hooks.loadCover = [&](const std::string& id, HallServices::CoverDone done, std::function<void()> fin) {
    const auto file = pack / "web/fm" / (id + ".png");
    if (std::filesystem::exists(file)) {
      CoverTexture t;
      t.name = id;
      t.sprite.texture = "file:" + file.string();
      done(t);
    }
    fin();
  };
  // Spreads 0 to 3 stars over the rows by the last digit of the id: an id ending in 7 gets 7 % 4 =
  // 3. The result is the same on each run.
  HallServices::hooks.starCount = [](const std::string& id) { return static_cast<int>(id.back() - '0') % 4; };

  // The catalogue as the hall receives it: "All" with a banner slot before every 20 songs.
  const auto infos = ParseMusicInfos(read(pack / "resources/MusicLib/AllMusicInfo.json"));
  ASSERT_FALSE(infos.empty());
  std::map<std::string, std::vector<MusicInfoPtr>> lists;
  for (const auto& m : infos) {
    // A null entry is a banner slot. The size is 0 at the start, and 21 after one banner and 20
    // songs, so the banners land at 0, 21, 42 and so on.
    if (lists["All"].size() % 21 == 0) lists["All"].push_back(nullptr);
    lists["All"].push_back(m);
    // The list of a song's own state gets the same shared entry but no banner slots.
    if (!m->ex_state.empty()) lists[m->ex_state].push_back(m);
  }
  RegisterMusicHallScene(eng);
  eng.load_scene_now("MusicHall");
  // The song lists and the search catalogue are handed over between loading the scene and the
  // first step, so that step already has songs to work with. MusicList gets just a pointer, so
  // `lists` has to stay alive while the hall runs.
  eng.find_component<MusicList>()->infoLists = &lists;
  eng.find_component<SearchList>()->catalogue = infos;
  eng.step();

  std::vector<std::string> shots;
  // One step brings the last change onto the screen, then the request has to come before the draw
  // that fulfils it. ASSERT_TRUE returns from the lambda alone, so a failed shot is reported and
  // the later ones still run.
  auto shoot = [&](const char* name) {
    eng.step();
    render.request_screenshot(out / name);
    render.draw_now();
    ASSERT_TRUE(render.last_screenshot_ok()) << name;
    shots.push_back(read(out / name));
  };
  shoot("hall_all.png");
  auto& search = *eng.find_component<SearchList>();
  search.StartSearch();
  // The query is cut from the first title of the catalogue, so it has something to find whatever
  // songs the pack holds.
  search.Searching(infos.front()->musicName.substr(0, 3));
  EXPECT_FALSE(search.infos.empty());
  shoot("hall_search_results.png");
  search.Searching("qqqzzz");
  EXPECT_TRUE(search.NoResultShown());
  shoot("hall_search_none.png");
  search.EndSearch();
  eng.find_component<TabPanel>()->SwitchPanel("skin");
  for (int i = 0; i < 5; ++i) eng.step();
  shoot("hall_skin.png");
  // Each picture is compared with its neighbour, three pairs for four shots. Identical bytes would
  // mean that a change of screen was not drawn.
  for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_TRUE(shots[i] != shots[i - 1]) << "screen " << i << " equals the one before";

  // The cover hook refers to locals of this test, so it has to be removed before they go out of
  // scope.
  HallServices::Reset();
  MusicUIItem::LoadedClips.clear();
  GameManager::ResetSingleton();
  ObjectPool::ResetSingleton();
  engine::Storage::close();
}

}  // namespace
