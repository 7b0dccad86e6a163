/*
 * Checks how chart text becomes an ordered list of rhythm entries, and how chart files and audio
 * clips are found by name. Each chart test hands JSON to a reader, looks at the result the call
 * returns, then at the rhythms list the call left in that reader, so the two belong together. The
 * fetching tests first fill a temporary folder, then set it as the data folder or open it as an
 * asset pack, and only then ask for a file.
 */
#include "src/gameplay/json_read.hpp"
#include "src/gameplay/clip_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/data_dir.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

// Holds just the time and the kind's text, so expected lists can be written as literals and
// printed on failure. Index, style and pos are checked in a test of their own.
struct Entry {
  float time;
  std::string kind;
};

// Keeps the reader's order, because order is part of what is compared. A kind the reader does not
// recognise, such as "Light", comes out as "other".
std::vector<Entry> entries_of(const std::vector<Rhythm>& rhythms) {
  std::vector<Entry> out;
  for (const auto& r : rhythms) out.push_back({r.time, std::string(RhythmKindText(r.pressKey))});
  return out;
}

std::string show(const std::vector<Entry>& list) {
  std::string s;
  for (const auto& e : list) s += e.kind + "@" + std::to_string(e.time) + " ";
  return s;
}

struct ParseCase {
  const char* name;
  const char* json;
  std::vector<Entry> expected;
};

// The cases fit one rule: a new entry is compared with the last one in the list so far. With
// heavy, startHigh and light all at 500, the startHigh goes in front of the heavy, the heavy is
// still last, and the light is dropped. With the heavy at 400 instead, the startHigh is appended
// and becomes the last entry, so the light stays. A dropped light changes nothing, which is why a
// second one is dropped too.
TEST(ParseENJsonToObj, ReordersAndDropsAsTheChartRulesSay) {
  // Expected times are the chart's time plus 2000: "1000" gives 3000 and 1530.5 gives 3530.5. A
  // chart time of -2000 is therefore what puts an entry at exactly 0.
  const ParseCase cases[] = {
      {"time as string, defaults", R"([{"time":"1000","pressKey":"light"}])", {{3000.0f, "light"}}},
      {"fractional time", R"([{"time":1530.5,"pressKey":"light"}])", {{3530.5f, "light"}}},
      {"light after heavy at same time dropped",
       R"([{"time":500,"pressKey":"heavy"},{"time":500,"pressKey":"light"}])",
       {{2500.0f, "heavy"}}},
      {"heavy after light both stay",
       R"([{"time":500,"pressKey":"light"},{"time":500,"pressKey":"heavy"}])",
       {{2500.0f, "light"}, {2500.0f, "heavy"}}},
      {"two lights after heavy both dropped",
       R"([{"time":500,"pressKey":"heavy"},{"time":500,"pressKey":"light"},{"time":500,"pressKey":"light"}])",
       {{2500.0f, "heavy"}}},
      {"light after heavy at another time stays",
       R"([{"time":500,"pressKey":"heavy"},{"time":501,"pressKey":"light"}])",
       {{2500.0f, "heavy"}, {2501.0f, "light"}}},
      {"light after SPheavy stays",
       R"([{"time":500,"pressKey":"SPheavy"},{"time":500,"pressKey":"light"}])",
       {{2500.0f, "SPheavy"}, {2500.0f, "light"}}},
      {"kind compared case-sensitively",
       R"([{"time":500,"pressKey":"heavy"},{"time":500,"pressKey":"Light"}])",
       {{2500.0f, "heavy"}, {2500.0f, "other"}}},
      {"startHigh moved before tile of same moment",
       R"([{"time":1000,"pressKey":"light"},{"time":1000,"pressKey":"startHigh"}])",
       {{3000.0f, "startHigh"}, {3000.0f, "light"}}},
      {"startHigh moved before a later tile",
       R"([{"time":1000,"pressKey":"light"},{"time":900,"pressKey":"startHigh"}])",
       {{2900.0f, "startHigh"}, {3000.0f, "light"}}},
      {"startHigh after an earlier tile stays",
       R"([{"time":1000,"pressKey":"light"},{"time":1200,"pressKey":"startHigh"}])",
       {{3000.0f, "light"}, {3200.0f, "startHigh"}}},
      {"two startHigh both before the light",
       R"([{"time":1000,"pressKey":"light"},{"time":1000,"pressKey":"startHigh"},{"time":1000,"pressKey":"startHigh"}])",
       {{3000.0f, "startHigh"}, {3000.0f, "startHigh"}, {3000.0f, "light"}}},
      {"moved startHigh keeps the heavy as previous, so the light is still swallowed",
       R"([{"time":500,"pressKey":"heavy"},{"time":500,"pressKey":"startHigh"},{"time":500,"pressKey":"light"}])",
       {{2500.0f, "startHigh"}, {2500.0f, "heavy"}}},
      {"appended startHigh becomes previous, so a light after it stays",
       R"([{"time":400,"pressKey":"heavy"},{"time":500,"pressKey":"startHigh"},{"time":500,"pressKey":"light"}])",
       {{2400.0f, "heavy"}, {2500.0f, "startHigh"}, {2500.0f, "light"}}},
      {"no sorting of out-of-order times",
       R"([{"time":900,"pressKey":"light"},{"time":100,"pressKey":"light"}])",
       {{2900.0f, "light"}, {2100.0f, "light"}}},
      {"an empty chart is an empty list", "[]", {}},
      {"first light at time 0 is not taken for a heavy", R"([{"time":-2000,"pressKey":"light"}])",
       {{0.0f, "light"}}},
      {"a byte order mark is skipped", "\xEF\xBB\xBF[{\"time\":1,\"pressKey\":\"light\"}]", {{2001.0f, "light"}}},
      {"a member given twice counts with its last value",
       R"([{"time":1,"pressKey":"heavy","time":5,"pressKey":"light"}])", {{2005.0f, "light"}}},
      {"member names and texts are unescaped", R"([{"ti\u006De":"7","press\u004Bey":"tag\u00301"}])",
       {{2007.0f, "tag01"}}},
  };
  for (const auto& c : cases) {
    JsonRead reader;
    auto r = reader.ParseENJsonToObj(c.json);
    // ASSERT leaves the whole test, so a chart that fails to parse also stops the cases after it;
    // the message names the one at fault.
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().message;
    const auto got = entries_of(reader.rhythms);
    // The sizes have to agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": got " << show(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Exact comparison works here because the times used, 3530.5 included, can be held by a
      // float without rounding.
      EXPECT_EQ(got[i].time, c.expected[i].time) << c.name << " #" << i << ": got " << show(got);
      EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.name << " #" << i << ": got " << show(got);
    }
  }
}

