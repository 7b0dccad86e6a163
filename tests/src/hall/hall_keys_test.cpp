// Desktop input on the real hall scene, routed through the UI input system: the list keys (focus
// moves, scrolling, banner slots stepped over, Enter plays), the mouse wheel, the search page
// taking the keys, and the journey runner leaving the hall by a tap on the selected song's row.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/list_keys.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/ui_list.hpp"
#include "src/journey/game_journey.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "tests/src/hall/hall_fixture.hpp"
#include "tests/support/log_capture.hpp"

using namespace cadenza;

namespace {

// The hall's viewport holds nine whole rows.
struct HallInput : test::HallFixture {
  engine::UiInput input;

  HallInput() : HallFixture("Folk") {
    HallServices::hooks.loadClip = [](const std::string&, HallServices::ClipDone) {};
    ListKeys::KeyboardInUse = false;
    eng.add_system(engine::Phase::Input, input);
  }
  ~HallInput() override {
    ListKeys::KeyboardInUse = false;
    eng.remove_system(input);
  }
  void open() { OpenHall(); }
  UIList& songList() { return *MusicList::musicList->uiList; }
  ListKeys& songKeys() { return *songList().node().get_component<ListKeys>(); }
  void press(const std::string& key) {
    input.events().key_down(key);
    input.events().key_up(key);
    eng.step();
  }
  std::string scene() { return eng.scene().name(); }
  std::string selected() { return GameManager::Instance()->SelectedMusic(); }
  // Rows on screen showing the focus mark.
  std::vector<std::int32_t> marked() {
    std::vector<std::int32_t> out;
    for (auto* e : songList().GetRendererElements())
      if (auto* row = dynamic_cast<MusicUIItem*>(e->Com); row && row->FocusShown()) out.push_back(e->Index);
    return out;
  }
  engine::Vec2 windowPx(engine::Node& n) {
    std::vector<engine::Canvas*> cs;
    engine::canvases_in_draw_order(eng, cs);
    const engine::Rect r = engine::rect_transform_of(n).world_rect();
    return cs.front()->to_window_px(engine::Vec2{r.x + r.width / 2, r.y + r.height / 2});
  }
};

TEST_F(HallInput, KeysMoveTheFocusRowOverBannersAndKeepItOnScreen) {
  const std::vector<std::string> D(21, "Down");
  const struct {
    const char* name;
    std::vector<std::string> keys;
    std::int32_t focus;
  } kCases[] = {
      {"first key focuses the first row on screen", {"Down"}, 1},
      {"down moves one row", {"Down", "Down"}, 2},
      {"up stops at the first song, not the banner above it", {"Down", "Up", "Up"}, 1},
      {"twenty-one downs step over the banner at 21", D, 22},
      {"end goes to the last song", {"End"}, 47},
      {"end then up", {"End", "Up"}, 46},
      {"home after end", {"End", "Home"}, 1},
      {"page down moves a screenful (nine rows)", {"Down", "PageDown"}, 10},
      {"three pages cross the banner", {"Down", "PageDown", "PageDown", "PageDown"}, 28},
      {"page down at the end stays", {"End", "PageDown"}, 47},
      {"page up from the end", {"End", "PageUp"}, 38},
      {"keys the list does not use leave the focus alone", {"Down", "Down", "Left", "Tab"}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    open();
    ASSERT_EQ(songKeys().Focus(), -1) << "the first-run song is not in this list";
    for (const auto& k : c.keys) press(k);
    EXPECT_EQ(songKeys().Focus(), c.focus);
    EXPECT_TRUE(songList().FullyShown(c.focus)) << "content y " << songList().Content().anchored_position().y;
    EXPECT_EQ(marked(), std::vector<std::int32_t>{c.focus}) << "exactly the focus row shows the mark";
  }
}

TEST_F(HallInput, EnterPlaysTheFocusedSongEvenWhenScrolledAway) {
  open();
  press("Down");
  press("Down");
  press("Return");
  eng.step();
  EXPECT_EQ(scene(), "LoadingGame");
  EXPECT_EQ(selected(), "S1");

  open();
  press("End");
  // Scroll back to the top with the wheel: the focus row (S44) is off screen, Enter still plays it.
  songList().Content().set_anchored_position_y(0);
  eng.step();
  ASSERT_EQ(songList().RendererOf(47), nullptr);
  press("Return");
  eng.step();
  EXPECT_EQ(scene(), "LoadingGame");
  EXPECT_EQ(selected(), "S44");
}

TEST_F(HallInput, AReturningPlayerCanPlayTheSelectedSongWithEnterAtOnce) {
  engine::Storage::prefs().set_string("SelectedMusic", "S30");
  open();
  EXPECT_EQ(songKeys().Focus(), 32);
  eng.step();
  EXPECT_TRUE(marked().empty()) << "no focus mark before the keyboard is used";
  press("Return");
  eng.step();
  EXPECT_EQ(scene(), "LoadingGame");
  EXPECT_EQ(selected(), "S30");
}

TEST_F(HallInput, WheelScrollsOneRowPerNotchAndTheNextKeyStartsOnScreen) {
  open();
  auto& view = *songList().ViewPort;
  const float before = songList().Content().anchored_position().y;
  const engine::Vec2 px = windowPx(view.node());
  input.events().wheel(px.x, px.y, 0, -3);  // three notches towards the user: further down the list
  eng.step();
  EXPECT_FLOAT_EQ(songList().Content().anchored_position().y - before, 3 * HallLayout::kRowHeight);
  press("Down");
  // Entry 1 (below the 500-high banner slot) spans 510..720 from the content top: after 630 the
  // first whole row is entry 2.
  EXPECT_EQ(songKeys().Focus(), 2);
}

TEST_F(HallInput, WhileSearchingTheKeysMoveTheResultsNotTheHiddenSongList) {
  open();
  auto& search = *eng.find_component<SearchList>();
  search.StartSearch();
  search.Searching("moon");
  eng.step();
  auto& resultKeys = *search.uiList->node().get_component<ListKeys>();
  press("Down");
  EXPECT_EQ(resultKeys.Focus(), 0);
  EXPECT_EQ(songKeys().Focus(), -1);
  // Down again steps over the recommendation header (entry 1) to the first recommendation.
  press("Down");
  EXPECT_EQ(resultKeys.Focus(), 2);
  press("Up");
  press("Return");
  eng.step();
  EXPECT_EQ(scene(), "LoadingGame");
  EXPECT_EQ(selected(), "S7");
}

TEST_F(HallInput, ANewQueryDropsAFocusLeftOnAnotherSong) {
  open();
  auto& search = *eng.find_component<SearchList>();
  search.StartSearch();
  search.Searching("moon");
  auto& resultKeys = *search.uiList->node().get_component<ListKeys>();
  press("Down");
  ASSERT_EQ(resultKeys.Focus(), 0);
  search.Searching("song 1");  // S1, S10..S19 now sit at the top
  EXPECT_EQ(resultKeys.Focus(), -1);
  press("Return");
  eng.step();
  EXPECT_EQ(scene(), "MusicHall") << "Enter without a focus plays nothing";
}

// The journey runner presses the hall's play control by a tap through the UI input.
TEST_F(HallInput, JourneyRunnerLeavesTheHallByTappingTheSelectedSongsRow) {
  const struct {
    const char* selected;
    const char* played;
  } kCases[] = {
      {"S30", "S30"},  // a returning player's song, third from the top
      {"S2", "S2"},    // near the top: the list stays at its top
      {"GONE", "S0"},  // not in the list: the first song
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.selected);
    engine::Storage::prefs().set_string("SelectedMusic", c.selected);
    test::LogCapture log;
    JourneyRunner runner(eng, 1, true);
    open();
    for (int i = 0; i < 200 && scene() == "MusicHall"; ++i) {
      eng.step();
      runner.AfterFrame();
    }
    EXPECT_EQ(scene(), "LoadingGame");
    EXPECT_EQ(selected(), c.played);
    EXPECT_FALSE(log.contains("pressing it directly")) << "the tap reached the play control";
  }
}

}  // namespace
