// Live boards: the ranking data service with a billboard server set, against the real server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/settings.hpp"
#include "engine/storage/storage.hpp"
#include "src/leaderboard/protocol_factory.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/platform_access/my_tencent_cloud_tool.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/static_utlis.hpp"
#include "tests/server/board_process.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using namespace std::chrono;

// Wednesday 3 March 2027 on both sides: the game's clock and the server's test clock.
const auto kWednesday = sys_days{year{2027} / 3 / 3} + hours(12);

// Reads the id of the leading entry. at() throws on an empty board or a missing key, so a wrong
// answer fails the test instead of reading past the end.
std::string FirstId(const std::string& text) { return nlohmann::json::parse(text).at(0).at("UserID"); }

// Runs the game side inside the test and talks to a server over local HTTP. The two sides have
// separate clocks that start equal, so a test that moves one has to move the other by the same
// amount.
class LiveBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetSingleton();
    MyTencentCloudTool::Instance().Init(CosConfig{});  // no remote storage
    engine::Storage::open(dir.path());
    StaticUtlis::SetClock([this] { return now; });
    serverClock.Set(kWednesday);
    engine.register_scene("A", [](engine::Scene&) {});
    engine.load_scene_now("A");
  }
  void TearDown() override {
    StaticUtlis::SetClock({});
    engine::Storage::close();
    // Settings are global. Without this the next test would inherit the address of a server that
    // no longer runs.
    engine::Settings::set_current(engine::Settings{});
    GameManager::ResetSingleton();
  }
  void UseServer(uint16_t port) {
    engine::Settings s;
    // The port is known only once the server is up, so the address is put together at run time.
    s.set("billboard_base_url", "http://127.0.0.1:" + std::to_string(port) + "/");
    engine::Settings::set_current(s);
  }
  // Runs frames until the download task has finished, so callers can look at rankingList right
  // away.
  engine::Result<engine::Unit> Download() {
    auto task = ranking.DownloadRankingList();
    test::pump_until_done(engine, task);
    return task.result();
  }
  // Upload, then frames until its request to the server has been answered.
  bool UploadAndWait() {
    // The result tells only whether the local record was written. The request goes on afterwards
    // and its outcome is seen in the log, which is why a test can get true here with the server
    // down.
    const bool written = ranking.Upload();
    test::pump_until(engine, [&] { return web.in_flight() == 0 && (log.contains("own entry sent") || log.contains("own entry not sent")); });
    return written;
  }

  // Declared first because the server clock and the ranking manager are built from its path;
  // likewise `clock` comes before `engine`.
  test::TempDir dir;
  test::TestClock serverClock{dir / "server-clock"};
  TimePoint now = kWednesday;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::WebClient web;
  engine::Assets assets{test::PackDir()};
  RankingDataManager ranking{dir.path()};
  test::LogCapture log;
};

TEST_F(LiveBoardTest, TheBoardsComeFromTheServerAndAreKeptAsTheDownloadedFile) {
  test::BoardServer server(dir.path(), serverClock, "sqlite:" + (dir / "board.db").string());
  test::HttpClient client(server.port());
  // State 0 means the server accepted the entry; a refused one gives 1.
  ASSERT_EQ(test::SendUser(client, test::MakeUser("live-0001", 900, 300, 600)).state, 0);
  UseServer(server.port());

  ASSERT_TRUE(Download().ok());
  ASSERT_EQ(ranking.rankingList.size(), 3u);
  // Index 1 holds the week board. The one uploaded user is the sole entry, which proves that the
  // 150 built-in rows were not used.
  EXPECT_EQ(FirstId(ranking.rankingList[1]), "live-0001") << "the week board";
  EXPECT_EQ(nlohmann::json::parse(ranking.rankingList[1]).at(0).at("WeekPoint"), 300);
  EXPECT_EQ(nlohmann::json::parse(ranking.rankingList[0]).size(), 1u) << "not the pack's 150";
  auto kept = RankingDataManager::ParseBoardFile(test::TempDir::read(dir / "rankingList" / "billboardData"));
  ASSERT_TRUE(kept);
  // The time comes from the server's test clock, noon on that Wednesday, and not from the real
  // date.
  EXPECT_EQ(kept->updatetime(), "2027-03-03 12:00:00");
}