// Numbers may come as JSON numbers or as text, and the text of index may have spaces around it.
// Left-out members become 0, as in the first entry, and the unknown member x is passed over
// although it holds a nested object and array.
TEST(ParseENJsonToObj, CarriesIndexAndStyleAndIgnoresOtherMembers) {
  JsonRead reader;
  ASSERT_TRUE(reader
                  .ParseENJsonToObj(R"([{"time":"1000","pressKey":"light"},
                      {"time":1100,"pressKey":"heavy","index":"7","style":-3,"x":{"y":[1]}},
                      {"time":1200,"pressKey":"light","index":" 2147483647 "}])")
                  .ok());
  ASSERT_EQ(reader.rhythms.size(), 3u);
  EXPECT_EQ(reader.rhythms[0], Rhythm(3000.0f, "light", 0, 0, {}));
  EXPECT_EQ(reader.rhythms[1], Rhythm(3100.0f, "heavy", 7, -3, {}));
  // This is the largest signed 32-bit value. Reading it through a float would round it to
  // 2147483648, so the comparison also shows that no digits are lost.
  EXPECT_EQ(reader.rhythms[2].index, 2147483647);
  EXPECT_EQ(reader.rhythms[2].pos, (std::array<float, 3>{0, 0, 0}));
}

TEST(ParseENJsonToObj, ADroppedLightIsNotReadFurther) {
  // Its index would not parse, but the entry is swallowed before the index is read.
  JsonRead reader;
  // A bad index on a light that is kept makes the parse fail, as the next test shows. Success here
  // depends on the drop being decided from time and pressKey alone.
  auto r = reader.ParseENJsonToObj(
      R"([{"time":500,"pressKey":"heavy"},{"time":500,"pressKey":"light","index":"bad"}])");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(reader.rhythms.size(), 1u);
}

