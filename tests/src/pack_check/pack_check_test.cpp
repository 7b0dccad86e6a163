/*
 * Runs the pack checker over the shipped content and over packs damaged on purpose. The shipped
 * pack must pass with plausible counts. A recursive copy of it is then broken in four ways, and
 * each fault must appear in the report under its own wording. The report collects problems as
 * texts, so the tests look for substrings and print the joined list when a check fails.
 */
#include "src/pack_check/pack_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kPack = fs::path(CADENZA_SOURCE_DIR) / "content" / "pack";

bool mentions(const cadenza::PackCheckReport& r, const std::string& text) {
  return std::any_of(r.problems.begin(), r.problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

std::string joined(const cadenza::PackCheckReport& r) {
  std::string all;
  for (const auto& p : r.problems) all += p + "\n";
  return all;
}

}  // namespace

TEST(PackCheck, ShippedPackPasses) {
  cadenza::PackCheckReport r = cadenza::CheckPack(kPack);
  EXPECT_TRUE(r.ok()) << joined(r);
  EXPECT_GE(r.songs, 45);
  EXPECT_EQ(r.charts, r.songs) << "every visible song's chart parses and times";
  EXPECT_GT(r.flags, 200);
  EXPECT_GT(r.language_rows, 300);
}

TEST(PackCheck, EachBreakageIsNamed) {
  cadenza::test::TempDir tmp;
  const fs::path pack = tmp.path() / "pack";
  // The damage is done to a copy, because the shipped pack is also read by other tests.
  fs::copy(kPack, pack, fs::copy_options::recursive);

  fs::remove(pack / "web/bgm/EN092.mp3");
  // The stream is a temporary that closes at the end of the statement, so the cut-off chart is on
  // disk before CheckPack reads it.
  std::ofstream(pack / "web/json/EN076.json") << "[{\"time\": 10, \"pressKey\": ";  // truncated
  fs::remove(pack / "resources/皮肤/电玩城/2/背景.png");
  std::ofstream(pack / "resources/22排行-切图/国旗/ZZ.png") << "x";  // a flag nobody named

  cadenza::PackCheckReport r = cadenza::CheckPack(pack);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(mentions(r, "song EN092: musicFile \"bgm/EN092.mp3\"")) << joined(r);
  EXPECT_TRUE(mentions(r, "song EN076: chart does not parse")) << joined(r);
  EXPECT_TRUE(mentions(r, "skin 电玩城: 皮肤/电玩城/2/背景 missing")) << joined(r);
  EXPECT_TRUE(mentions(r, "flag ZZ has no country name")) << joined(r);
  // Four faults must give exactly four problems, so one fault may not set off further reports.
  EXPECT_EQ(r.problems.size(), 4u) << joined(r);
}

TEST(PackCheck, BrokenTableFileAndNonPackAreReported) {
  cadenza::test::TempDir tmp;
  EXPECT_TRUE(mentions(cadenza::CheckPack(tmp.path()), "is not a content pack"));

  const fs::path pack = tmp.path() / "pack";
  fs::create_directories(pack / "web");
  fs::create_directories(pack / "resources/TableTool");
  // This is well-formed JSON whose Data is a number, so the fault lies in its shape and not its
  // syntax.
  std::ofstream(pack / "resources/TableTool/allInOne.txt") << "{\"language\": {\"Data\": 5}}";
  cadenza::PackCheckReport r = cadenza::CheckPack(pack);
  EXPECT_TRUE(mentions(r, "table file TableTool/allInOne:")) << joined(r);
}