TEST_F(LiveBoardTest, WithTheServerDownTheBuiltInBoardsAreUsed) {
  // Starting a server and stopping it again yields a port that was just in use and on which
  // nothing answers now, so the connection fails without a guessed port number.
  uint16_t port;
  {
    test::BoardServer server(dir.path(), serverClock, "sqlite:" + (dir / "board.db").string());
    port = server.port();
    server.Stop();
  }
  UseServer(port);
  // An unreachable server does not make the download fail: the built-in boards step in and the
  // reason goes to the log.
  ASSERT_TRUE(Download().ok());
  EXPECT_EQ(nlohmann::json::parse(ranking.rankingList[0]).size(), 150u);
  EXPECT_TRUE(log.contains("billboard server boards not fetched")) << log.text();
}

TEST_F(LiveBoardTest, UploadSendsTheRecordWithAKeyThatOnlyThisInstallationHas) {
  test::BoardServer server(dir.path(), serverClock, "sqlite:" + (dir / "board.db").string());
  UseServer(server.port());
  auto& secure = engine::Storage::secure();
  secure.set_string("userName", "Lua");
  secure.set_int("totalPoint", 4500);
  secure.set_int("weekTotalPoint", 300);
  secure.set_int("monthTotalPoint", 1200);
  secure.set_string("rankingCountry", "BR");
  secure.set_string("rankingAvatar", "EN108");
  ASSERT_TRUE(UploadAndWait());
  EXPECT_TRUE(log.contains("own entry sent")) << log.text();

  const std::string id = RankingDataManager::UserId();
  test::HttpClient client(server.port());
  const auto boards = test::GetBillboard(client);
  const auto* e = test::FindUser(boards.weekbillboard(), id);
  // An assertion that ends the test, because the lines below dereference the pointer.
  ASSERT_NE(e, nullptr) << log.text();
  EXPECT_EQ(e->username(), "Lua");
  EXPECT_EQ(e->totalpoint(), 4500);
  EXPECT_EQ(e->weekpoint(), 300);
  EXPECT_EQ(e->monthpoint(), 1200);
  EXPECT_EQ(e->country(), "BR");
  EXPECT_EQ(e->head(), "EN108");
  // The first upload created this key and kept it in the secure store. It has to stay the same,
  // since the server ties the id to it.
  const std::string key = secure.get_string("board_key");
  EXPECT_EQ(key.size(), 32u);
  EXPECT_FALSE(log.contains(key)) << "the key is never logged";

  // Someone else writing this id is refused; the player's next upload, 3 minutes on, is not.
  serverClock.Advance(minutes(3));
  // Without this step the three-minute limit would refuse the second upload and UploadAndWait
  // would return false.
  now += minutes(3);
  // The id is right but the key is not, so the server refuses the entry with state 1.
  EXPECT_EQ(test::SendUser(client, test::MakeUser(id, 1, 0, 0), "a-key-from-somewhere-else").state, 1);
  secure.set_int("weekTotalPoint", 350);
  secure.set_int("totalPoint", 4550);
  ASSERT_TRUE(UploadAndWait());
  // Shows that the refused write did not lock the player out: the stored key is still accepted and
  // the new week points arrive.
  EXPECT_EQ(test::FindUser(test::GetBillboard(client).weekbillboard(), id)->weekpoint(), 350);
  EXPECT_EQ(secure.get_string("board_key"), key) << "made once";
}

TEST_F(LiveBoardTest, AFailedSendIsLoggedAndTheLocalRecordStands) {
  uint16_t port;
  {
    test::BoardServer server(dir.path(), serverClock, "sqlite:" + (dir / "board.db").string());
    port = server.port();
    server.Stop();
  }
  UseServer(port);
  ASSERT_TRUE(UploadAndWait());
  EXPECT_TRUE(log.contains("own entry not sent")) << log.text();
  // The record is written locally whatever becomes of the request.
  EXPECT_FALSE(test::TempDir::read(dir / "userPoint.json").empty());
}

}  // namespace
}  // namespace cadenza
