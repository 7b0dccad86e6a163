/*
 * Tests how the score files for a period are written, parsed, set aside when they are corrupt, and
 * loaded through a callback. The plain file tests call the manager directly and compare exact
 * bytes on disk. The load tests add an engine and pump it until the returned task is done, and
 * they look at what the callback recorded only after that.
 */
#include "src/leaderboard/ranking_data_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

class PeriodFileTest : public ::testing::Test {
 protected:
  // Declared before `ranking`, whose initialiser calls dir.path(); members are built in
  // declaration order.
  test::TempDir dir;
  RankingDataManager ranking{dir.path()};
};

TEST_F(PeriodFileTest, RoundTripWritesOneObjectAndALineBreak) {
  EXPECT_FALSE(ranking.HasScore("weekscore"));
  ASSERT_TRUE(ranking.SaveWeekOrMonthScore("weekscore", std::map<std::string, int>{{"EN001", 0}, {"BR008", 1161}}));
  EXPECT_TRUE(ranking.HasScore("weekscore"));
  EXPECT_FALSE(ranking.HasScore("monthscore"));
  // std::map iterates in key order, so BR008 comes first although EN001 was given first. A score
  // of 0 is written like any other.
  EXPECT_EQ(test::TempDir::read(dir / "weekscore.json"), "{\"BR008\":1161,\"EN001\":0}\n");
  auto back = ranking.ReadScore("weekscore");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (std::map<std::string, int>{{"EN001", 0}, {"BR008", 1161}}));
}

TEST_F(PeriodFileTest, TextFormReplacesEarlierContent) {
  ASSERT_TRUE(ranking.SaveWeekOrMonthScore("monthscore", std::string("{\"EN001\":5,\"EN002\":6}\n")));
  // The second text is shorter than the first, so bytes left over from the earlier content would
  // show up in the exact comparison.
  ASSERT_TRUE(ranking.SaveWeekOrMonthScore("monthscore", std::string("{\"EN001\":7}\n")));
  EXPECT_EQ(test::TempDir::read(dir / "monthscore.json"), "{\"EN001\":7}\n");
}

TEST_F(PeriodFileTest, UnwritableFolderFailsAndLogs) {
  // A regular file takes the place of a parent folder, so nothing can be created beneath it.
  dir.write("blocker", "a file where the folder should be");
  RankingDataManager bad{dir / "blocker" / "sub"};
  test::LogCapture log;
  EXPECT_FALSE(bad.SaveWeekOrMonthScore("weekscore", std::map<std::string, int>{{"EN001", 1}}));
  EXPECT_TRUE(log.contains("weekscore.json 写入失败")) << log.text();
}

// An empty object is valid and negative scores pass. A quoted "3" and 1.5 are refused rather than
// converted, and 99999999999 is refused because it exceeds a 32-bit int.
TEST(PeriodFileParse, OnlyObjectsOfIntegersAreScores) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"{}", true},
      {"{\"EN001\":3}\n", true},
      {"{\"EN001\":-3}", true},
      {"", false},
      {"{\"EN001\":", false},
      {"[1,2]", false},
      {"{\"EN001\":\"3\"}", false},
      {"{\"EN001\":1.5}", false},
      {"{\"EN001\":99999999999}", false},
      {"null", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RankingDataManager::ParseScore(c.text).has_value(), c.ok) << c.text;
}

TEST_F(PeriodFileTest, CorruptFileReadsAsNothingAndIsSetAsideIntact) {
  dir.write("weekscore.json", "{\"EN001\":12,");
  test::LogCapture log;
  EXPECT_FALSE(ranking.ReadScore("weekscore"));
  EXPECT_TRUE(log.contains("weekscore.json 不是歌曲分数的 JSON 对象")) << log.text();
  // A failed read leaves the file where it is. Setting it aside is a separate call that frees the
  // name and keeps the broken bytes under ".corrupt".
  ASSERT_TRUE(ranking.SetAsideScore("weekscore"));
  EXPECT_FALSE(ranking.HasScore("weekscore"));
  EXPECT_EQ(test::TempDir::read(dir / "weekscore.json.corrupt"), "{\"EN001\":12,");
}

class LoadScoreTest : public PeriodFileTest {
 protected:
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::WebClient client;
};

TEST_F(LoadScoreTest, ExistingFileReachesSuccessOnTheMainThread) {
  ranking.SaveWeekOrMonthScore("weekscore", std::map<std::string, int>{{"EN001", 40}});
  // A list rather than a single string, so that a second call of the callback would make the
  // comparison fail.
  std::vector<std::string> seen;
  auto task = ranking.LoadScore("weekscore", [&](const std::string& text) { seen.push_back(text); });
  test::pump_until_done(engine, task);
  EXPECT_EQ(seen, std::vector<std::string>{"{\"EN001\":40}\n"});
  ASSERT_TRUE(task.result().ok());
}

TEST_F(LoadScoreTest, DataFolderWithBlanksAndHashInItsName) {
  // This folder is not created by the test, so saving has to succeed without it being there
  // beforehand. In a URL an unescaped '#' starts the fragment, so a path used that way would be
  // cut short.
  RankingDataManager odd{dir / "my data #1"};
  ASSERT_TRUE(odd.SaveWeekOrMonthScore("monthscore", std::map<std::string, int>{{"EN002", 7}}));
  std::string seen;
  auto task = odd.LoadScore("monthscore", [&](const std::string& text) { seen = text; });
  test::pump_until_done(engine, task);
  EXPECT_EQ(seen, "{\"EN002\":7}\n");
}

// weekscore is never written and stands for the missing file, while monthscore exists but does not
// parse. The log is captured anew in each round, so one round's message cannot satisfy the other's
// check.
TEST_F(LoadScoreTest, MissingOrCorruptFileNeverCallsSuccess) {
  dir.write("monthscore.json", "not json");
  for (const std::string name : {"weekscore", "monthscore"}) {
    test::LogCapture log;
    bool called = false;
    auto task = ranking.LoadScore(name, [&](const std::string&) { called = true; });
    test::pump_until_done(engine, task);
    EXPECT_FALSE(called) << name;
    EXPECT_FALSE(task.result().ok()) << name;
    if (name == "weekscore")
      EXPECT_TRUE(log.contains("fail  Error")) << log.text();
    else
      EXPECT_TRUE(log.contains("monthscore.json 不是歌曲分数的 JSON 对象")) << log.text();
  }
}

}  // namespace
}  // namespace cadenza
