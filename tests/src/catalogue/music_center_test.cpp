/*
 * Checks how the music center turns catalogue text into ordered songs, lists for each category,
 * addresses and stored progress. Build passes made-up songs through InitLoadingInfo, and the tests
 * then read the resulting public fields. The stored music_list and AALabel steer the result, so
 * tests write them before the center is built or created. Later tests cover finding the region by
 * probing assets, the shipped pack's files, and the release of loaded clips, where steps of the
 * manual clock stand for waiting.
 */
#include "src/catalogue/music_center.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/net/web_client.hpp"
#include "tests/src/catalogue/catalogue_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"

namespace cadenza {
namespace {

using test::Song;

class MusicCenterTest : public test::CatalogueTest {
 protected:
  // The callback has to run before InitLoadingInfo returns, as nothing steps the engine here. The
  // flag shows that it did.
  std::unique_ptr<MusicCenter> Build(const std::vector<Song>& songs) {
    auto center = std::make_unique<MusicCenter>(prefs.get(), &secure, dir.path());
    bool called = false;
    center->InitLoadingInfo(test::CatalogueText(songs), [&] { called = true; });
    EXPECT_TRUE(called);
    return center;
  }
  // The songs a player can see, in order; hidden and repeated ones are left out.
  static std::vector<std::string> Ids(const MusicCenter& c) { return c.searchMusicInfoList; }
  // The order of the records themselves, including hidden songs. Comparing it with Ids shows what
  // was filtered out after sorting.
  static std::vector<std::string> Positions(const MusicCenter& c) {
    std::vector<std::string> out;
    for (auto& r : c.MusicInfos) out.push_back(r->musicId);
    return out;
  }
};

TEST_F(MusicCenterTest, FortyFiveSongsGiveFortyEightAllEntriesWithBannerSlotsBeforeSongs1_21_41) {
  auto songs = test::NumberedSongs(46);
  // Index 10 is EN011. Any text in ex_show hides a song, not just this one: other tests use "yes"
  // and "x".
  songs[10].ex_show = "1";  // hidden: 45 visible
  // The spaces are trimmed, so the list below is found under "Folk".
  songs[3].ex_state = " Folk ";
  songs[40].ex_state = "Kids";
  auto center = Build(songs);
  const auto& all = center->infoList.at("All");
  ASSERT_EQ(all.size(), 48u);
  std::vector<std::size_t> slots;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!all[i]) slots.push_back(i);
  // Null entries mark the banner slots, one before each group of 20 songs: 0, then 0 + 1 + 20 =
  // 21, then 42. With 45 songs that makes 48 entries, so code that walks this list must expect
  // nulls.
  EXPECT_EQ(slots, (std::vector<std::size_t>{0, 21, 42}));
  EXPECT_EQ(all[1]->musicId, "EN001");
  ASSERT_EQ(center->infoList.count("Folk"), 1u);
  EXPECT_EQ(center->infoList.at("Folk").size(), 1u);
  EXPECT_EQ(center->infoList.at("Kids").at(0)->musicId, "EN041");
  // "All" plus the two named categories; songs without a category don't create a list of their
  // own.
  EXPECT_EQ(center->infoList.size(), 3u);
  EXPECT_EQ(center->MusicList_.size(), 45u);
  EXPECT_EQ(center->EmptyDictionary().size(), 45u);
  EXPECT_EQ(center->EmptyDictionary().at("EN046"), 0);
}

TEST_F(MusicCenterTest, FileOrderWithoutStoredListCountsOnlyVisibleSongs) {
  // EN005 is hidden and EN002 appears twice, so two songs are left to be listed out of four
  // records.
  std::vector<Song> songs = {{"EN005", "yes"}, {"EN002"}, {"EN002"}, {"EN009"}};
  auto center = Build(songs);
  EXPECT_EQ(Ids(*center), (std::vector<std::string>{"EN002", "EN009"}));
  EXPECT_EQ(center->newPlayerMusicName, "EN002");
  // EN009 is the fourth record but gets number 1: without a stored list, hidden and repeated
  // records use up no number.
  EXPECT_EQ(center->Find("EN009")->orderNumber, 1);
  EXPECT_EQ(center->Find("EN005"), nullptr);
  EXPECT_EQ(center->MusicInfos.size(), 4u);  // hidden ones are still records
}

TEST_F(MusicCenterTest, StoredListOrdersSongsThenTheRestFollowInFileOrder) {
  // Three entries have no effect: "bad" and "EN0011" don't look like the other ids, and EN999
  // isn't in the catalogue.
  prefs->set_string("music_list", "EN003,bad,EN0011,EN999,EN001");
  auto songs = test::NumberedSongs(4);
  songs[0].ex_show = "x";  // EN001 hidden: keeps its position, not in the list
  auto center = Build(songs);
  EXPECT_EQ(Positions(*center), (std::vector<std::string>{"EN003", "EN001", "EN002", "EN004"}));
  EXPECT_EQ(Ids(*center), (std::vector<std::string>{"EN003", "EN002", "EN004"}));
  EXPECT_EQ(center->newPlayerMusicName, "EN003");
  // Position numbers have a gap where the hidden song sits.
  EXPECT_EQ(center->Find("EN002")->orderNumber, 2);
  EXPECT_EQ(center->Find("EN004")->orderNumber, 3);
}

// There are as many positions as records. EN002 takes two of the four, EN001 and EN003 take the
// rest, and EN004 finds no place. The repeat is then dropped from the visible list, which leaves
// three songs.
TEST_F(MusicCenterTest, IdListedTwiceTakesTwoPositionsAndDropsTheLastUnlistedSong) {
  prefs->set_string("music_list", "EN002,EN002");
  auto center = Build(test::NumberedSongs(4));
  EXPECT_EQ(Ids(*center), (std::vector<std::string>{"EN002", "EN001", "EN003"}));
}

// A song is free if it has no unlock type, or has type coin with a cost of zero or less. A video
// song stays locked even at cost 0.
TEST_F(MusicCenterTest, FreeSongsAreStoredUnlockedAndChartAddressesAreFixed) {
  std::vector<Song> songs = {{"EN001", "", "", "coin", "0"},  {"EN002", "", "", "coin", "30"},
                             {"EN003", "", "", "video", "0"}, {"EN004", "", "", "", ""},
                             {"EN005", "", "", "coin", "-5"}, {"EN006", "", "", "", "", "", "json/EN006.json.json"}};
  auto center = Build(songs);
  auto unlocked = [&](const char* id) { return center->Find(id)->musicData->IsUnlock(); };
  EXPECT_TRUE(unlocked("EN001"));
  EXPECT_FALSE(unlocked("EN002"));
  EXPECT_FALSE(unlocked("EN003"));
  EXPECT_TRUE(unlocked("EN004"));
  EXPECT_TRUE(unlocked("EN005"));
  // The default of -1 shows that the unlocked state was really written. Locked songs get no key at
  // all, as the next check shows.
  EXPECT_EQ(prefs->get_int("EN001unLockState", -1), 1);
  EXPECT_FALSE(prefs->has_key("EN002unLockState"));
  // A doubled ending is cut to one, and the cache path is built from the corrected address.
  EXPECT_EQ(center->Find("EN006")->json_qvdr, "json/EN006.json");
  EXPECT_EQ(center->jsonInfos.at("EN006").CachePath, (dir.path() / "Download/json/EN006.json").string());
}

TEST_F(MusicCenterTest, ProgressNumbersNeverGoDownAndSurviveARebuild) {
  {
    // This center is gone before the next one is built, so the numbers read later can only come
    // from the stores.
    auto center = Build(test::NumberedSongs(2));
    MusicData& d = *center->Find("EN001")->musicData;
    d.SetStarNum(2);
    // Lower than the stored 2, so it is ignored.
    d.SetStarNum(1);
    d.SetPlayNum(5);
    d.SetIsLike(true);
    EXPECT_EQ(d.StarNum(), 2);
  }
  auto again = Build(test::NumberedSongs(2));
  MusicData& d = *again->Find("EN001")->musicData;
  EXPECT_EQ(d.starNum, 2);
  EXPECT_EQ(d.playNum, 5);
  EXPECT_TRUE(d.isLike);
  // Star numbers are kept in the secure store, not among the plain preferences.
  EXPECT_EQ(secure.get_int("EN001starNum", 0), 2);
}

TEST_F(MusicCenterTest, BadCatalogueContentIsLoggedAndLeftOut) {
  test::LogCapture log;
  std::string text =
      R"([{"musicId":"EN001","musicFile":"bgm/EN001.mp3","json_qvdr":"json/EN001.json"},
          {"musicId":"EN002","json_qvdr":"json/EN002.json"},
          {"musicId":"EN003","musicFile":"bgm/EN003.mp3"},
          {"musicId":"EN004","musicFile":"bgm/EN004.mp3","ex_level":true,"json_qvdr":"json/EN004.json","unlockType":"coin","unlockCost":"abc"},
          42, {"musicName":"no id"}])";
  MusicCenter center(prefs.get(), &secure, dir.path());
  bool called = false;
  center.InitLoadingInfo(text, [&] { called = true; });
  EXPECT_TRUE(called);
  // EN002 and EN003 each lack an address and are left out. EN004 stays in spite of its wrong
  // ex_level and unlockCost, since those only cost it the value and not its place.
  EXPECT_EQ(center.searchMusicInfoList, (std::vector<std::string>{"EN001", "EN004"}));
  EXPECT_TRUE(log.contains("song EN002 has no audio address"));
  EXPECT_TRUE(log.contains("song EN003 has no chart address"));
  EXPECT_TRUE(log.contains("\"ex_level\" is not text"));
  EXPECT_TRUE(log.contains("unlockCost \"abc\" is not a whole number"));
  // Records are counted from 0, so the bare 42 after four songs is number 4.
  EXPECT_TRUE(log.contains("catalogue record 4 is not an object"));
  // Songs without an address still count as records; the bare number and the record without an id
  // don't.
  EXPECT_EQ(center.MusicInfos.size(), 4u);
  EXPECT_EQ(center.Find("EN004")->ex_level, "Easy");

  MusicCenter broken(prefs.get(), &secure, dir.path());
  called = false;
  // Cut off in the middle of a record. The callback must still run, or whoever waits for loading
  // would wait for ever.
  broken.InitLoadingInfo("[{\"musicId\":", [&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_TRUE(broken.MusicList_.empty());
  EXPECT_TRUE(log.contains("catalogue file is not a JSON array"));
}

TEST_F(MusicCenterTest, MalformedJsonAnywhereEmptiesTheCatalogueWithNoRecordNotes) {
  // An error in a later record, a second value after the array, and an object where an array is
  // needed: each one rejects the whole text, even where the first record is good.
  const char* texts[] = {
      R"([{"musicId":"EN001","musicFile":"bgm/EN001.mp3","json_qvdr":"json/EN001.json","ex_level":true}, {"x": tru}])",
      R"([{"musicId":"EN001","musicFile":"bgm/EN001.mp3","json_qvdr":"json/EN001.json","ex_level":true}] [])",
      R"({"musicId":"EN001"})",
  };
  for (const char* text : texts) {
    // A new capture for each text, so that a message from the round before can't satisfy the
    // checks.
    test::LogCapture log;
    MusicCenter center(prefs.get(), &secure, dir.path());
    center.InitLoadingInfo(text, nullptr);
    EXPECT_TRUE(center.MusicList_.empty()) << text;
    EXPECT_TRUE(log.contains("catalogue file is not a JSON array")) << text;
    // The first two texts hold an ex_level that would be noted if records were read while parsing.
    // No note shows that the text is checked as a whole first.
    EXPECT_FALSE(log.contains("is not text")) << "notes of a text that did not parse: " << log.text();
  }
}

TEST_F(MusicCenterTest, HooksRunWhenTheCatalogueIsBuilt) {
  MusicCenter center(prefs.get(), &secure, dir.path());
  int cleared = 0;
  std::string firstSong;
  // Hooks are set before the build, because that is when they are called.
  center.hooks.ClearPoint = [&] { ++cleared; };
  center.hooks.SetNewPlayerMusicName = [&](const std::string& id) { firstSong = id; };
  prefs->set_string("music_list", "EN002");
  center.InitLoadingInfo(test::CatalogueText(test::NumberedSongs(3)), nullptr);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(firstSong, "EN002");
  ASSERT_NE(center.NextSongSelector_, nullptr);
  // The selector for the next song works on the visible list, in the same order.
  EXPECT_EQ(center.NextSongSelector_->Songs, center.searchMusicInfoList);
}

TEST_F(MusicCenterTest, SearchMatchesTitleOrArtistIgnoringCase) {
  MusicInfo info;
  info.musicName = "Twinkle, Twinkle";
  info.singerName = "Traditional";
  EXPECT_TRUE(info.Contain("TWINK"));
  EXPECT_TRUE(info.Contain("tradi"));
  // An empty search text matches any song, so clearing the search box shows the full list again.
  EXPECT_TRUE(info.Contain(""));
  EXPECT_FALSE(info.Contain("star"));
}

// Region detection.

TEST_F(MusicCenterTest, StoredRegionLabelIsTakenWithoutProbing) {
  prefs->set_string("AALabel", "BR");
  // No Assets object exists and the engine isn't stepped, so the label can only come from the
  // stored value.
  MusicCenter center(prefs.get(), &secure, dir.path());
  EXPECT_EQ(center.AALabel, "BR");
}

TEST_F(MusicCenterTest, RegionProbesFindTheInstalledPackOrSettleOnAll) {
  // A pack holding the probe asset of the third row (BR) only.
  test::TempDir pack;
  pack.write("resources/placeholder.txt", "x");
  pack.write("packages/Region/BR/AALabel.txt", "BR");
  {
    // The inner block ends the first pack's Assets before the second pack's is created.
    engine::Assets assets(pack.path());
    MusicCenter center(prefs.get(), &secure, dir.path());
    // "All" is only a starting value while the probes run. AALabelStored tells it apart from a
    // final "All", so code that needs the region has to wait for that.
    EXPECT_EQ(center.AALabel, "All");
    EXPECT_FALSE(center.AALabelStored());
    test::pump_until(engine, [&] { return center.AALabelStored(); });
    EXPECT_EQ(center.AALabel, "BR");
    EXPECT_EQ(prefs->get_string("AALabel"), "BR");
  }
  // Without this the second center would take "BR" from the store and never probe.
  prefs->delete_key("AALabel");
  test::TempDir empty;
  empty.write("resources/placeholder.txt", "x");
  engine::Assets assets(empty.path());
  MusicCenter center(prefs.get(), &secure, dir.path());
  test::pump_until(engine, [&] { return center.AALabelStored(); });
  // When no probe finds its asset, "All" is stored as well, so the next start doesn't need to
  // probe again.
  EXPECT_EQ(prefs->get_string("AALabel"), "All");
}

// The shipped pack.

TEST_F(MusicCenterTest, ShippedCatalogueEverySongHasAudioChartAndCoverThatResolve) {
  engine::Assets assets(test::PackRoot());
  // A stored label keeps the region probes out of this test.
  prefs->set_string("AALabel", "All");
  MusicCenter center(prefs.get(), &secure, dir.path());
  center.InitLoadingInfo(nullptr);
  ASSERT_GE(center.MusicList_.size(), 40u);
  const std::string base = assets.pack().web_base_url();
  // Turns a web address back into a file below the pack's web folder by cutting off the base, so
  // the files are checked without fetching them. An address with another base fails here and is
  // printed.
  auto web_file = [&](const std::string& url) {
    EXPECT_EQ(url.rfind(base, 0), 0u) << url;
    return std::filesystem::path(test::PackRoot()) / "web" / url.substr(base.size());
  };
  // Audio and chart are each looked up by their own address type: local ones as a package entry,
  // others as a web file. A song may mix the two.
  for (const auto& [id, info] : center.MusicList_) {
    const MusicClipInfo& clip = center.clipInfos.at(id);
    if (clip.addressType == AddressType::Local)
      EXPECT_NE(assets.pack().find_package(clip.AddressablePath), nullptr) << id << " " << clip.AddressablePath;
    else
      EXPECT_TRUE(std::filesystem::is_regular_file(web_file(clip.HttpPath))) << id << " " << clip.HttpPath;
    const MusicJsonInfo& chart = center.jsonInfos.at(id);
    if (chart.addressType == AddressType::Local)
      EXPECT_NE(assets.pack().find_package(chart.LocalPath), nullptr) << id << " " << chart.LocalPath;
    else
      EXPECT_TRUE(std::filesystem::is_regular_file(web_file(chart.HttpPath))) << id << " " << chart.HttpPath;
    EXPECT_TRUE(std::filesystem::is_regular_file(web_file(center.covers.at(id).HttpPath))) << id;
  }
  // The three songs shipped in the LocalSongs package come from it.
  EXPECT_EQ(center.clipInfos.at("EN108").addressType, AddressType::Local);
  EXPECT_EQ(center.clipInfos.at("EN108").AddressablePath, "LocalSongs/bgm/EN108");
}

// Clip release.

class ClipReleaseTest : public MusicCenterTest {
 protected:
  // The clips are put straight into the loader's map, so nothing is downloaded and no use time is
  // recorded; each test sets the times it needs. One short silent clip serves for the three ids,
  // as only its presence matters.
  void SetUp() override {
    MusicCenterTest::SetUp();
    center = Build(test::NumberedSongs(3));
    auto clip = engine::make_clip("c", 8000, 1, std::vector<float>(8, 0.0f));
    for (const char* id : {"EN001", "EN002", "EN003"}) center->ClipLoader_->Clips[id] = clip;
  }
  std::unique_ptr<MusicCenter> center;
};

// Two conditions have to meet: the clip must be unused for more than 10 s, and a check must come
// round. Of three clips with the same use time, only EN002 is neither selected nor claimed by a
// hook, so only it may go.
TEST_F(ClipReleaseTest, UnusedPreloadGoesAtTheFirstCheckMoreThanTenSecondsAfterItsLoad) {
  prefs->set_string("SelectedMusic", "EN001");
  center->SetUseTime("EN001");
  center->SetUseTime("EN002");
  center->SetUseTime("EN003");
  center->hooks.InUse.push_back([](const std::string& id) { return id == "EN003"; });  // next song of a screen
  center->AUTO_CHECK_DELAY = 60;
  center->OpenSmartRelease();  // first check at once: nothing is 10 s old
  engine.step();
  EXPECT_TRUE(center->ClipLoader_->HasClip("EN002"));
  // Old enough after 10 s, but the routine's next check only comes 60 s after the first.
  test::pump_until(engine, [&] { return engine.time().time_sec >= 59.0; });
  // The clip is due for release but still loaded, which shows that time alone frees nothing until
  // the next check runs.
  EXPECT_TRUE(center->NeedRelease("EN002"));
  EXPECT_TRUE(center->ClipLoader_->HasClip("EN002"));
  test::pump_until(engine, [&] { return !center->ClipLoader_->HasClip("EN002"); });
  EXPECT_GE(engine.time().time_sec, 60.0);
  // A second of room after the 60 s mark covers the half-second frames of the clock.
  EXPECT_LT(engine.time().time_sec, 61.0);
  // The use time goes together with the clip, so a later load starts with a new one.
  EXPECT_FALSE(center->clipUseTimeDictionary.count("EN002"));
  EXPECT_TRUE(center->ClipLoader_->HasClip("EN001"));  // selected
  EXPECT_TRUE(center->ClipLoader_->HasClip("EN003"));  // in use by a screen
}

TEST_F(ClipReleaseTest, ClipWithoutUseTimeIsNeverReleased) {
  clock.advance(100);
  // The step makes the engine take in the 100 s; advancing the clock alone may not show in the
  // engine's time.
  engine.step();
  // Called directly instead of through the routine. The clip is far older than 10 s by now, but
  // without a recorded use time there is nothing to measure from, so it stays.
  center->ReleaseCheck();
  EXPECT_TRUE(center->ClipLoader_->HasClip("EN002"));
  EXPECT_FALSE(center->NeedRelease("EN002"));
}

}  // namespace
}  // namespace cadenza
