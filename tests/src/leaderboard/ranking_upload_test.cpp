/*
 * Tests the player's own record, userPoint.json, and the limit on how often it is written. Upload
 * collects name, points, country and avatar from the secure store, fills gaps with defaults,
 * writes the record and then notes the time in the plain preferences under date_last_uploaded.
 * AllowToUpload compares that stored time with the current one. The fixture opens real stores in a
 * temporary folder and supplies the clock, so a test moves time by assigning `now`.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/storage/storage.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/core/static_utlis.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using namespace std::chrono;

const TimePoint kStart = sys_days{year{2026} / December / 18} + hours{21} + minutes{30};

// A real preference database in a temporary folder and a clock the test moves.
class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Storage::open(dir.path());
    // The clock reads `now` through the captured `this`, so a later assignment takes effect at
    // once.
    StaticUtlis::SetClock([this] { return now; });
  }
  void TearDown() override {
    // The installed clock points into this fixture and has to be removed before the fixture is
    // destroyed, or later code would read a dead object.
    StaticUtlis::SetClock({});
    engine::Storage::close();
  }
  std::string Record() const { return test::TempDir::read(dir / "userPoint.json"); }

  test::TempDir dir;
  TimePoint now = kStart;
  RankingDataManager ranking{dir.path()};
};

TEST_F(UploadTest, RecordKeysInOrderWithTheirFormats) {
  auto& secure = engine::Storage::secure();
  secure.set_string("userName", "Lua");
  secure.set_int("totalPoint", 4500);
  secure.set_int("weekTotalPoint", 300);
  secure.set_int("monthTotalPoint", 1200);
  secure.set_string("rankingCountry", "BR");
  ASSERT_TRUE(ranking.Upload());
  const std::string id = RankingDataManager::UserId();
  // Compared as raw text because parsing would lose the order of the keys. The record's date has
  // its time set to midnight, while the stored upload time keeps 21:30:00. No avatar was stored,
  // so head falls back to TR008.
  EXPECT_EQ(Record(), "{\"userId\":\"" + id +
                          "\",\"userName\":\"Lua\",\"totalPoint\":4500,\"weekPoint\":300,\"monthPoint\":1200,"
                          "\"date\":\"12/18/2026 00:00:00\",\"country\":\"BR\",\"head\":\"TR008\",\"isVip\":true}\n");
  EXPECT_EQ(engine::Storage::prefs().get_string("date_last_uploaded"), "12/18/2026 21:30:00");
}

TEST_F(UploadTest, DefaultsForAFreshPlayer) {
  ASSERT_TRUE(ranking.Upload());
  const std::string id = RankingDataManager::UserId();
  auto j = nlohmann::json::parse(Record());
  EXPECT_EQ(j["userName"], RankingDataManager::DefaultUserName(id));
  EXPECT_EQ(j["totalPoint"], 0);
  EXPECT_EQ(j["country"], "Aearth") << "no stored country and no detected region";
  EXPECT_EQ(j["head"], "TR008");
}

TEST_F(UploadTest, WrittenAtMostOnceEveryThreeMinutes) {
  struct Step {
    seconds after_start;
    bool writes;
  };
  // The three minutes run from the last write, and refused attempts do not extend them. After the
  // write at 180 s, 359 s is 179 s later and refused, and 360 s is allowed.
  const Step steps[] = {
      {seconds{0}, true},  {seconds{90}, false}, {seconds{179}, false}, {seconds{180}, true},
      {seconds{359}, false}, {seconds{360}, true},
  };
  long long lastWritten = -1;
  for (const auto& s : steps) {
    now = kStart + s.after_start;
    // The elapsed seconds serve as the score, so the file itself tells which step wrote it.
    engine::Storage::secure().set_int("totalPoint", static_cast<int>(s.after_start.count()));
    EXPECT_EQ(ranking.Upload(), s.writes) << s.after_start.count() << " s";
    if (s.writes) lastWritten = s.after_start.count();
    // The file holds the points of the last write.
    EXPECT_EQ(nlohmann::json::parse(Record())["totalPoint"], lastWritten) << s.after_start.count() << " s";
  }
}

TEST_F(UploadTest, ThrottleReadsTheStoredTime) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool allowed;
  };
  // The clock stands at 21:30:00 throughout. Exactly three minutes is enough. An unreadable or
  // future time does not block either, so a device clock that was set back cannot hold uploads up
  // until the old time is reached.
  const Case cases[] = {
      {"nothing stored", std::nullopt, true},
      {"2.99 minutes ago", "12/18/2026 21:27:01", false},
      {"3 minutes ago", "12/18/2026 21:27:00", true},
      {"yesterday", "12/17/2026 21:30:00", true},
      {"unreadable", "18.12.2026 21:29", true},
      {"in the future", "12/19/2026 09:00:00", true},
  };
  test::LogCapture log;
  for (const auto& c : cases) {
    if (c.stored)
      engine::Storage::prefs().set_string("date_last_uploaded", *c.stored);
    else
      engine::Storage::prefs().delete_key("date_last_uploaded");
    EXPECT_EQ(ranking.AllowToUpload(), c.allowed) << c.name;
  }
  EXPECT_TRUE(log.contains("lies in the future")) << log.text();
}

// Both managers share the same preferences. A time remembered by the failed attempt would make the
// upload through `ranking` fall under the limit.
TEST_F(UploadTest, FailedWriteIsReportedAndNotRemembered) {
  dir.write("blocker", "a file where the folder should be");
  RankingDataManager bad{dir / "blocker"};
  test::LogCapture log;
  EXPECT_FALSE(bad.Upload());
  EXPECT_TRUE(log.contains("userPoint.json 写入失败")) << log.text();
  EXPECT_FALSE(engine::Storage::prefs().has_key("date_last_uploaded"));
  // The next attempt is not held back by the failed one.
  EXPECT_TRUE(ranking.Upload());
}

TEST(UserIdentity, ShortDeviceIdsGetTheDefaultId) {
  struct Case {
    const char* device;
    const char* id;
    const char* name;
  };
  // An id needs at least four characters, otherwise the default one is used. The name takes the
  // first four characters, not bytes: ñ fills two bytes in UTF-8, so a cut after four bytes would
  // give "ñan".
  const Case cases[] = {
      {"", "123456789", "Player-1234"},
      {"abc", "123456789", "Player-1234"},
      {"abcd", "abcd", "Player-abcd"},
      {"0b5a370a1ebbc6f7", "0b5a370a1ebbc6f7", "Player-0b5a"},
      {"ñandú-7", "ñandú-7", "Player-ñand"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RankingDataManager::UserId(c.device), c.id) << c.device;
    EXPECT_EQ(RankingDataManager::DefaultUserName(RankingDataManager::UserId(c.device)), c.name) << c.device;
  }
}

TEST_F(UploadTest, SelfInfoComesFromTheStores) {
  auto& secure = engine::Storage::secure();
  ranking.LoadSelfInfo();
  EXPECT_EQ(ranking.selfInfo.userId, RankingDataManager::UserId());
  EXPECT_EQ(ranking.selfInfo.userName, RankingDataManager::DefaultUserName(ranking.selfInfo.userId));
  EXPECT_EQ(ranking.selfInfo.head, "TR008");
  EXPECT_EQ(ranking.selfInfo.country, "Aearth");
  EXPECT_TRUE(ranking.selfInfo.isVip);
  secure.set_string("userName", "Mei");
  secure.set_string("rankingCountry", "JP");
  secure.set_string("rankingAvatar", "EN004");
  secure.set_int("totalPoint", 777);
  // Loading again has to replace the fallbacks filled in by the first call with the values stored
  // since.
  ranking.LoadSelfInfo();
  EXPECT_EQ(ranking.selfInfo.userName, "Mei");
  EXPECT_EQ(ranking.selfInfo.country, "JP");
  EXPECT_EQ(ranking.selfInfo.head, "EN004");
  EXPECT_EQ(ranking.selfInfo.totalPoint, 777);
}

}  // namespace
}  // namespace cadenza
