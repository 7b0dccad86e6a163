/*
 * Exercises the clip loader end to end: shared and failed downloads, the disk cache with its
 * repair and eviction, package songs and file addresses. Requests are started through one helper
 * that turns callbacks into strings, then the engine is pumped until the tasks finish. The tests
 * compare that event list with the server's request count, the files on disk and the loader's own
 * state. Loaders share nothing but the data folder, so a second loader on the same folder stands
 * for the next run of the program.
 */
#include "src/content/clip_loader.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "tests/src/content/content_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace cadenza {
namespace {

using test::HttpResponse;

class ClipLoaderTest : public test::ContentTest {
 protected:
  // The base class is constructed first, so the data folder already exists when its path is passed
  // here.
  ClipLoader loader{data.path()};
  std::vector<std::string> events;

  // The 7 handed to the loader comes back as the float of the second callback, hence "ok2:7" in
  // the expected events. The name is captured by copy because callbacks can run during pumping,
  // after this function has returned.
  engine::Task<engine::Unit> Request(const MusicClipInfo& info, const std::string& who) {
    return loader.LoadClipAsync(
        info, [this, who](const engine::ClipPtr& c) { events.push_back(who + ":ok:" + c->name()); },
        [this, who](const engine::ClipPtr&, float t) { events.push_back(who + ":ok2:" + std::to_string(int(t))); }, 7,
        [this, who] { events.push_back(who + ":fail"); });
  }
};

TEST_F(ClipLoaderTest, TwoRequestsInOneFrameShareOneDownloadAndBothGetTheClip) {
  server.route("GET", "/bgm/S0001.mp3", HttpResponse{.body = mp3, .delay_ms = 100});  // slow
  auto a = Request(Clip("S0001"), "a");
  auto b = Request(Clip("S0001"), "b");
  // The second request joined the pending entry instead of adding its own.
  EXPECT_EQ(loader.httpState.size(), 1u);
  test::pump_until(engine, [&] { return a.done() && b.done(); });
  EXPECT_EQ(Requests("/bgm/S0001.mp3"), 1u);
  // The order matters too: both callbacks of the first request run before those of the second.
  EXPECT_EQ(events, (std::vector<std::string>{"a:ok:S0001", "a:ok2:7", "b:ok:S0001", "b:ok2:7"}));
  EXPECT_TRUE(loader.HasClip("S0001"));
  EXPECT_TRUE(loader.httpState.empty());
  // Held now: answered at once, no request.
  auto c = Request(Clip("S0001"), "c");
  EXPECT_TRUE(c.done());
  EXPECT_EQ(Requests("/bgm/S0001.mp3"), 1u);
}

// S0404 has no route at first, so the download fails. The second request's task still finishes,
// but none of its callbacks run.
TEST_F(ClipLoaderTest, FailedDownloadTellsOnlyTheFirstRequestAndTheNextOneStartsAfresh) {
  test::LogCapture log;
  auto a = Request(Clip("S0404"), "a");
  auto b = Request(Clip("S0404"), "b");
  test::pump_until(engine, [&] { return a.done() && b.done(); });
  EXPECT_EQ(events, std::vector<std::string>{"a:fail"});
  EXPECT_TRUE(log.contains("加载音乐失败:S0404"));
  EXPECT_TRUE(loader.httpState.empty());
  server.route("GET", "/bgm/S0404.mp3", HttpResponse{.body = mp3});
  auto c = Request(Clip("S0404"), "c");
  test::pump_until_done(engine, c);
  EXPECT_EQ(events.back(), "c:ok2:7");
  // One request was shared by a and b, and one came from c, so a failure is not remembered as an
  // answer.
  EXPECT_EQ(Requests("/bgm/S0404.mp3"), 2u);
}

TEST_F(ClipLoaderTest, ConnectionCutMidBodyFailsAndLeavesNoCacheFile) {
  server.route("GET", "/bgm/S0002.mp3", HttpResponse{.body = mp3, .reset_mid_body = true});
  auto a = Request(Clip("S0002"), "a");
  test::pump_until_done(engine, a);
  EXPECT_EQ(events, std::vector<std::string>{"a:fail"});
  // A partial file left here could be taken for a cached song on a later run.
  EXPECT_FALSE(std::filesystem::exists(Clip("S0002").CachePath));
  EXPECT_TRUE(loader.playedMusicList.empty());
}

TEST_F(ClipLoaderTest, DownloadedAudioIsCachedWholeAndPlaysOfflineNextRun) {
  server.route("GET", "/bgm/S0003.mp3", HttpResponse{.body = mp3});
  test::pump_until_done(engine, Request(Clip("S0003"), "a"));
  const std::string cache = Clip("S0003").CachePath;
  EXPECT_EQ(cache, (data.path() / "Download/bgm/S0003.mp3").string());
  EXPECT_EQ(test::TempDir::read(cache), mp3);
  ASSERT_EQ(loader.playedMusicList.size(), 1u);
  EXPECT_TRUE(loader.playedMusicList[0].CreateTime.has_value());

  // Next run, server gone: the cached file plays.
  server.route("GET", "/bgm/S0003.mp3", HttpResponse{.status = 500});
  // A new loader holds no clips in memory, so it has to learn of the file through CheckInfoFile
  // and then read it from disk.
  ClipLoader next{data.path()};
  next.CheckInfoFile(Clip("S0003"));
  EXPECT_EQ(next.playedMusicList.size(), 1u);
  // Starts at 0 so that the 1 expected below can only come from the finished task.
  int result = 0;
  auto t = next.LoadClipAsync(Clip("S0003"));
  t.then([&](int r) { result = r; });
  test::pump_until_done(engine, t);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Requests("/bgm/S0003.mp3"), 1u);
}

