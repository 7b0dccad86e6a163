/*
 * Runs the calculation of each song's highest score over a content pack and checks the table it
 * returns. One test compares the text form of that table with the file shipped in the pack; the
 * others build small packs in a temporary folder to see how bad input is handled. Results travel
 * in one table object: scores by music id, their total, and a list of problem texts that the tests
 * search by substring.
 */
#include "src/pack_check/all_point.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kPack = fs::path(CADENZA_SOURCE_DIR) / "content" / "pack";

bool mentions(const cadenza::AllPointTable& t, const std::string& text) {
  return std::any_of(t.problems.begin(), t.problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

}  // namespace

// The shipped ceiling table is exactly what the charts give, so the command can regenerate it.
TEST(AllPoint, ShippedTableIsWhatThePacksChartsGive) {
  const cadenza::AllPointTable table = cadenza::CalculateAllTotalPoint(kPack);
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(table.problems.empty()) << table.problems.front();
  EXPECT_GE(table.dic.size(), 45u);
  EXPECT_EQ(cadenza::AllPointText(table), cadenza::test::TempDir::read(kPack / "resources/Json/AllPoint.json"));
}

// Broken entries are reported and left out: never stored as 0, never stopping the others.
TEST(AllPoint, UnreadableChartsAreReportedAndLeftOut) {
  cadenza::test::TempDir pack;
  pack.write("resources/MusicLib/AllMusicInfo.json", R"([
    {"musicId": "OK1", "json_qvdr": "json/OK1.json"},
    {"musicId": "BAD", "json_qvdr": "json/BAD.json"},
    {"musicId": "GONE", "json_qvdr": "json/GONE.json"},
    {"musicId": "ESC", "json_qvdr": "../../outside.json"},
    {"musicId": "NOCHART"}
  ])");
  pack.write("web/json/OK1.json", R"([{"time":0,"pressKey":"light"},{"time":500,"pressKey":"heavy"}])");
  pack.write("web/json/BAD.json", R"([{"time":0,"pressKey":)");
  pack.write("outside.json", R"([{"time":0,"pressKey":"light"}])");

  // Joining with "" gives the root a trailing separator, so this also covers a pack path written
  // that way.
  const cadenza::AllPointTable table = cadenza::CalculateAllTotalPoint(pack.path() / "");
  ASSERT_EQ(table.dic.size(), 1u);
  EXPECT_EQ(table.dic.at("OK1"), 30);
  EXPECT_EQ(table.total, 30);
  // BAD, GONE and ESC give one problem each. NOCHART has no chart address and is skipped silently,
  // which is why five entries make one score and three problems.
  EXPECT_EQ(table.problems.size(), 3u);
  EXPECT_TRUE(mentions(table, "BAD"));
  EXPECT_TRUE(mentions(table, "GONE: cannot read"));
  EXPECT_TRUE(mentions(table, "ESC: chart address '../../outside.json' is outside web/"));
  EXPECT_FALSE(mentions(table, "NOCHART"));
}

TEST(AllPoint, MissingCatalogueIsOneProblem) {
  cadenza::test::TempDir pack;
  const cadenza::AllPointTable table = cadenza::CalculateAllTotalPoint(pack.path());
  EXPECT_TRUE(table.dic.empty());
  ASSERT_EQ(table.problems.size(), 1u);
  EXPECT_NE(table.problems[0].find("AllMusicInfo.json"), std::string::npos);
}
