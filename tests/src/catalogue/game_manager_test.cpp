/*
 * Checks the parts of the game manager that deal with songs: the selected song, the song list and
 * the screen scale. Most tests first call CreateMusicCenter with the fixture's stores, since
 * selection and list handling work through them. The manager is a singleton, so each test begins
 * with a reset.
 */
#include "src/shell/game_manager.hpp"

#include <gtest/gtest.h>

#include "engine/storage/storage.hpp"
#include "src/catalogue/song_list.hpp"
#include "tests/src/catalogue/catalogue_fixture.hpp"

namespace cadenza {
namespace {

class GameManagerTest : public test::CatalogueTest {
 protected:
  // The base class loads the tables first, then the singleton is dropped so that no selection or
  // counter is left from an earlier test.
  void SetUp() override {
    CatalogueTest::SetUp();
    GameManager::ResetSingleton();
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
  }
  void TearDown() override {
    gm = nullptr;
    CatalogueTest::TearDown();
  }
  GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, SelectedMusicDefaultsToTheFirstRunSongAndChangesCostOfflineAllowance) {
  gm->CreateMusicCenter(prefs.get(), &secure, dir.path());
  gm->checkLoginTime = 2;
  // No catalogue has been built and nothing is stored, so this is the built-in first song.
  EXPECT_EQ(gm->SelectedMusic(), "EN001");
  gm->SetSelectedMusic("EN001");  // same song: free
  EXPECT_EQ(gm->checkLoginTime, 2);
  gm->SetSelectedMusic("EN002");
  EXPECT_EQ(gm->checkLoginTime, 1);
  EXPECT_EQ(prefs->get_string("SelectedMusic"), "EN002");
  gm->SetSelectedMusic("EN003");
  gm->SetSelectedMusic("EN004");
  // Each change takes one off: 2, 1, 0, -1. The counter isn't held at zero, so code reading it
  // must expect negative values.
  EXPECT_EQ(gm->checkLoginTime, -1);
}

TEST_F(GameManagerTest, BuildingTheCatalogueReplacesTheFirstRunSongAndWiresTheSelection) {
  MusicCenter& center = gm->CreateMusicCenter(prefs.get(), &secure, dir.path());
  // Stored before the catalogue is built, because the build reads it to order the songs. EN003
  // comes first in it and so becomes the first song in place of EN001.
  prefs->set_string("music_list", "EN003,EN001");
  center.InitLoadingInfo(test::CatalogueText(test::NumberedSongs(3)), nullptr);
  EXPECT_EQ(gm->NewPlayerMusic(), "EN003");
  EXPECT_EQ(gm->SelectedMusic(), "EN003");
  // The catalogue asks the manager which song is selected, so the selected one counts as in use
  // without any call from the test.
  EXPECT_TRUE(center.IsUse(center.clipInfos.at("EN003")));
  EXPECT_FALSE(center.IsUse(center.clipInfos.at("EN001")));
}

TEST_F(GameManagerTest, SongListHandlersUseTheCatalogueLabel) {
  // The label must be stored before the music center is created, as it is read at that point.
  prefs->set_string("AALabel", "BR");
  gm->CreateMusicCenter(prefs.get(), &secure, dir.path());
  // The leading part names the label and is cut off before the ids are stored. Its lower-case form
  // ends up in rc_musiclist.
  gm->SetMusicList("BR,EN108,EN092");
  EXPECT_EQ(gm->rc_musiclist, "qvdr_list_br");
  EXPECT_EQ(prefs->get_string("music_list"), "EN108,EN092");
  // With the stored name gone, the call without a list falls back to the default name for the same
  // label.
  prefs->delete_key("rc_musiclist");
  gm->SetMusicList();
  EXPECT_EQ(gm->rc_musiclist, "qvdr_list_default_br");
}

// For 720 x 1280 the ratios are 720/1080 = 0.667 and 1280/2359 = 0.5426, so the height decides.
// 1440 x 3200 gives about 1.33 and 1.36, which is held at 1.
TEST_F(GameManagerTest, ScreenScaleIsTheSmallestRatioCappedAtOne) {
  struct Case { float w, h, scale; };
  for (Case c : {Case{1080, 2359, 1.0f}, Case{720, 1280, 0.5426f}, Case{1440, 3200, 1.0f}}) {
    gm->SetScreenWidth(c.w);
    gm->SetScreenHeight(c.h);
    // Read only after both setters, since the result depends on width and height together.
    EXPECT_NEAR(gm->scale, c.scale, 1e-4) << c.w << "x" << c.h;
  }
  EXPECT_EQ(gm->UserCountryId(), CountryID::ALL);
  EXPECT_EQ(gm->userCountry, "");
}

}  // namespace
}  // namespace cadenza
