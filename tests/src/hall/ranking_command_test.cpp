// `cadenza ranking` run as a real process on a fresh data folder with the pack's board file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "board_messages/board_messages.hpp"
#include "src/leaderboard/ranking_rows.hpp"
#include "tests/support/run_cadenza.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

// Holds the parsed output of one run of the ranking command. RankingRun starts the process, reads
// one JSON object per line and splits the final summary line from the rows before it. The tests
// then check order, ranking numbers, the player's place and the standing against the rules the
// program itself uses.
struct Board {
  std::vector<nlohmann::json> rows;
  nlohmann::json last;
  int selfRow = -1;
};

// A bad exit status is recorded but does not stop the parsing. With no output the result has no
// rows, a null summary and selfRow -1, which also stands for a player who is not on the board.
Board RankingRun(const std::string& args, const test::TempDir& dir) {
  const test::CadenzaRun r = test::run_cadenza("ranking " + args + " --data-dir " + dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  Board b;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) b.rows.push_back(nlohmann::json::parse(line));
  if (b.rows.empty()) return b;
  b.last = b.rows.back();
  b.rows.pop_back();
  for (std::size_t i = 0; i < b.rows.size(); ++i)
    if (b.rows[i]["self"] == true) b.selfRow = static_cast<int>(i);
  return b;
}

TEST(RankingCommand, PrintsTheRowsInScreenOrderWithThePlayerPlaced) {
  test::TempDir dir;
  struct Case {
    const char* args;
    bool placed;
    std::size_t rows;
  };
  // Without --points the player has nothing to be placed by, so only the first case expects no row
  // of their own.
  const Case cases[] = {{"--board All", false, 100},
                        {"--board Week --points 4500", true, 100},
                        {"--board Month --points 100000000", true, 100},
                        {"--board All --points 20000", true, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Board b = RankingRun(c.args, dir);
    ASSERT_EQ(b.rows.size(), c.rows);
    ASSERT_TRUE(b.last.contains("standing"));
    EXPECT_EQ(b.selfRow >= 0, c.placed);
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
      EXPECT_EQ(b.rows[i]["ranking"], i + 1);
      if (i > 0) {
        EXPECT_GE(b.rows[i - 1]["points"], b.rows[i]["points"]) << "row " << i + 1;
      }
    }
    if (!c.placed) {
      EXPECT_EQ(b.last["standing"], 100.0) << "no points: the estimate";
      continue;
    }
    // Rows ahead have at least the player's points, the row after has fewer.
    const auto row = static_cast<std::size_t>(b.selfRow);
    const auto mine = b.rows[row]["points"].get<int>();
    if (row + 1 < b.rows.size()) {
      EXPECT_LT(b.rows[row + 1]["points"].get<int>(), mine);
    }
    // Cuts the board's name out of the arguments: "--board " is 8 characters long, and in "--board
    // Week --points 4500" the next space is at 12, so 4 characters from 8 give "Week".
    const std::string board = std::string(c.args).substr(8, std::string(c.args).find(' ', 8) - 8);
    EXPECT_DOUBLE_EQ(b.last["standing"].get<double>(),
                     RoundOneDecimal(static_cast<float>(row) * FindBoardRule(board)->x));
  }
  // More points than anyone on the board puts the player in row 0, and 0 times any factor is a
  // standing of 0.
  Board top = RankingRun("--board Month --points 100000000", dir);
  EXPECT_EQ(top.selfRow, 0);
  EXPECT_EQ(top.last["standing"], 0.0);
}

TEST(RankingCommand, ANewerDownloadedBoardFileIsUsed) {
  test::TempDir dir;
  PianoBillboardHttpServer::BillboardData data;
  auto* u = data.mutable_weekbillboard()->add_userrecordlist();
  u->set_userid("remote");
  u->set_username("Remote Player");
  u->set_weekpoint(777);
  // A date far ahead makes this file newer than the one in the pack, which is what gets it chosen.
  data.set_updatetime("2099-01-01 00:00:00");
  dir.write("rankingList/billboardData", data.SerializeAsString());
  Board b = RankingRun("--board Week --points 5", dir);
  // The remote player's 777 points come before the player's 5, so the player is second, at row
  // index 1.
  ASSERT_EQ(b.rows.size(), 2u);
  EXPECT_EQ(b.rows[0]["userName"], "Remote Player");
  EXPECT_EQ(b.rows[0]["points"], 777);
  EXPECT_EQ(b.selfRow, 1);
  EXPECT_EQ(b.last["standing"], 0.0) << "round(1 × 0.02, 1)";
  EXPECT_TRUE(RankingRun("--board All", dir).rows.size() == 1u)
      << "the downloaded file's empty board, the player alone";
}

TEST(RankingCommand, RefusesAnUnknownBoard) {
  test::TempDir dir;
  // The name differs from the accepted "All" only in its first letter, so this also shows that
  // case counts.
  const test::CadenzaRun r = test::run_cadenza("ranking --board all --data-dir " + dir.path().string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("not in"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace cadenza
