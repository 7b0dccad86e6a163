/*
 * Tests how PlayerCenter keeps scores, skin and play counts over restarts and over day, week and
 * month changes. Most tests seed the stores first and then build a center, because its constructor
 * reads totals, skin and score ceilings from them; ClearPoint then compares the stored date with a
 * faked today and resets whatever has expired. Results are checked in three places: the center's
 * getters, the plain and secure stores, and the two period score files in a temporary folder.
 * Hooks record requested resources and reported user properties.
 */
#include "src/player/player_center.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/core/static_utlis.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using namespace std::chrono;

// Yields a count of days, which lets SetToday add hours to it directly.
sys_days Day(int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / day{d}}; }

// Owns the stores and files that outlast a single PlayerCenter, so one test can build several
// centers over the same data. dir comes first because prefs and ranking both work inside it;
// secure wraps prefs and is filled in by the constructor.
class PlayerCenterTest : public ::testing::Test {
 protected:
  PlayerCenterTest() {
    engine::PrefSecret secret{};
    // Gives a fixed, varied pattern of 1, 8, 15 and so on; the cast keeps the low eight bits once
    // the product passes 255.
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(i * 7 + 1);
    secure = std::make_unique<engine::SecurePrefStore>(*prefs, secret);
  }
  // The clock is static, so a faked day would otherwise carry over into the next test.
  ~PlayerCenterTest() override { StaticUtlis::SetClock({}); }

  // The default of 15:00 keeps today away from midnight, so a date comparison that forgot to drop
  // the time of day would show up. The time is captured by value, leaving the clock valid after
  // this call returns.
  void SetToday(sys_days d, hours h = hours{15}) {
    TimePoint t = time_point_cast<microseconds>(d + h);
    StaticUtlis::SetClock([t] { return t; });
  }
  // Call this after seeding the stores and after changing allPoint, since construction reads them.
  // The hooks capture the fixture, so the returned center must not outlive the test.
  std::unique_ptr<PlayerCenter> Make() {
    PlayerCenterHooks hooks;
    hooks.LoadResource = [this](std::string_view path) -> std::optional<std::string> {
      // Copies the path into a string, because the view need not stay valid after the hook
      // returns.
      resourcesAsked.emplace_back(path);
      if (!allPoint) return std::nullopt;
      return *allPoint;
    };
    hooks.SetUserProperty = [this](const std::string& k, const std::string& v) { properties.push_back(k + "=" + v); };
    return std::make_unique<PlayerCenter>(&catalogue, PlayerCenterStores{prefs.get(), secure.get(), &ranking},
                                          std::move(hooks));
  }
  // A returning player: date of the last check, both files present, both totals non-zero.
  void Returning(sys_days last) {
    // The totals have to be non-zero and both files present, because ClearPoint resets a period on
    // the same day when either is lacking. The value 2 for the songs of the day tells an untouched
    // counter from one reset to 0.
    prefs->set_string("date_last_played", PlayerCenter::FormatDate(last));
    ranking.SaveWeekOrMonthScore("weekscore", std::map<std::string, int>{{"EN001", 300}});
    ranking.SaveWeekOrMonthScore("monthscore", std::map<std::string, int>{{"EN001", 500}});
    secure->set_int("weekTotalPoint", 300);
    secure->set_int("monthTotalPoint", 500);
    prefs->set_int("3SongsPerDay", 2);
  }

  test::TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  std::unique_ptr<engine::SecurePrefStore> secure;
  RankingDataManager ranking{dir.path()};
  FixedPlayerCatalogue catalogue{{"EN001", "EN002", "BR008"}};
  std::optional<std::string> allPoint = std::string(R"({"EN001": 1000, "EN002": 800})");
  std::vector<std::string> resourcesAsked;
  std::vector<std::string> properties;
};