// A failure has to empty the list as well as return an error, so a caller cannot pick up half a
// chart. The case that names element 2 covers this with two good lights ahead of the bad entry.
TEST(ParseENJsonToObj, BadChartsFailWithTheReasonAndNoEntries) {
  // The second string is a fragment searched for in the message, so the wording around it can
  // change. Some values lie just past a limit: 1e39 is above the largest 32-bit float, about
  // 3.4e38, and 2147483648 is one above the largest 32-bit integer. Element numbers count from 0.
  const std::pair<const char*, const char*> cases[] = {
      {"", "not valid JSON"},
      {"[{\"time\":1,", "not valid JSON"},
      {R"({"time":1,"pressKey":"light"})", "not a JSON array"},
      {"[1]", "element 0 is not an object"},
      {R"([{"pressKey":"light"}])", "no \"time\""},
      {R"([{"time":1}])", "no \"pressKey\""},
      {R"([{"time":"abc","pressKey":"light"}])", "\"time\" is not a number"},
      {R"([{"time":"1,5","pressKey":"light"}])", "\"time\" is not a number"},
      {R"([{"time":"NaN","pressKey":"light"}])", "\"time\" is not a number"},
      {R"([{"time":"inf","pressKey":"light"}])", "\"time\" is not a number"},
      {R"([{"time":"1e39","pressKey":"light"}])", "\"time\" is not a number"},
      {R"([{"time":null,"pressKey":"light"}])", "\"time\" is not a number"},
      {R"([{"time":true,"pressKey":"light"}])", "\"time\" is not a number"},
      {R"([{"time":1,"pressKey":5}])", "\"pressKey\" is not a string"},
      {R"([{"time":1,"pressKey":"light","index":"x"}])", "\"index\" is not a 32-bit integer"},
      {R"([{"time":1,"pressKey":"light","index":1.5}])", "\"index\" is not a 32-bit integer"},
      {R"([{"time":1,"pressKey":"light","style":"2147483648"}])", "\"style\" is not a 32-bit"},
      {R"([{"time":1,"pressKey":"startHigh"},{"time":2,"pressKey":"light"}])", "out of range"},
      {R"([{"time":1,"pressKey":"light"},{"time":2,"pressKey":"light"},{"time":"x","pressKey":"light"}])",
       "element 2"},
      // Malformed JSON anywhere is reported as such, even past an element that breaks a rule.
      {"[] x", "not valid JSON"},
      {R"([{"time":1,"pressKey":"light"}] [1])", "not valid JSON"},
      {R"([{"time":1,"pressKey":"light","extra":[1,{"a":tru}]}])", "not valid JSON"},
      {R"([{"time":01,"pressKey":"light"}])", "not valid JSON"},
      {R"([{"time":"\u12","pressKey":"light"}])", "not valid JSON"},
      {R"([1, {"time":1,"pressKey":"light",}])", "not valid JSON"},
      {R"({"time":1,"pressKey":)", "not valid JSON"},
  };
  for (auto [json, reason] : cases) {
    JsonRead reader;
    reader.rhythms.push_back(Rhythm{});  // a stale list must not survive a failed parse
    auto r = reader.ParseENJsonToObj(json);
    ASSERT_FALSE(r.ok()) << json;
    EXPECT_NE(r.error().message.find(reason), std::string::npos)
        << json << " → " << r.error().message << " (wanted \"" << reason << "\")";
    EXPECT_TRUE(reader.rhythms.empty()) << json;
  }
}

