// The play screen on the game's services: its chart and clip come through the catalogue's
// loaders, and revive adverts go through the advert panel, where the SDK channel decides.
// Real preference database in a temporary folder, the shipped pack, tables and house adverts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/web_client.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/button.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/settings.hpp"
#include "engine/storage/storage.hpp"
#include "src/ads/ad.hpp"
#include "src/ads/load_ads.hpp"
#include "src/ads/rl_ads_manager.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/gameplay/headless_play.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/journey/wiring.hpp"
#include "src/sdk/zorva_manager.hpp"
#include "src/sdk/zorva_sdk.hpp"
#include "src/shell/game_manager.hpp"
#include "tests/src/catalogue/catalogue_fixture.hpp"
#include "tests/src/gameplay_play/recorded_events.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

struct WirePlayTest : ::testing::Test, test::RecordedEvents {
  test::TempDir dir;

  void SetUp() override {
    ResetStatics();
    test::LoadShippedTables();
    WirePlay();
    Record();
  }
  void TearDown() override {
    if (auto* gm = GameManager::Instance()) gm->musicCenter.reset();
    GameManager::ResetSingleton();
    ResetStatics();
    engine::Settings::set_current(engine::Settings{});
    engine::Storage::close();
  }
  static void ResetStatics() {
    PlayServices::ResetDefaults();
    ZorvaSdk::ResetInstance();
    ZorvaManager::ResetInstance();
    LoadAds::ResetSingleton();
    RLAdsManager::ResetSingleton();
  }
  PlayOptions Options(const std::string& song) {
    PlayOptions o;
    o.song = song;
    o.dataDir = dir.path();
    return o;
  }
  // The game manager's catalogue, built from `songs` (addresses under the pack's web folder).
  MusicCenter& Catalogue(const std::vector<test::Song>& songs) {
    GameManager::ResetSingleton();
    GameManager* gm = GameManager::Instance();
    EXPECT_NE(gm, nullptr);
    MusicCenter& mc = gm->CreateMusicCenter(&engine::Storage::prefs(), &engine::Storage::secure(), dir.path());
    mc.InitLoadingInfo(test::CatalogueText(songs), nullptr);
    return mc;
  }
};

TEST_F(WirePlayTest, ChartAndClipComeThroughTheCataloguesLoaders) {
  HeadlessPlay play(Options("EN108"));
  engine::WebClient web;
  MusicCenter& mc = Catalogue({{"EN092"}, {"EN108"}, {"EN121"}});
  bool sameClip = false;
  play.afterFrame = [&](HeadlessPlay& p) {
    Sliders* s = p.sliders();
    if (s && s->loaded && !sameClip)
      sameClip = mc.ClipLoader_->HasClip("EN108") && s->level_use_clip == mc.ClipLoader_->GetClip("EN108");
  };
  const PlayResult r = play.Run();
  ASSERT_TRUE(r.completed) << r.ToJson();
  EXPECT_TRUE(r.passed) << r.ToJson();
  EXPECT_TRUE(mc.MusicJsonLoader_->HasJson("EN108"));
  EXPECT_TRUE(sameClip) << "the play screen plays the clip the catalogue's loader holds";
}

TEST_F(WirePlayTest, ReadyPanelShowsTheCataloguesTitleOfTheSong) {
  HeadlessPlay play(Options("EN108"));
  engine::WebClient web;
  Catalogue({{"EN092"}, {"EN108"}});
  std::string shown;
  play.afterFrame = [&](HeadlessPlay& p) {
    Sliders* s = p.sliders();
    if (s && s->loaded && shown.empty() && s->musicInfoName) shown = s->musicInfoName->text;
  };
  ASSERT_TRUE(play.Run().completed);
  EXPECT_EQ(shown, "Song EN108");
}

TEST_F(WirePlayTest, SongMissingFromTheCatalogueIsNotReadFromThePack) {
  // The pack has EN108's chart and audio; the catalogue does not list the song.
  HeadlessPlay play(Options("EN108"));
  engine::WebClient web;
  Catalogue({{"EN092"}, {"EN121"}});
  for (int i = 0; i < 30; ++i) play.Step();
  ASSERT_NE(play.sliders(), nullptr);
  EXPECT_FALSE(play.sliders()->loaded);
  EXPECT_TRUE(play.sliders()->rhythms.empty());
  EXPECT_FALSE(Saw("UE", "view_show", "关卡")) << "the load stopped at the chart";
}

TEST_F(WirePlayTest, PrefetchTakesTheNextThreeSongsInCatalogueOrder) {
  HeadlessPlay play(Options("EN108"));
  Catalogue({{"EN092"}, {"EN108"}, {"EN121"}, {"EN122"}, {"EN123"}, {"EN124"}});
  EXPECT_EQ(PlayServices::PrefetchSongs("EN108"), (std::vector<std::string>{"EN121", "EN122", "EN123"}));
  EXPECT_EQ(PlayServices::PrefetchSongs("EN123"), (std::vector<std::string>{"EN124"}));
  EXPECT_TRUE(PlayServices::PrefetchSongs("EN999").empty());
}

