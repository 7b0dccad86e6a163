/*
 * Follows the leaderboard's boards from protobuf file to JSON text to table rows, and checks which
 * file they come from. The first tests call the two conversions directly; BoardFileTest puts a
 * built-in and a downloaded file side by side and calls Load; DownloadRankingListTest runs the
 * complete task on the real pack, with or without a remote store. Test boards carry a tag in their
 * ids, so FirstId on one text tells both the source file and the board.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/platform_access/my_tencent_cloud_tool.hpp"
#include "src/shell/game_manager.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using PianoBillboardHttpServer::BillboardData;
using PianoBillboardHttpServer::BillboardInfo;
using PianoBillboardHttpServer::UserInfo;

// Only the id and the points vary; the user name is derived from the id, and the rest is fixed so
// that expected texts can be written out.
UserInfo Entry(const std::string& id, int total, int month, int week) {
  UserInfo u;
  u.set_userid(id);
  u.set_username("N" + id);
  u.set_totalpoint(total);
  u.set_monthpoint(month);
  u.set_weekpoint(week);
  u.set_datetime("2026-12-20");
  u.set_country("BR");
  u.set_head("EN001");
  return u;
}

// One entry per board, told apart by id; `updateTime` as given.
BillboardData Boards(const std::string& tag, const std::string& updateTime) {
  BillboardData d;
  *d.mutable_totalbillboard()->add_userrecordlist() = Entry(tag + "-all", 30, 2, 1);
  *d.mutable_monthbillboard()->add_userrecordlist() = Entry(tag + "-month", 20, 3, 1);
  *d.mutable_weekbillboard()->add_userrecordlist() = Entry(tag + "-week", 10, 2, 4);
  d.set_updatetime(updateTime);
  return d;
}

// The at() calls throw on an empty board or a missing key, so a wrong text fails the test instead
// of comparing as an empty id.
std::string FirstId(const std::string& text) { return nlohmann::json::parse(text).at(0).at("UserID"); }

TEST(BoardTexts, KeysInRecordOrderAndAbsentBoardsAsEmptyArrays) {
  BillboardData d;
  UserInfo u = Entry("p1", 96004, 5, 7);
  u.set_isvip(true);
  *d.mutable_totalbillboard()->add_userrecordlist() = u;
  d.mutable_monthbillboard();  // present but empty; the week board is absent
  auto texts = RankingDataManager::BoardTexts(d);
  ASSERT_EQ(texts.size(), 3u);
  // Compared as raw text: parsing it first would hide the key order, which is part of what is
  // checked.
  EXPECT_EQ(texts[0],
            "[{\"UserID\":\"p1\",\"UserName\":\"Np1\",\"TotalPoint\":96004,\"MonthPoint\":5,\"WeekPoint\":7,"
            "\"Datetime\":\"2026-12-20\",\"Country\":\"BR\",\"Head\":\"EN001\",\"IsVIP\":true}]");
  // Index 1 is the absent week board and index 2 the month board without rows; both become an
  // empty array, so the list has three entries either way.
  EXPECT_EQ(texts[1], "[]");
  EXPECT_EQ(texts[2], "[]");
}

// The message holds the boards as all, month, week, but the texts are ordered all, week, month.
// Code that indexes the texts by field order would swap week and month.
TEST(BoardTexts, WeekIsIndexOneFromFieldThreeAndMonthIndexTwoFromFieldTwo) {
  auto texts = RankingDataManager::BoardTexts(Boards("x", ""));
  EXPECT_EQ(FirstId(texts[0]), "x-all");
  EXPECT_EQ(FirstId(texts[1]), "x-week");
  EXPECT_EQ(FirstId(texts[2]), "x-month");
}

TEST(RankingInfos, KeysMatchWhateverTheirCase) {
  // The second row has a number written as a string, a number too large for a 32-bit int, a 1 in
  // place of true, and a null. None is converted or cut down; each field keeps its default.
  auto rows = ReadRankingInfos(
      R"([{"userid":"a","USERNAME":"Ann","totalpoint":5,"weekPoint":6,"MONTHPOINT":7,"country":"JP","head":"EN002","isvip":true},
          {"UserID":"b","TotalPoint":"12","WeekPoint":99999999999,"IsVIP":1,"Country":null},
          3,
          {}])");
  ASSERT_TRUE(rows);
  // Four elements give three rows: the bare 3 is dropped, while {} is an object and becomes a row
  // of defaults.
  ASSERT_EQ(rows->size(), 3u) << "the element that is no object is skipped";
  const RankingInfo& a = (*rows)[0];
  EXPECT_EQ(a.userId, "a");
  EXPECT_EQ(a.userName, "Ann");
  EXPECT_EQ(a.totalPoint, 5);
  EXPECT_EQ(a.weekPoint, 6);
  EXPECT_EQ(a.monthPoint, 7);
  EXPECT_EQ(a.country, "JP");
  EXPECT_EQ(a.head, "EN002");
  EXPECT_TRUE(a.isVip);
  // Values of the wrong type keep the defaults.
  const RankingInfo& b = (*rows)[1];
  EXPECT_EQ(b.userId, "b");
  EXPECT_EQ(b.totalPoint, 0);
  EXPECT_EQ(b.weekPoint, 0);
  EXPECT_FALSE(b.isVip);
  EXPECT_EQ(b.country, "Aearth");
  EXPECT_EQ((*rows)[2], RankingInfo{});
  EXPECT_EQ(RankingInfo{}.ranking, 1000);
  EXPECT_EQ(RankingInfo{}.selfranking, 1000.0);
  // Anything but a well-formed array gives no value at all, as distinct from an empty list. The
  // last text is a JSON string that merely contains brackets.
  for (const char* bad : {"", "{}", "[1,", "null", "\"[]\""}) EXPECT_FALSE(ReadRankingInfos(bad)) << bad;
}

// A pack whose built-in board file is `builtIn` (none when null), and the data folder.
class BoardFileTest : public ::testing::Test {
 protected:
  // The placeholder file makes the pack folder exist even when there is no board file in it.
  void UsePack(const std::string* builtIn) {
    dir.write("pack/web/.keep", "");
    if (builtIn) dir.write("pack/resources/billboardData.bytes", *builtIn);
    // Created after the files are written, so the pack is complete when it is opened.
    assets = std::make_unique<engine::Assets>(dir / "pack");
  }
  // The same path that Load looks at when given Folder() and the name "billboardData".
  void Download(const std::string& bytes) { dir.write("data/rankingList/billboardData", bytes); }
  std::filesystem::path Folder() const { return dir / "data" / "rankingList"; }

  // Declared before the ranking manager, whose initialiser already uses this folder.
  test::TempDir dir;
  RankingDataManager ranking{dir / "data"};
  engine::ManualClock clock;
  engine::Engine engine{clock};
  std::unique_ptr<engine::Assets> assets;
  test::LogCapture log;
};

// The download wins only if it can be read and its time is strictly later than the built-in one.
// At 06:00 on the same day it wins; at the same 00:00:00 the pack's file stays, as it does when
// the download has no time.
TEST_F(BoardFileTest, TheNewerReadableFileGivesTheBoards) {
  const std::string builtIn = Boards("pack", "2026-12-21 00:00:00").SerializeAsString();
  struct Case {
    const char* name;
    std::optional<std::string> downloaded;
    const char* expectedTag;
  };
  const Case cases[] = {
      {"no download", std::nullopt, "pack"},
      {"newer download", Boards("dl", "2026-12-28 00:00:00").SerializeAsString(), "dl"},
      {"newer by the hour", Boards("dl", "2026-12-21 06:00:00").SerializeAsString(), "dl"},
      {"same time", Boards("dl", "2026-12-21 00:00:00").SerializeAsString(), "pack"},
      {"older download", Boards("dl", "2026-12-14").SerializeAsString(), "pack"},
      {"download without a time", Boards("dl", "").SerializeAsString(), "pack"},
      {"download that is no board file", std::string("\xff\xff\xff"), "pack"},
  };
  UsePack(&builtIn);
  for (const auto& c : cases) {
    // Removes the previous case's download, so each case sees only its own file.
    std::filesystem::remove_all(Folder());
    if (c.downloaded) Download(*c.downloaded);
    // Emptied so that a Load that builds nothing cannot pass on the boards of the case before.
    ranking.rankingList.clear();
    ASSERT_TRUE(ranking.Load("billboardData", Folder())) << c.name;
    ASSERT_EQ(ranking.rankingList.size(), 3u) << c.name;
    // Index 1 is the week board, so the id is "dl-week" or "pack-week" depending on the chosen
    // file.
    EXPECT_EQ(FirstId(ranking.rankingList[1]), std::string(c.expectedTag) + "-week") << c.name;
  }
  EXPECT_TRUE(log.contains("is not a board file; not used")) << log.text();
}

TEST_F(BoardFileTest, AReadableDownloadStandsInForABrokenBuiltInFile) {
  // The bytes announce field 1 with a length of 5, but only one byte follows, so parsing stops
  // short.
  const std::string broken = "\x0a\x05\x12";
  UsePack(&broken);
  // Even a download without a time is accepted here, because there is no readable built-in file to
  // compare it with.
  Download(Boards("dl", "").SerializeAsString());
  ASSERT_TRUE(ranking.Load("billboardData", Folder()));
  EXPECT_EQ(FirstId(ranking.rankingList[2]), "dl-month");
  EXPECT_TRUE(log.contains("built-in board file billboardData is not a board file")) << log.text();
}

TEST_F(BoardFileTest, NoReadableFileKeepsTheBoardsThereWere) {
  UsePack(nullptr);
  // Placeholder texts that Load could not have produced, so any rebuild or clearing would show.
  ranking.rankingList = {"[1]", "[2]", "[3]"};
  EXPECT_FALSE(ranking.Load("billboardData", Folder()));
  EXPECT_EQ(ranking.rankingList, (std::vector<std::string>{"[1]", "[2]", "[3]"}));
  EXPECT_TRUE(log.contains("built-in board file billboardData not found")) << log.text();
}

TEST_F(BoardFileTest, GetRankingListNamesTheBoardsExactly) {
  BillboardData d = Boards("pack", "");
  // Without its week board the file still loads, and "Week" must answer with an empty array. That
  // is a different result from the missing value an unknown name gives.
  d.clear_weekbillboard();
  const std::string builtIn = d.SerializeAsString();
  UsePack(&builtIn);
  // Asking before Load gives no value rather than reading past an empty list.
  EXPECT_FALSE(ranking.GetRankingList("Week")) << "boards not built yet";
  ASSERT_TRUE(ranking.Load("billboardData", Folder()));
  struct Case {
    const char* type;
    std::optional<std::string> firstId;  // "" = the empty board
  };
  // Names are matched with their exact case: "All" is a board, "all" is not.
  const Case cases[] = {{"All", "pack-all"}, {"Week", ""},        {"Month", "pack-month"},
                        {"all", std::nullopt}, {"", std::nullopt}, {"Total", std::nullopt}};
  for (const auto& c : cases) {
    auto text = ranking.GetRankingList(c.type);
    ASSERT_EQ(text.has_value(), c.firstId.has_value()) << c.type;
    // Unknown names end here; the presence check above has already judged them.
    if (!text) continue;
    if (c.firstId->empty())
      EXPECT_EQ(*text, "[]") << c.type;
    else
      EXPECT_EQ(FirstId(*text), *c.firstId) << c.type;
  }
  EXPECT_EQ(*ranking.GetRankingList("All"), ranking.rankingList[0]) << "keys keep their order";
}

// The service as the hall starts it: the real pack, with and without the remote storage.
class DownloadRankingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetSingleton();
    // The storage tool is a process-wide singleton, so it is reset before and after each test; a
    // store configured by one test must not serve the next.
    MyTencentCloudTool::Instance().Init(CosConfig{});  // no credentials: no transfers
  }
  void TearDown() override {
    MyTencentCloudTool::Instance().Init(CosConfig{});
    GameManager::ResetSingleton();
  }
  engine::Result<engine::Unit> Run() {
    auto task = ranking.DownloadRankingList();
    // The task advances with the engine's frames, so the engine is pumped until the task has
    // finished.
    test::pump_until_done(engine, task);
    return task.result();
  }

  test::TempDir dir;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::WebClient web;
  engine::Assets assets{std::filesystem::path(CADENZA_SOURCE_DIR) / "content" / "pack"};
  RankingDataManager ranking{dir.path()};
  test::LogCapture log;
};

TEST_F(DownloadRankingListTest, BuildsThreeBoardsOf150FromThePack) {
  ASSERT_TRUE(Run().ok());
  // The flag is set even though nothing was transferred: it marks the boards as ready, whichever
  // file they came from.
  EXPECT_TRUE(GameManager::Instance()->downloadRankingList);
  EXPECT_TRUE(log.contains("downloading")) << log.text();
  ASSERT_EQ(ranking.rankingList.size(), 3u);
  for (const auto& text : ranking.rankingList) EXPECT_EQ(ReadRankingInfos(text)->size(), 150u);
  // The week board is ordered by week points, the month board by month points.
  auto week = *ReadRankingInfos(ranking.rankingList[1]);
  auto month = *ReadRankingInfos(ranking.rankingList[2]);
  // Starts at 1 because each row is compared with the one before it; equal points are allowed.
  for (std::size_t i = 1; i < 150; ++i) {
    EXPECT_GE(week[i - 1].weekPoint, week[i].weekPoint) << i;
    EXPECT_GE(month[i - 1].monthPoint, month[i].monthPoint) << i;
  }
}

TEST_F(DownloadRankingListTest, ANewerBoardFileFromRemoteStorageIsUsed) {
  test::HttpServer server;
  // Dated far ahead of the pack's own file, so that the comparison of times picks the download.
  const std::string newer = Boards("remote", "2099-01-01 00:00:00").SerializeAsString();
  // The path is the key prefix "rank/" followed by the file name, as configured below.
  server.route("GET", "/rank/billboardData", test::HttpResponse{.status = 200, .body = newer});
  CosConfig c;
  c.appId = "1250000000";
  c.secretId = "AKIDtest";
  c.secretKey = "secret-key-for-tests-only-000000";
  c.bucket = "rank";
  c.keyPrefix = "rank/";
  c.endpoint = server.url("");
  MyTencentCloudTool::Instance().Init(c);
  ASSERT_TRUE(Run().ok());
  EXPECT_TRUE(log.contains("download complete")) << log.text();
  // The file is stored byte for byte in the data folder, where Load then finds it next to the
  // built-in one.
  EXPECT_EQ(test::TempDir::read(dir / "rankingList" / "billboardData"), newer);
  EXPECT_EQ(FirstId(ranking.rankingList[1]), "remote-week");
}

TEST_F(DownloadRankingListTest, AnUnreachableStoreStillGivesThePackBoards) {
  CosConfig c;
  c.secretId = "AKIDtest";
  c.secretKey = "secret-key-for-tests-only-000000";
  c.bucket = "rank";
  // A local port where no server is expected, so the transfer fails without leaving the machine.
  c.endpoint = "http://127.0.0.1:9";
  MyTencentCloudTool::Instance().Init(c);
  // A failed transfer is not a failed task: the result is still ok and the boards come from the
  // pack, recognisable by their 150 rows.
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(ReadRankingInfos(ranking.rankingList[0])->size(), 150u);
}

}  // namespace
}  // namespace cadenza
