// The MusicHall scene as the game builds it: tabs and their panels, search, and
// the hall music stopping when the hall is left.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/storage/storage.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/hall/ui_list.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "tests/src/hall/hall_fixture.hpp"

using namespace cadenza;

namespace {

// Parks each clip request under its song id until finish() delivers it, so a test decides when a
// load ends, even after the hall is gone. `channel` stands for the music source and `plays` counts
// how often something was started on it.
struct HallScene : test::HallFixture {
  std::map<std::string, std::vector<HallServices::ClipDone>> waiters;
  engine::ClipPtr channel;
  int plays = 0;

  HallScene() : HallFixture("Kids") {
    HallServices::hooks.loadClip = [this](const std::string& id, HallServices::ClipDone d) { waiters[id].push_back(d); };
    HallServices::hooks.sourceClip = [this] { return channel; };
    HallServices::hooks.clearSourceClip = [this] { channel.reset(); };
    HallServices::hooks.playClip = [this](const engine::ClipPtr& c) {
      channel = c;
      ++plays;
    };
    OpenHall();
  }
  engine::Node& node(const char* name) { return *eng.scene().find(name); }
  // The waiting callbacks are moved out and their entry erased before any of them runs, so a
  // callback that asks for the same clip again joins a new list and not the one being walked. An
  // id without waiters does nothing.
  void finish(const std::string& id) {
    auto w = std::move(waiters[id]);
    waiters.erase(id);
    for (auto& d : w) d(engine::make_clip(id, 44100, 1, std::vector<float>(16, 0.0f)));
  }
};

TEST_F(HallScene, OpensOnAllWithBannerAndRows) {
  auto* list = eng.find_component<UIList>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->ifRenderBanner);
  EXPECT_EQ(list->ItemNum(), 48);
  // Cells are told apart by what they carry: index 0 is the banner slot, and a cell whose
  // component casts to MusicUIItem is a song row.
  bool banner = false, rows = false;
  for (auto* e : list->GetRendererElements()) {
    banner = banner || e->Index == 0;
    rows = rows || dynamic_cast<MusicUIItem*>(e->Com) != nullptr;
  }
  EXPECT_TRUE(banner);
  EXPECT_TRUE(rows);
  // The first-run song is the selection: its music starts once its clip arrives.
  finish(GameManager::Instance()->newPlayerMusicName);
  // finish() removes a single id, so an empty map means that opening the hall left no other clip
  // request pending.
  EXPECT_TRUE(waiters.empty());
}

TEST_F(HallScene, EachTabShowsItsPanelAndMusicTabComesBack) {
  auto& tabs = *eng.find_component<TabPanel>();
  tabs.SwitchPanel("setting");
  // The switch is given thirty frames to settle before the panels are read. Each later switch
  // starts from the panel the previous one left open.
  for (int i = 0; i < 30; ++i) eng.step();
  EXPECT_TRUE(node("SettingPanel").active_self());
  EXPECT_TRUE(node("settinglist").active_self());
  EXPECT_FALSE(node("MusicPanel").active_self());
  tabs.SwitchPanel("ranking");
  for (int i = 0; i < 30; ++i) eng.step();
  EXPECT_TRUE(node("RankingPanel").active_self());
  EXPECT_FALSE(node("SettingPanel").active_self());
  tabs.SwitchPanel("skin");
  for (int i = 0; i < 30; ++i) eng.step();
  EXPECT_TRUE(node("SkinPanel").active_self());
  tabs.SwitchPanel("music");
  for (int i = 0; i < 30; ++i) eng.step();
  EXPECT_TRUE(node("MusicPanel").active_self());
  EXPECT_FALSE(node("SkinPanel").active_self());
}

TEST_F(HallScene, SearchFindsByTitleAndEndSearchRestoresTheList) {
  auto& search = *eng.find_component<SearchList>();
  search.StartSearch();
  EXPECT_TRUE(node("SearchResult").active_self());
  EXPECT_FALSE(node("MusicPanel").active_self());
  search.Searching("moon");
  EXPECT_FALSE(search.NoResultShown());
  // Fatal, because the next line reads the first result.
  ASSERT_EQ(search.infos.size(), 1u);
  EXPECT_EQ(search.infos[0]->musicId, "S7");
  search.EndSearch();
  EXPECT_TRUE(node("MusicPanel").active_self());
  EXPECT_FALSE(node("SearchResult").active_self());
}

TEST_F(HallScene, LeavingTheHallStopsItsMusicAndLatePreviewsStaySilent) {
  auto* list = eng.find_component<UIList>();
  // The loop keeps the last song row it meets; banner cells fail the cast and are passed over.
  MusicUIItem* row = nullptr;
  for (auto* e : list->GetRendererElements())
    if (auto* r = dynamic_cast<MusicUIItem*>(e->Com)) row = r;
  ASSERT_NE(row, nullptr);
  row->ClickPlay();
  // The id is copied into a string here because the row goes away with the hall, and it is needed
  // afterwards.
  const std::string id = row->MusicInfo_()->musicId;
  row->MusicPlayClick("首页");  // selects the song and opens the game's loading scene
  eng.step();
  ASSERT_NE(eng.scene().find("Loading"), nullptr);
  // Two loads may be pending at this point, the row's preview and the first-run song. Both are
  // completed after the hall has closed, and neither may raise the count.
  const int before = plays;
  finish(id);
  finish(GameManager::Instance()->newPlayerMusicName);
  EXPECT_EQ(plays, before) << "no hall music over the play screen";
  // Silence has two parts: nothing new was started, and the source was emptied on leaving. The
  // selection itself has to survive the change of scene.
  EXPECT_FALSE(channel);
  EXPECT_EQ(GameManager::Instance()->SelectedMusic(), id);
}

}  // namespace