// A fatal miss past half-time, the revive tile tapped (not free: the advert path), on a channel
// chosen by the settings. The bot plays on cleanly once the resume is armed.
struct ReviveRun {
  PlayResult result;
  int requests = 0;  // rewarded adverts asked for
  bool panelShown = false;
};

ReviveRun PlayToRevive(WirePlayTest& t, std::initializer_list<std::pair<std::string, std::string>> settings) {
  engine::Settings s;
  for (const auto& [k, v] : settings) s.set(k, v);
  engine::Settings::set_current(s);
  // Chart and clip from the pack (no catalogue here); adverts through the wiring.
  PlayServices::hooks.loadJson = nullptr;
  PlayServices::hooks.loadClip = nullptr;
  PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
  PlayServices::hooks.nextSong = [](const std::string&) { return std::string{}; };
  PlayOptions o = t.Options("EN108");
  o.missEvery = 1;
  HeadlessPlay play(o);
  engine::Storage::prefs().set_int("freerevive", 0);
  ZorvaSdk::Instance()->InitSdk([] {}, [] {});
  play.bot()->missFrom = 0.6f;
  ReviveRun run;
  PlayServices::hooks.showRewarded = [&run, wired = PlayServices::hooks.showRewarded](const std::string& kind, std::function<void()> ok,
                                                                          std::function<void()> fail) {
    ++run.requests;
    wired(kind, std::move(ok), std::move(fail));
  };
  play.afterFrame = [&](HeadlessPlay& p) {
    Sliders* sl = p.sliders();
    if (!sl) return;
    if (Ad* ad = Ad::Instance(); ad && ad->panel && ad->panel->active_self()) run.panelShown = true;
    if (sl->if_continue) p.bot()->missEvery = 0;
  };
  run.result = play.Run();
  return run;
}

TEST_F(WirePlayTest, ReviveThroughAChannelWithAHouseVideoResumesAndTheSongPasses) {
  const ReviveRun run = PlayToRevive(*this, {{"house_ad_video_sec", "2"}, {"house_ad_load_sec", "1"}});
  ASSERT_TRUE(run.result.completed) << run.result.ToJson();
  EXPECT_TRUE(run.panelShown);
  EXPECT_TRUE(Saw("UE", "button", "广告复活"));
  EXPECT_TRUE(Saw("level", "level_status", "复活")) << "the advert's reward armed the resume";
  EXPECT_TRUE(run.result.passed) << run.result.ToJson();
  EXPECT_EQ(run.result.lives, 1);
  EXPECT_EQ(run.requests, 1);
}

TEST_F(WirePlayTest, ReviveThroughAChannelWithNoVideoTakesTheFailurePathToGameOver) {
  const ReviveRun run = PlayToRevive(*this, {{"sdk_class", "Zorva.DemoSdk"}});
  ASSERT_TRUE(run.result.completed) << run.result.ToJson();
  EXPECT_TRUE(run.panelShown);
  EXPECT_TRUE(Saw("UE", "button", "广告复活"));
  EXPECT_FALSE(Saw("level", "level_status", "复活"));
  EXPECT_TRUE(Saw("level", "level_status", "失败"));
  EXPECT_FALSE(run.result.passed);
  EXPECT_EQ(run.requests, 1) << "taps while the advert is being fetched ask for no second one";
}

}  // namespace
}  // namespace cadenza

namespace cadenza {
namespace {

// The extra-life control before the start: the channel's video grants two lives and the control
// goes; with no video nothing changes and the control stays.
TEST_F(WirePlayTest, ExtraLivesComeOnlyFromAChannelWithAVideo) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    int lives;
    bool buttonLeft;
  } cases[] = {
      {"house video", {{"house_ad_video_sec", "2"}, {"house_ad_load_sec", "1"}}, 5, false},
      {"no video", {{"sdk_class", "Zorva.DemoSdk"}}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetStatics();
    WirePlay();
    engine::Settings s;
    for (const auto& [k, v] : c.settings) s.set(k, v);
    engine::Settings::set_current(s);
    PlayServices::hooks.loadJson = nullptr;
    PlayServices::hooks.loadClip = nullptr;
    PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
    PlayOptions o = Options("EN108");
    o.autoplay = false;
    HeadlessPlay play(o);
    ZorvaSdk::Instance()->InitSdk([] {}, [] {});
    while (play.Step() && !(play.sliders() && play.sliders()->loaded)) {
    }
    Sliders& sl = *play.sliders();
    ASSERT_NE(sl.addLifeBtn, nullptr);
    sl.addLifeBtn->get_component<engine::Button>()->click();
    // Six seconds of frames: the waiting page gives up after three; a house video loads in one
    // and plays two.
    for (int i = 0; i < 6 * 60; ++i) play.Step();
    EXPECT_EQ(sl.life, c.lives);
    EXPECT_EQ(sl.lifeItems.size(), static_cast<std::size_t>(c.lives));
    EXPECT_EQ(sl.addLifeBtn->active_self(), c.buttonLeft);
  }
}

}  // namespace
}  // namespace cadenza