TEST_F(PlayerCenterTest, ConstructionReadsTotalsSkinAndCeilings) {
  secure->set_int("totalPoint", 1234);
  secure->set_int("weekTotalPoint", 56);
  secure->set_int("monthTotalPoint", 78);
  prefs->set_string("SkinName", "电玩城");
  auto pc = Make();
  EXPECT_EQ(PlayerCenter::Instance, pc.get());
  EXPECT_EQ(pc->TotalPoint(), 1234);
  EXPECT_EQ(pc->WeekTotalPoint(), 56);
  EXPECT_EQ(pc->MonthTotalPoint(), 78);
  // -1 marks the cached count as not yet written; the getter then goes to the store.
  EXPECT_EQ(pc->consumeMusicNum, -1);
  EXPECT_EQ(pc->SkinName, SkinNameEnum::电玩城);
  EXPECT_EQ(pc->path, "皮肤/电玩城/");
  EXPECT_EQ(pc->skinIndex, 0);
  EXPECT_EQ(resourcesAsked, std::vector<std::string>{"Json/AllPoint"});
  // BR008 is in the catalogue but not in the table, so it gets no entry, which later means no cap.
  EXPECT_EQ(pc->maxPointsDic, (std::map<std::string, int32_t>{{"EN001", 1000}, {"EN002", 800}}));
  pc.reset();
  EXPECT_EQ(PlayerCenter::Instance, nullptr);
}

// Instance follows the newest center, and when that one goes it moves to one still alive: second
// gives way to first, and with first gone while third lives it stays on third. It becomes null
// with the last one.
TEST_F(PlayerCenterTest, InstanceFallsBackToALiveCenter) {
  auto first = Make();
  auto second = Make();
  EXPECT_EQ(PlayerCenter::Instance, second.get());
  second.reset();
  EXPECT_EQ(PlayerCenter::Instance, first.get());
  auto third = Make();
  first.reset();
  EXPECT_EQ(PlayerCenter::Instance, third.get());
  third.reset();
  EXPECT_EQ(PlayerCenter::Instance, nullptr);
}

TEST_F(PlayerCenterTest, MissingOrBrokenCeilingTableLeavesSongsUncappedWithALogLine) {
  struct Case {
    std::optional<std::string> text;
    std::map<std::string, int32_t> expected;
    const char* log;
  };
  // Covers an absent table, JSON cut off in the middle, and a readable table with bad entries. In
  // the last, EN001 is kept while the text value and the negative one are dropped, so one bad
  // entry does not cost the rest.
  const Case cases[] = {
      {std::nullopt, {}, "Json/AllPoint 不存在"},
      {std::string("{\"EN001\": 10"), {}, "Json/AllPoint 不是 JSON 对象"},
      {std::string(R"({"EN001": 10, "EN002": "x", "EN003": -1})"), {{"EN001", 10}}, "EN002 的上限不是整数"},
  };
  for (const auto& c : cases) {
    allPoint = c.text;
    // The capture has to start before Make, because the table is loaded and complained about
    // during construction.
    test::LogCapture log;
    auto pc = Make();
    EXPECT_EQ(pc->maxPointsDic, c.expected) << c.log;
    EXPECT_TRUE(log.contains(c.log)) << log.text();
  }
}

TEST_F(PlayerCenterTest, UnknownStoredSkinFallsBackToTheDefaultAndIsRewritten) {
  // A number is not accepted in place of a skin name, even though the skins are an enum.
  prefs->set_string("SkinName", "2");
  auto pc = Make();
  EXPECT_EQ(pc->SkinName, SkinNameEnum::默认皮肤);
  EXPECT_EQ(prefs->get_string("SkinName"), "默认皮肤");
}

TEST_F(PlayerCenterTest, SetSkinStoresTheMemberNameAndTheSkinHookFillsVariantOne) {
  std::vector<std::pair<SkinNameEnum, int32_t>> fills;
  PlayerCenterHooks hooks;
  // Plays the part of the skin lookup: the variant passed in counts from 1 and the record's
  // skinIndex from 0, so variant 1 gives index 0.
  hooks.FillSkin = [&](SkinInfo& r, SkinNameEnum s, int32_t i) {
    fills.emplace_back(s, i);
    r.SkinName = s;
    r.skinIndex = i - 1;
    CurrentSkin::path = "皮肤/" + std::string(kSkinNameTexts[static_cast<int>(s)].second) + "/";
  };
  PlayerCenter pc(&catalogue, {prefs.get(), secure.get(), &ranking}, hooks);
  pc.SetSkin(SkinNameEnum::羽音);
  EXPECT_EQ(prefs->get_string("SkinName"), "羽音");
  EXPECT_EQ(pc.SkinName, SkinNameEnum::羽音);
  EXPECT_EQ(pc.path, "皮肤/羽音/");
  // Stops the test before back() could be called on an empty list.
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills.back(), std::make_pair(SkinNameEnum::羽音, 1));
  // A record assigned through the setter gives its variant; a read fills afresh.
  SkinInfo third;
  third.skinIndex = 2;
  pc.SetSkinRecord(third);
  EXPECT_EQ(pc.skinIndex, 2);
  // Skin() asks the hook again with variant 1, so it reports 0 although the center itself still
  // holds the 2 just assigned.
  EXPECT_EQ(pc.Skin().skinIndex, 0);
  EXPECT_TRUE(pc.CheckUnlock(SkinNameEnum::青蛙王子));
}

