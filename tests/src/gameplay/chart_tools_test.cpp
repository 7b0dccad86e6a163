// The tempo report and the `cadenza chart` tool, run as a real process on fixture charts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "src/gameplay/calculate_speed.hpp"
#include "tests/support/run_cadenza.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

// The source folder is fixed when the test is built, so the fixtures are found from whatever
// directory the test is run in.
const std::string kFixtures = CADENZA_SOURCE_DIR "/tests/src/gameplay/fixtures/";

TEST(CalculateSpeed, ReportsEachSongAfterItsChartArrives) {
  CalculateSpeed calc;
  calc.sliderHeight = 540.0f;
  // Lets the test decide when the second chart arrives. The copy captured below shares its state
  // with this one, so resolving here completes the task handed out there.
  engine::Promise<std::string> late;
  std::vector<CalculateSpeed::Song> songs = {
      {"EN013", [] { return engine::Task<std::string>::ready(
                         R"([{"time":0,"pressKey":"light"},{"time":250,"pressKey":"light"}])"); }},
      {"EN037", [late] { return late.task(); }},
      {"BR008", [] { return engine::Task<std::string>::failed({"no such chart", 404}); }},
      {"BR009", [] { return engine::Task<std::string>::ready("[{\"time\":0,\"pressKey\":\"light\"}]"); }},
  };
  // Songs are handled strictly in order. The third has failed already, but nothing is written for
  // it while the second is pending.
  auto done = calc.Calculate(std::move(songs));
  EXPECT_FALSE(done.done()) << "waits for the second chart";
  EXPECT_EQ(calc.str, "EN013    2160  250\n");
  // Resolving runs the rest of the report inside this call, so no engine frames are needed. A gap
  // of 1000 ms gives 540 / 1 = 540, and the two bad charts get error lines without stopping the
  // report.
  late.resolve(R"([{"time":0,"pressKey":"light"},{"time":1000,"pressKey":"light"}])");
  ASSERT_TRUE(done.done());
  EXPECT_EQ(calc.str,
            "EN013    2160  250\n"
            "EN037    540  1000\n"
            "BR008    error: no such chart\n"
            "BR009    error: minTimeCount needs two entries, the chart has 1 (out of range)\n");
}

TEST(CalculateSpeed, SetJsonKeepsTheChartAndItsTempo) {
  CalculateSpeed calc;
  // The slider height has to be set before the chart, because the speed is worked out from it: 600
  // / 0.3 s = 2000.
  calc.sliderHeight = 600.0f;
  ASSERT_TRUE(calc.setJson(R"([{"time":0,"pressKey":"light"},{"time":300,"pressKey":"heavy"}])").ok());
  EXPECT_EQ(calc.rhythms.size(), 2u);
  EXPECT_FLOAT_EQ(calc.minTime, 0.3f);
  EXPECT_FLOAT_EQ(calc.min_speed, 2000.0f);
  EXPECT_FALSE(calc.setJson("not json").ok());
}

TEST(ChartInfoTool, PrintsEntriesTempoAndMaximum) {
  const test::CadenzaRun r = test::run_cadenza("chart info " + kFixtures + "small_chart.json");
  // Checked before parsing, so a failed run shows the tool's own error text instead of a JSON
  // exception.
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  // The light at 1250 is swallowed by the heavy; startHigh 1500 moves before light 1500.
  const std::vector<std::pair<double, std::string>> expected = {
      {3000, "light"},   {3250, "heavy"}, {3500, "startHigh"}, {3500, "light"},
      {3750, "tag01"},   {5000, "tag02"}, {5100, "tag03"},     {6100, "tag04"},
      {6500, "endHigh"}, {6600, "SPheavy"}};
  // An assertion and not an expectation, as the loop below indexes the entries by the expected
  // count.
  ASSERT_EQ(j["entries"].size(), expected.size()) << r.out;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(j["entries"][i]["time"].get<double>(), expected[i].first) << i;
    EXPECT_EQ(j["entries"][i]["pressKey"], expected[i].second) << i;
  }
  EXPECT_EQ(j["entries"][0]["index"], 1);
  EXPECT_EQ(j["entries"][0]["style"], 2);
  EXPECT_EQ(j["entries"][1]["index"], 0);
  // Gaps: 250 (light→heavy), then heavy→light 250 (markers skipped), light→tag01 250, tag02 end →
  // tag03 100, tag03→tag04 1000, tag04→SPheavy 500 (endHigh skipped) → 100 ms.
  EXPECT_EQ(j["minTimeCount"].get<double>(), 100.0);
  // The default slider height of 540 divided by the smallest gap of 0.1 s.
  EXPECT_EQ(j["min_speed"].get<double>(), 5400.0);
  // light 10 + heavy 20 + light 10 + tag01 1.25 s (head 270/5400 = 0.05 s: R = 1.2 → 5 + 12)
  // + tag03 1.0 s (R = 1.0f − 0.05f = 0.94999999 in 32 bits → 0.9: 10 + 18) + SPheavy 20.
  EXPECT_EQ(j["maxPoint"], 10 + 20 + 10 + 17 + 28 + 20);
}

TEST(ChartInfoTool, GeometryOptionsChangeSpeedAndMaximum) {
  const test::CadenzaRun r = test::run_cadenza("chart info " + kFixtures + "small_chart.json --slider-width 135 --slider-height 270");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  // Half the slider height over the same 0.1 s gap, 270 / 0.1, so the speed is halved too.
  EXPECT_EQ(j["min_speed"].get<double>(), 2700.0);
  // Head time is still 0.05 s (width and height halved together), so the maximum is unchanged.
  EXPECT_EQ(j["maxPoint"], 105);
}

TEST(ChartInfoTool, BrokenOrUntimeableChartsExitWithStatus2) {
  test::TempDir dir;
  // Valid JSON that parses but has a single entry, so it fails only when the tempo is worked out.
  const auto one = dir.write("one.json", R"([{"time":0,"pressKey":"light"}])");
  const std::pair<std::string, std::string> cases[] = {
      {kFixtures + "broken_chart.json", "\"time\" is not a number"},
      {one.string(), "out of range"},
      {(dir / "missing.json").string(), "cannot read"},
  };
  for (const auto& [file, reason] : cases) {
    const test::CadenzaRun r = test::run_cadenza("chart info " + file);
    EXPECT_EQ(r.status, 2) << file;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    // The first line break must be the last character, so the error is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST(ChartSpeedTool, OneLinePerChart) {
  const test::CadenzaRun r = test::run_cadenza("chart speed " + kFixtures + "small_chart.json");
  ASSERT_EQ(r.status, 0) << r.err;
  // The line starts with the file name without folder and extension, then speed and smallest gap
  // in ms.
  EXPECT_EQ(r.out, "small_chart    5400  100\n");
  const test::CadenzaRun bad = test::run_cadenza("chart speed " + kFixtures + "small_chart.json " + kFixtures + "broken_chart.json");
  // One bad chart is enough for status 2. Unlike chart info, which leaves its output empty, this
  // tool prints the error as that chart's line in the normal output.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.out.find("broken_chart    error:"), std::string::npos) << bad.out;
}

}  // namespace
}  // namespace cadenza