TEST_F(ClipLoaderTest, EmptyOrCutCachedAudioIsDeletedAndFetchedFromTheWeb) {
  test::LogCapture log;
  server.route("GET", "/bgm/S0004.mp3", HttpResponse{.body = mp3});
  server.route("GET", "/bgm/S0005.mp3", HttpResponse{.body = mp3});
  data.write("Download/bgm/S0004.mp3", "");
  // Half of the file is present but does not decode, which is a different path from the empty file
  // above, as the two log messages show.
  data.write("Download/bgm/S0005.mp3", mp3.substr(0, mp3.size() / 2));
  for (const char* id : {"S0004", "S0005"}) {
    loader.CheckInfoFile(Clip(id));
    auto t = Request(Clip(id), id);
    test::pump_until_done(engine, t);
    EXPECT_EQ(events.back(), std::string(id) + ":ok2:7");
    EXPECT_EQ(Requests(std::string("/bgm/") + id + ".mp3"), 1u) << id;
    EXPECT_EQ(test::TempDir::read(Clip(id).CachePath), mp3) << id << ": the good copy replaces it";
  }
  EXPECT_TRUE(log.contains("cached audio of S0004 is empty"));
  EXPECT_TRUE(log.contains("cached audio of S0005 is unreadable"));
  // One record per song: fetching again must not leave a second entry for the bad copy.
  EXPECT_EQ(loader.playedMusicList.size(), 2u);
}

TEST_F(ClipLoaderTest, CacheKeepsTwentyFilesDroppingTheOldestSongNotInUse) {
  // 20 cached songs, S0100 the oldest, S0101 next; S0100 is in use.
  auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(100);
  for (int i = 0; i < 20; ++i) {
    std::string id = "S01" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    auto file = data.write("Download/bgm/" + id + ".mp3", mp3);
    // Write times are one hour apart, from 100 hours ago for S0100 to 81 hours ago for S0119, so
    // age alone fixes the order.
    std::filesystem::last_write_time(file, base + std::chrono::hours(i));
  }
  // Registered newest first, so S0100 at the front proves sorting by file time and not by order of
  // the calls.
  for (int i = 19; i >= 0; --i) loader.CheckInfoFile(Clip("S01" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
  ASSERT_EQ(loader.playedMusicList.size(), 20u);
  EXPECT_EQ(loader.playedMusicList.front().MusicId, "S0100");  // oldest first
  loader.isInUse = [](const std::string& id) { return id == "S0100"; };
  // Put in memory by hand to show that eviction drops the loaded clip together with its file.
  loader.Clips["S0101"] = engine::make_clip("S0101", 8000, 1, std::vector<float>(4, 0.0f));

  server.route("GET", "/bgm/S0200.mp3", HttpResponse{.body = mp3});
  // This is the 21st file. S0100 is oldest but in use, so S0101 goes and the count returns to 20.
  test::pump_until_done(engine, Request(Clip("S0200"), "a"));
  EXPECT_EQ(loader.playedMusicList.size(), 20u);
  EXPECT_TRUE(std::filesystem::exists(Clip("S0100").CachePath));
  EXPECT_FALSE(std::filesystem::exists(Clip("S0101").CachePath));
  EXPECT_FALSE(loader.HasClip("S0101"));
  EXPECT_EQ(loader.playedMusicList.back().MusicId, "S0200");
}

TEST_F(ClipLoaderTest, ReleaseDropsTheClipAndAPackageSongReloads) {
  engine::Assets assets(test::PackRoot());
  MusicInfo info = Info("EN108");
  MusicClipInfo local(info, "All", data.path(), server.url("/"));
  // Without this guard a change in the tables could turn the case into a web download.
  ASSERT_EQ(local.addressType, AddressType::Local);
  auto t = Request(local, "a");
  test::pump_until_done(engine, t);
  EXPECT_EQ(events.front(), "a:ok:EN108");
  // The loaded clip holds one reference on the package asset, and Release must give it back.
  EXPECT_EQ(assets.packages().ref_count("LocalSongs/bgm/EN108"), 1);
  loader.Release("EN108");
  EXPECT_FALSE(loader.HasClip("EN108"));
  EXPECT_EQ(assets.packages().ref_count("LocalSongs/bgm/EN108"), 0);
  EXPECT_TRUE(server.requests().empty());

  // A copy keeps the Local address type, so only the package lookup can fail.
  MusicClipInfo missing = local;
  missing.MusicId = "EN999";
  missing.AddressablePath = "LocalSongs/bgm/EN999";
  events.clear();
  test::pump_until_done(engine, Request(missing, "m"));
  EXPECT_EQ(events, std::vector<std::string>{"m:fail"});
}

TEST_F(ClipLoaderTest, FileAddressesGoThroughTheSamePath) {
  test::TempDir web;
  web.write("bgm/S0300.mp3", mp3);
  // The trailing slash makes the folder a base address that "bgm/S0300.mp3" can be joined to.
  MusicClipInfo info(Info("S0300"), "All", data.path(), engine::file_url(web.path().string()) + "/");
  EXPECT_EQ(info.HttpPath.rfind("file://", 0), 0u);
  test::pump_until_done(engine, Request(info, "f"));
  EXPECT_EQ(events.front(), "f:ok:S0300");
  EXPECT_EQ(test::TempDir::read(info.CachePath), mp3);
}

}  // namespace
}  // namespace cadenza