// A JSON number may not begin with a plus sign, so the signed values are given as text. "+1.5e3"
// is 1500 and ends up as 3500, while the plain number -500 ends up as 1500.
TEST(ParseENJsonToObj, AcceptsSignsAndExponentsInNumberText) {
  JsonRead reader;
  ASSERT_TRUE(reader
                  .ParseENJsonToObj(R"([{"time":"+1.5e3","pressKey":"light","style":"+4"},
                                        {"time":-500,"pressKey":"light"}])")
                  .ok());
  ASSERT_EQ(reader.rhythms.size(), 2u);
  EXPECT_EQ(reader.rhythms[0].time, 3500.0f);
  EXPECT_EQ(reader.rhythms[0].style, 4);
  EXPECT_EQ(reader.rhythms[1].time, 1500.0f);
}

// Only the kinds listed here are covered, so a new kind needs adding to the loop as well as to
// both conversions.
TEST(RhythmKind, EveryKindRoundTripsThroughItsChartText) {
  for (auto kind : {RhythmKind::light, RhythmKind::heavy, RhythmKind::SPheavy, RhythmKind::tag01, RhythmKind::tag02,
                    RhythmKind::tag03, RhythmKind::tag04, RhythmKind::startHigh, RhythmKind::endHigh})
    EXPECT_EQ(RhythmKindOf(RhythmKindText(kind)), kind) << RhythmKindText(kind);
  // Matching is exact: a capital letter, a trailing space or an unlisted tag number gives other
  // rather than an error.
  for (std::string_view text : {"", "Light", "light ", "tag05", "other"})
    EXPECT_EQ(RhythmKindOf(text), RhythmKind::other) << '"' << text << '"';
  // The kind of a default-built entry has empty text, and empty text reads back as other, so this
  // kind cannot join the round trip above.
  EXPECT_EQ(RhythmKindText(Rhythm{}.pressKey), "");
}

TEST(ReadJsonData, LocalPathIsTheDataFolderFollowedByTheArgument) {
  test::TempDir dir;
  engine::DataDir::set_current(dir.path());
  dir.write("Download/json/EN013.json", "[1]");
  auto r = JsonRead::ReadJsonDataByLocal("/Download/json/EN013.json");
  ASSERT_TRUE(r.ok()) << r.error().message;
  // The text comes back unchecked: "[1]" is refused as a chart, yet reading it succeeds, because
  // parsing is a separate step.
  EXPECT_EQ(r.value(), "[1]");
  EXPECT_FALSE(JsonRead::ReadJsonDataByLocal("/Download/json/missing.json").ok());
}

// The name leaves out both the resources folder and the ending, so Charts/first finds
// resources/Charts/first.json.
TEST(ReadJsonData, ResourcesComeFromTheBuiltInPack) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  test::TempDir pack;
  pack.write("resources/Charts/first.json", R"([{"time":0,"pressKey":"light"}])");
  pack.write("web/.keep", "");
  pack.write("packages/.keep", "");
  // The pack is filled before it is opened. Being declared last of the set-up objects, assets is
  // destroyed before the folder and the engine it was built on.
  engine::Assets assets(pack.path());
  auto r = JsonRead::ReadJsonDataByResources("Charts/first");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.value(), R"([{"time":0,"pressKey":"light"}])");
  EXPECT_FALSE(JsonRead::ReadJsonDataByResources("Charts/none").ok());
}

TEST(ClipData, FindsBuiltInClipsByName) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  test::TempDir pack;
  pack.write("web/.keep", "");
  pack.write("packages/.keep", "");
  // Real audio is copied in because the frame count is checked below. CADENZA_SOURCE_DIR has to
  // expand to a string literal, since it is joined to the path by literal concatenation.
  pack.write("resources/Sound/onset.mp3",
             test::TempDir::read(CADENZA_SOURCE_DIR "/tests/fixtures/audio/onset.mp3"));
  pack.write("resources/Sound/notes.txt", "not audio");
  engine::Assets assets(pack.path());
  ClipData data;
  auto clip = data.audiodata("onset");
  // Ends the test before a null clip would be dereferenced.
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "onset");
  EXPECT_GT(clip->frames(), 0);
  EXPECT_EQ(data.audiodata("notes"), nullptr) << "not an audio file";
  EXPECT_EQ(data.audiodata("missing"), nullptr);
}

}  // namespace
}  // namespace cadenza