TEST_F(PlayerCenterTest, ConsumeMusicNumReadsTheStoreUntilTheFirstWrite) {
  prefs->set_int("ConsumeMusicNum", 4);
  auto pc = Make();
  EXPECT_EQ(pc->ConsumeMusicNum(), 4);
  EXPECT_EQ(pc->consumeMusicNum, -1);  // the read does not fill the cache
  // Changing the store behind the center's back shows which source is read: 5 comes through now,
  // whereas after the write of 9 the later 1 in the store is ignored.
  prefs->set_int("ConsumeMusicNum", 5);
  EXPECT_EQ(pc->ConsumeMusicNum(), 5);
  test::LogCapture log;
  pc->SetConsumeMusicNum(9);
  EXPECT_EQ(pc->consumeMusicNum, 9);
  EXPECT_EQ(prefs->get_int("ConsumeMusicNum"), 9);
  prefs->set_int("ConsumeMusicNum", 1);
  EXPECT_EQ(pc->ConsumeMusicNum(), 9);
  EXPECT_TRUE(log.contains("consumeMusicNum=9"));
  // The write is reported once; none of the reads adds a property.
  EXPECT_EQ(properties, std::vector<std::string>{"level_expend=9"});
}

TEST_F(PlayerCenterTest, TotalsAreStoredObfuscated) {
  auto pc = Make();
  pc->SetTotalPoint(10);
  pc->SetWeekTotalPoint(20);
  pc->SetMonthTotalPoint(30);
  // The default of -1 separates a stored value from a missing key.
  EXPECT_EQ(secure->get_int("totalPoint", -1), 10);
  EXPECT_EQ(secure->get_int("weekTotalPoint", -1), 20);
  EXPECT_EQ(secure->get_int("monthTotalPoint", -1), 30);
  EXPECT_FALSE(prefs->has_key("totalPoint"));  // never in the plain store
}

TEST_F(PlayerCenterTest, RecountCapsBestsAtCeilingsAndCountsEveryPlayedSong) {
  secure->set_int("EN001", 1500);  // above its ceiling of 1000
  secure->set_int("EN002", 0);     // opened, never scored
  secure->set_int("BR008", 700);   // no ceiling
  secure->set_int("weekTotalPoint", 42);
  // Deliberately unrelated to the songs, to show that the recount replaces the old total and does
  // not add to it: min(1500, 1000) + 0 + 700 = 1700.
  secure->set_int("totalPoint", 99999);
  auto pc = Make();
  pc->CalculateTotalPoint();
  EXPECT_EQ(pc->TotalPoint(), 1000 + 0 + 700);
  EXPECT_EQ(secure->get_int("totalPoint"), 1700);
  EXPECT_EQ(pc->ConsumeMusicNum(), 2);  // counted before capping; 0 is not a play
  EXPECT_EQ(secure->get_int("EN001"), 1000);
  EXPECT_EQ(secure->get_int("BR008"), 700);
  EXPECT_EQ(prefs->get_int("RecalculateTotalPoint"), 1);
  EXPECT_EQ(pc->WeekTotalPoint(), 42);  // period totals untouched
  EXPECT_EQ(properties, std::vector<std::string>{"level_expend=2"});
}

// With no list of songs a recount would have nothing to add up and would wipe the 500. The total
// stays, and the RecalculateTotalPoint mark is not set, so the recount does not count as done.
TEST_F(PlayerCenterTest, RecountWithoutACatalogueKeepsTheStoredTotal) {
  secure->set_int("totalPoint", 500);
  PlayerCenter pc(nullptr, {prefs.get(), secure.get(), &ranking}, {});
  test::LogCapture log;
  pc.CalculateTotalPoint();
  EXPECT_EQ(pc.TotalPoint(), 500);
  EXPECT_FALSE(prefs->has_key("RecalculateTotalPoint"));
  EXPECT_TRUE(log.contains("没有歌曲目录")) << log.text();
}

