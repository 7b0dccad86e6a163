// Headless screenshots of the ranking panel with the pack's board file, flags, covers and
// language table, written to <build>/ranking_shots/ (docs/ranking/*.png are copies): the three
// boards and both pickers, in English and in German. The checks are that each frame was written
// and that each screen differs from the one before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/ranking_list.hpp"
#include "src/hall/ranking_ui_item.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/player/player_center.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "src/core/static_utlis.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

using Ostrel::Excel2Json::Export::TableHelper;

// Draws the ranking panel without a window and keeps every picture as a file and as bytes in
// memory. SetUp prepares storage, fonts, a fixed date, covers from the pack and a player with
// stored data, and the test then opens the hall and its ranking tab. ShootAll() walks through
// three boards and two pickers, and each Shoot() lets the scene settle, draws one frame and
// compares it with the picture before. The walk is done in English and again in German, so the
// order of the shots decides which pairs are compared.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RankingShots : ::testing::Test {
  const std::filesystem::path pack = std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack";
  const std::filesystem::path out = std::filesystem::path(CADENZA_BINARY_DIR) / "ranking_shots";
  test::TempDir dir;
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  engine::TweenManager tweens;
  std::unique_ptr<engine::Assets> assets;
  // The drawing surface has the size given to the device in SetUp, so the layout fills the picture
  // exactly; change both together.
  engine::HeadlessBackend backend{540, 1170};
  engine::RenderSystem render{backend};
  std::unique_ptr<LanguageManager> lang;
  std::unique_ptr<PlayerCenter> center;
  std::vector<std::string> shots;

  void SetUp() override {
    std::filesystem::create_directories(out);
    engine::Storage::open(dir.path());
    engine::DataDir::set_current(dir.path());
    engine::Device::get().set_screen_size(540, 1170);
    assets = std::make_unique<engine::Assets>(pack);
    render.fonts().load_font_list(pack / "resources/Font/fonts.json");
    StaticUtlis::SetClock([] {
      using namespace std::chrono;
      return TimePoint{sys_days{year{2026} / December / 20} + hours{12}};
    });
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    HallServices::Reset();
    // Answers during the call, so covers are there before the frame is drawn. For an id without a
    // picture in the pack only the finishing callback runs, and the row keeps what it had.
    HallServices::hooks.loadCover = [this](const std::string& id, HallServices::CoverDone done,
                                           std::function<void()> fin) {
      const auto file = pack / "web/fm" / (id + ".png");
      if (std::filesystem::exists(file)) {
        CoverTexture t;
        t.name = id;
        t.sprite.texture = "file:" + file.string();
        done(t);
      }
      if (fin) fin();
    };
    TableHelper::Reset();
    TableHelper::SetResourceRoot((pack / "resources").string());
    LanguageHooks hooks;
    hooks.DeviceLanguage = [] { return std::string("English"); };
    lang = std::make_unique<LanguageManager>(std::move(hooks));
    // A player with some points, a name, a country and an avatar of their own.
    auto& secure = engine::Storage::secure();
    secure.set_int("totalPoint", 21000);
    secure.set_int("weekTotalPoint", 4500);
    secure.set_int("monthTotalPoint", 9000);
    secure.set_string("userName", "Lua");
    secure.set_string("rankingCountry", "BR");
    secure.set_string("rankingAvatar", "EN108");
    // Created after the points are stored, so that it starts from them.
    center = std::make_unique<PlayerCenter>();
  }
  void TearDown() override {
    // The player and language objects go first, while the tables, singletons and storage they were
    // created on still exist.
    center.reset();
    lang.reset();
    TableHelper::Reset();
    HallServices::Reset();
    MusicUIItem::LoadedClips.clear();
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    StaticUtlis::SetClock({});
    engine::Storage::close();
  }
  // One second of frames, enough for waiting builds and row slides to end, so a picture does not
  // catch a row halfway.
  void Settle() {
    for (int i = 0; i < 60; ++i) {
      eng.step();
      tweens.step(1.0f / 60);
    }
  }
  void Shoot(const std::string& name) {
    Settle();
    // The request comes first, and the draw right after it fills it, so the result can be checked
    // on the next line.
    render.request_screenshot(out / name);
    render.draw_now();
    // A failed assertion leaves only this helper, not the test: the picture is not added and the
    // next shot still runs.
    ASSERT_TRUE(render.last_screenshot_ok()) << name;
    shots.push_back(read(out / name));
    if (shots.size() > 1) {
      EXPECT_NE(shots.back(), shots[shots.size() - 2]) << name << " equals the screen before";
    }
  }
  // The parameter lang hides the fixture's language manager of the same name and is used just for
  // the file names.
  void ShootAll(RankingList& panel, const std::string& lang) {
    panel.ClickPanel("All");
    Shoot("ranking_all_" + lang + ".png");
    panel.ClickPanel("Week");
    Shoot("ranking_week_" + lang + ".png");
    panel.ClickPanel("Month");
    Shoot("ranking_month_" + lang + ".png");
    panel.selfUnit->countryBtn->on_click.invoke();
    Shoot("ranking_countries_" + lang + ".png");
    // The picker is hidden directly instead of by choosing an entry, so the stored country and
    // avatar are the same for the second language.
    panel.clistObj.get()->set_active(false);
    panel.selfUnit->avatarBtn->on_click.invoke();
    Shoot("ranking_avatars_" + lang + ".png");
    panel.alistObj.get()->set_active(false);
  }
};

TEST_F(RankingShots, ThreeBoardsAndBothPickersInEnglishAndGerman) {
  auto& data = RankingDataManager::Instance();
  // The manager is shared by the process, so boards or a failure left by another test must go
  // before the hall opens.
  data.rankingList.clear();
  data.boardsFailed = false;
  auto gm = GameManager::Instance();
  gm->musicCenter = std::make_unique<MusicCenter>();
  // Fills the list the avatar picker offers; it has to be done before the panel is opened.
  for (const auto& m : ParseMusicInfos(read(pack / "resources/MusicLib/AllMusicInfo.json")))
    gm->musicCenter->searchMusicInfoList.push_back(m->musicId);
  RegisterMusicHallScene(eng);
  eng.load_scene_now("MusicHall");
  eng.step();
  eng.find_component<TabPanel>()->SwitchPanel("ranking");
  eng.step();
  ASSERT_NE(RankingList::instance, nullptr);
  RankingList& panel = *RankingList::instance;
  ASSERT_EQ(panel.RankingInfos.size(), 100u);
  ShootAll(panel, "en");
  lang->SetLanguageType(EnumLanguageType::German);
  // The first German picture is compared with the last English one, a board against the avatar
  // picker. The pair does not show that the texts were translated.
  ShootAll(panel, "de");
  // Two rounds of five pictures. A shot that failed in Shoot() was never added, so the count would
  // also fall short.
  EXPECT_EQ(shots.size(), 10u);
}

}  // namespace