// One gap between the last check and today, with the three resets expected from it.
struct RollCase {
  const char* name;
  sys_days last;
  sys_days today;
  bool songsReset, weekReset, monthReset;
};

TEST_F(PlayerCenterTest, RollOverByDayWeekAndMonth) {
  // The rows fit these rules: the song counter resets once at least one day has passed; the week
  // resets when today is a later Monday or seven or more days have gone by; the month resets when
  // month or year differ, even backwards. Sunday to Tuesday therefore keeps the week, as two days
  // have passed and today is not Monday. A clock set back by a day within the month resets
  // nothing.
  const RollCase cases[] = {
      {"same day", Day(2026, 12, 16), Day(2026, 12, 16), false, false, false},
      {"next day, not Monday", Day(2026, 12, 16), Day(2026, 12, 17), true, false, false},
      {"Sunday to Monday", Day(2026, 12, 20), Day(2026, 12, 21), true, true, false},
      {"Sunday to Tuesday", Day(2026, 12, 20), Day(2026, 12, 22), true, false, false},
      {"seven days, Wednesday", Day(2026, 12, 9), Day(2026, 12, 16), true, true, false},
      {"next month, Tuesday", Day(2026, 11, 30), Day(2026, 12, 1), true, false, true},
      {"a year later, same month", Day(2025, 12, 16), Day(2026, 12, 16), true, true, true},
      {"clock set back, same month", Day(2026, 12, 17), Day(2026, 12, 16), false, false, false},
      {"clock set back, previous month", Day(2026, 12, 1), Day(2026, 11, 30), false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stores and files are shared by the rows, so everything a previous row may have reset is
    // written again before the next center reads it.
    Returning(c.last);
    SetToday(c.today);
    auto pc = Make();
    test::LogCapture log;
    pc->ClearPoint();
    EXPECT_EQ(prefs->get_int("3SongsPerDay", -1), c.songsReset ? 0 : 2);
    EXPECT_EQ(pc->WeekTotalPoint(), c.weekReset ? 0 : 300);
    EXPECT_EQ(secure->get_int("weekTotalPoint", -1), c.weekReset ? 0 : 300);
    const std::map<std::string, int> weekKept{{"EN001", 300}}, monthKept{{"EN001", 500}};
    // A reset file is not empty: it holds every catalogue song with 0 points.
    EXPECT_EQ(*ranking.ReadScore("weekscore"), c.weekReset ? catalogue.EmptyDictionary() : weekKept);
    EXPECT_EQ(log.contains("ClearWeek"), c.weekReset);
    EXPECT_EQ(pc->MonthTotalPoint(), c.monthReset ? 0 : 500);
    EXPECT_EQ(*ranking.ReadScore("monthscore"), c.monthReset ? catalogue.EmptyDictionary() : monthKept);
    EXPECT_EQ(log.contains("ClearMonth"), c.monthReset);
    // Today is stored in each row, also when the clock went back, so the next check measures from
    // the new date.
    EXPECT_EQ(prefs->get_string("date_last_played"), PlayerCenter::FormatDate(c.today));
  }
}

TEST_F(PlayerCenterTest, FirstStartResetsBothPeriodsAndWritesBothFiles) {
  // 23:00 shows that the stored date is cut to midnight and does not round up to the 19th.
  SetToday(Day(2026, 12, 18), hours{23});
  auto pc = Make();
  pc->ClearPoint();
  EXPECT_EQ(prefs->get_string("date_last_played"), "12/18/2026 00:00:00");
  // The exact text fixes the file format: keys in sorted order, not the catalogue's order, no
  // spaces, and a closing newline.
  EXPECT_EQ(test::TempDir::read(dir / "weekscore.json"), "{\"BR008\":0,\"EN001\":0,\"EN002\":0}\n");
  EXPECT_EQ(test::TempDir::read(dir / "monthscore.json"), "{\"BR008\":0,\"EN001\":0,\"EN002\":0}\n");
  EXPECT_FALSE(prefs->has_key("3SongsPerDay"));  // zero days since "today": not touched
}

TEST_F(PlayerCenterTest, SameDayResetsOnlyThePeriodWhoseTotalIsZeroOrFileIsMissing) {
  Returning(Day(2026, 12, 16));
  SetToday(Day(2026, 12, 16));
  // One trigger for each period: the week has its file but a total of 0, the month has its total
  // of 500 but no file. Both must be changed before Make, which reads the totals.
  secure->set_int("weekTotalPoint", 0);
  std::filesystem::remove(dir / "monthscore.json");
  auto pc = Make();
  pc->ClearPoint();
  EXPECT_EQ(*ranking.ReadScore("weekscore"), catalogue.EmptyDictionary());
  EXPECT_EQ(*ranking.ReadScore("monthscore"), catalogue.EmptyDictionary());
  EXPECT_EQ(pc->MonthTotalPoint(), 0);
  EXPECT_EQ(prefs->get_int("3SongsPerDay"), 2);
}

TEST_F(PlayerCenterTest, StoredDateThatIsNotADateKeepsTheTotalsAndIsReplaced) {
  // These fail for different reasons, among them a year-first order, a month 13 and a 30 February.
  // A date that exists but cannot be read is handled unlike a missing one, which resets both
  // periods.
  for (const char* bad : {"yesterday", "2026-12-16", "13/01/2026 00:00:00", "02/30/2026 00:00:00", ""}) {
    SCOPED_TRACE(bad);
    Returning(Day(2026, 12, 16));
    prefs->set_string("date_last_played", bad);
    SetToday(Day(2026, 12, 21));  // a Monday: a real gap of a day would reset the week
    auto pc = Make();
    test::LogCapture log;
    pc->ClearPoint();
    EXPECT_TRUE(log.contains("date_last_played 不是日期")) << log.text();
    EXPECT_EQ(pc->WeekTotalPoint(), 300);
    EXPECT_EQ(pc->MonthTotalPoint(), 500);
    EXPECT_EQ(prefs->get_int("3SongsPerDay"), 2);
    EXPECT_EQ(prefs->get_string("date_last_played"), "12/21/2026 00:00:00");
  }
}

TEST_F(PlayerCenterTest, CorruptPeriodFileIsSetAsideAndThatPeriodStartsAgain) {
  Returning(Day(2026, 12, 16));
  // Valid JSON cut short, on the same day and with a non-zero total, so the damaged file is the
  // one possible cause of the week's reset.
  dir.write("weekscore.json", "{\"EN001\": 3");
  SetToday(Day(2026, 12, 16));
  auto pc = Make();
  test::LogCapture log;
  pc->ClearPoint();
  EXPECT_TRUE(log.contains("weekscore.json 无法使用")) << log.text();
  // The damaged text is kept beside the new file under an added ".corrupt", byte for byte.
  EXPECT_EQ(test::TempDir::read(dir / "weekscore.json.corrupt"), "{\"EN001\": 3");
  EXPECT_EQ(*ranking.ReadScore("weekscore"), catalogue.EmptyDictionary());
  EXPECT_EQ(pc->WeekTotalPoint(), 0);
  EXPECT_EQ(pc->MonthTotalPoint(), 500);
}

TEST(PlayerCenterDate, FormatAndParseRoundTrip) {
  EXPECT_EQ(PlayerCenter::FormatDate(Day(2026, 1, 5)), "01/05/2026 00:00:00");
  EXPECT_EQ(PlayerCenter::ParseDate("01/05/2026 00:00:00"), Day(2026, 1, 5));
  // The time of day is checked but then dropped; the result is the day alone.
  EXPECT_EQ(PlayerCenter::ParseDate("02/29/2024 13:04:05"), Day(2024, 2, 29));
  // The form is strict: two-digit month and day, slashes, a time part with hours below 24, a date
  // that exists, and nothing after it. 2025 is not a leap year, so 29 February fails there while
  // 2024 passes above.
  for (const char* bad : {"1/5/2026 00:00:00", "01/05/2026", "01/05/2026 24:00:00", "02/29/2025 00:00:00",
                          "01-05-2026 00:00:00", "01/05/2026 00:00:00 "})
    EXPECT_FALSE(PlayerCenter::ParseDate(bad)) << bad;
}

TEST_F(PlayerCenterTest, JumpToRateEndsAfterOneFrame) {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  auto pc = Make();
  engine::Node& button = engine.scene().create("rate");
  engine::RoutineId id = button.start_routine(pc->JumpToRate());
  // The routine is still alive right after it starts, so it waits at least once before ending
  // within the two frames below.
  EXPECT_TRUE(engine.routines().running(id));
  engine.run_frames(2);
  EXPECT_FALSE(engine.routines().running(id));
}

}  // namespace
}  // namespace cadenza
