// The ranking panel in the real hall scene, with the pack's board file, flags and language
// table, a real preference store in a temporary folder and a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/hall/avatar_list.hpp"
#include "src/hall/country_list.hpp"
#include "src/hall/ranking_list.hpp"
#include "src/leaderboard/ranking_rows.hpp"
#include "src/hall/ranking_ui_item.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/blocked_words/blocked_words_controller.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/player/player_center.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/core/static_utlis.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/src/hall/hall_fixture.hpp"

namespace cadenza {
namespace {

using namespace std::chrono;
using Ostrel::Excel2Json::Export::TableHelper;

// Opens the hall scene on its ranking tab and checks what the panel shows and stores. The fixture
// fixes the date, language and data folder, holds back cover answers and records reported events,
// and OpenRanking() returns the live panel. Tests then act through its tabs, buttons and input
// field and compare rows, the player's own card and the stores. Several managers are shared by the
// whole process, so the fixture clears or restores them around each test.
const std::filesystem::path kPack = std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack";

struct RankingPanelTest : test::HallFixture {
  engine::Assets assets{kPack};
  engine::TweenManager tweens;
  std::unique_ptr<LanguageManager> lang;
  // Read before the constructor body points the data folder at the temporary one, so the
  // destructor can put the old value back.
  std::filesystem::path previousDataDir = engine::DataDir::current();
  std::map<std::string, std::vector<HallServices::CoverDone>> covers;  // held cover answers
  std::vector<std::string> events;

  RankingPanelTest() : HallFixture("Classical") {
    engine::DataDir::set_current(dir.path());
    // Sunday 20 December 2026.
    StaticUtlis::SetClock([] { return TimePoint{sys_days{year{2026} / December / 20} + hours{12}}; });
    // The ranking manager outlives a single test. Without clearing these fields a test would begin
    // with the boards, failure mark or player data of the one before it.
    auto& data = RankingDataManager::Instance();
    data.rankingList.clear();
    data.boardsFailed = false;
    data.selfInfo = {};
    TableHelper::Reset();
    TableHelper::SetResourceRoot((kPack / "resources").string());
    LanguageHooks hooks;
    hooks.DeviceLanguage = [] { return std::string("English"); };
    lang = std::make_unique<LanguageManager>(std::move(hooks));
    // Keeps the answer for each cover instead of giving it, so a test decides when a cover arrives
    // and in which order. The finishing callback still runs at once, so nothing waiting on it is
    // held up.
    HallServices::hooks.loadCover = [this](const std::string& id, HallServices::CoverDone done,
                                           std::function<void()> fin) {
      covers[id].push_back(std::move(done));
      if (fin) fin();
    };
    // Records the event's name and its first key and value, as in "ranking:action=name_click".
    // Later pairs are left out, and a list of fewer than two entries leaves nothing after the
    // colon.
    PlayServices::hooks.dotEvent = [this](const std::string& e, const std::vector<std::string>& kv) {
      events.push_back(e + ":" + (kv.size() > 1 ? kv[0] + "=" + kv[1] : ""));
    };
    BlockedWordsController::ResetInstance();
  }
  ~RankingPanelTest() override {
    PlayServices::ResetDefaults();
    BlockedWordsController::ResetInstance();
    lang.reset();
    TableHelper::Reset();
    // An empty function takes the fixed date away again, so tests that follow do not run in
    // December 2026.
    StaticUtlis::SetClock({});
    engine::DataDir::set_current(previousDataDir);
  }

  // The hall with its ranking tab chosen (the hall's list has started the board build).
  RankingList& OpenRanking() {
    OpenHall();
    eng.find_component<TabPanel>()->SwitchPanel("ranking");
    eng.step();
    EXPECT_NE(RankingList::instance, nullptr);
    return *RankingList::instance;
  }
  // Rows on screen, in list order.
  std::vector<RankingUIItem*> Shown(RankingList& panel) {
    std::vector<RankingUIItem*> out;
    // The list reuses its elements, so they need not come in board order, hence the sort by
    // ranking. Elements whose component is not a ranking row are passed over.
    for (UIListElement* e : panel.uiList->GetRendererElements())
      if (auto* r = dynamic_cast<RankingUIItem*>(e->Com)) out.push_back(r);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->info.ranking < b->info.ranking; });
    return out;
  }
  // Steps the engine and the tweens together, 1/60 s for each frame. The tweens are driven by
  // hand, so a test can also move the slides alone and by exact amounts.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      eng.step();
      tweens.step(1.0f / 60);
    }
  }
};

TEST_F(RankingPanelTest, AllBoardShowsAHundredRowsMedalsFlagsAndThePlayersStanding) {
  RankingList& panel = OpenRanking();
  EXPECT_EQ(panel.listType, "All");
  ASSERT_EQ(panel.RankingInfos.size(), 100u) << "a fresh player is below the first 100 of 150";
  EXPECT_EQ(panel.title->node().get_component<engine::Text>()->text, "Global Leaderboard");
  auto rows = Shown(panel);
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0]->info.ranking, 1);
  EXPECT_TRUE(rows[0]->top3->node().active_self());
  EXPECT_EQ(rows[0]->top3->sprite.texture, "res:22排行-切图/前三/no1");
  // The first three places show a medal instead of a number; from the fourth on, the medal is
  // hidden and the number appears.
  EXPECT_FALSE(rows[0]->rankingText->node().active_self());
  EXPECT_EQ(rows[2]->top3->sprite.texture, "res:22排行-切图/前三/no3");
  EXPECT_FALSE(rows[3]->top3->node().active_self());
  EXPECT_EQ(rows[3]->rankingText->text, "4");
  EXPECT_EQ(rows[0]->score->text, std::to_string(panel.RankingInfos[0].totalPoint));
  EXPECT_EQ(rows[0]->country->sprite.texture, "res:22排行-切图/国旗/" + panel.RankingInfos[0].country);
  EXPECT_FALSE(rows[0]->vipElements[0].get()->active_self()) << "board entries are not highlighted";
  // The player's fixed row: the estimate for 0 points, highlighted.
  RankingUIItem& self = *panel.selfUnit;
  // The player is not among the hundred rows, so the card shows an estimated percentage where a
  // listed player would have a rank.
  EXPECT_EQ(self.rankingText->text, "100%");
  EXPECT_EQ(self.username->text, RankingDataManager::DefaultUserName(RankingDataManager::UserId()));
  EXPECT_TRUE(self.vipElements[0].get()->active_self());
  // With no country chosen in the new store, the card falls back to this flag.
  EXPECT_EQ(self.country->sprite.texture, "res:22排行-切图/国旗/Aearth");
}

TEST_F(RankingPanelTest, WeekAndMonthTabsShowTheirBoardsAndTitles) {
  RankingList& panel = OpenRanking();
  // The points have to be stored before PlayerCenter is created, because it reads them then.
  engine::Storage::secure().set_int("weekTotalPoint", 4500);
  PlayerCenter center;  // reads the stored points
  panel.ClickPanel("Week");
  // The fixed date is a Sunday and ends its week, which therefore runs from Monday the 14th to the
  // 20th.
  EXPECT_EQ(panel.title->node().get_component<engine::Text>()->text, "12/14/2026-12/20/2026");
  ASSERT_FALSE(panel.WeekRankingInfos.empty());
  int selfRow = -1;
  for (std::size_t i = 0; i < panel.WeekRankingInfos.size(); ++i)
    if (panel.WeekRankingInfos[i].userId == panel.selfInfo.userId) selfRow = static_cast<int>(i);
  ASSERT_GE(selfRow, 0) << "4500 week points place the player on the week board";
  // On this tab the player's totalPoint carries the week's points, so the card shows 4500 and not
  // an overall total.
  EXPECT_EQ(panel.selfInfo.totalPoint, 4500);
  EXPECT_EQ(panel.selfUnit->score->text, "4500");
  // Rows show the week points.
  auto rows = Shown(panel);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0]->score->text, std::to_string(panel.WeekRankingInfos[0].weekPoint));

  panel.ClickPanel("Month");
  EXPECT_EQ(panel.title->node().get_component<engine::Text>()->text, "December");
  EXPECT_FALSE(panel.MonthRankingInfos.empty());
  // No tab is clicked after the switch: the title already on screen has to follow the language by
  // itself.
  lang->SetLanguageType(EnumLanguageType::Chinese);
  EXPECT_EQ(panel.title->node().get_component<engine::Text>()->text, "12月");
}

TEST_F(RankingPanelTest, LoadingUntilTheBoardsAreBuiltThenTheBoard) {
  // The hall's list has not built the boards: the panel waits, polling every 0.5 s.
  GameManager::Instance()->downloadRankingList = true;
  RankingList& panel = OpenRanking();
  EXPECT_TRUE(panel.loadingobj.get()->active_self());
  EXPECT_TRUE(panel.RankingInfos.empty());
  // Taken while one build is already waiting, so two more clicks must leave the count as it is.
  const std::size_t waiting = eng.routines().count();
  panel.ClickPanel("Week");
  panel.ClickPanel("Week");
  EXPECT_EQ(eng.routines().count(), waiting) << "each build replaces the one still waiting";
  // The test starts the build the hall did not. It finishes within the call, so the result can be
  // checked without running a frame.
  auto task = RankingDataManager::Instance().DownloadRankingList();
  ASSERT_TRUE(task.done() && task.result().ok());
  // Forty frames of 1/60 s come to about 0.67 s, longer than one polling interval of 0.5 s.
  Frames(40);
  EXPECT_FALSE(panel.loadingobj.get()->active_self());
  // The last tab clicked while waiting is the one that gets shown, not the All board the panel
  // opened with.
  EXPECT_EQ(panel.listType, "Week");
  EXPECT_FALSE(panel.WeekRankingInfos.empty());
}

TEST_F(RankingPanelTest, BoardsThatCannotBeBuiltShowAMessageNotEndlessLoading) {
  // Set before the hall opens, this keeps its list from building the boards, so the panel is still
  // waiting when the failure is marked.
  GameManager::Instance()->downloadRankingList = true;
  RankingList& panel = OpenRanking();
  EXPECT_TRUE(panel.loadingobj.get()->active_self());
  // Marked while the panel is waiting, so it is the next poll that has to notice it and swap the
  // loading sign for the message.
  RankingDataManager::Instance().boardsFailed = true;
  Frames(40);
  EXPECT_FALSE(panel.loadingobj.get()->active_self());
  ASSERT_TRUE(panel.emptyobj.get()->active_self());
  auto* message = panel.emptyobj.get()->get_component_in_children<engine::Text>();
  EXPECT_EQ(message->text, "The leaderboard cannot be shown right now");
}

TEST_F(RankingPanelTest, RenamingMasksBlockedWordsAndBlankNamesChangeNothing) {
  RankingList& panel = OpenRanking();
  BlockedWordsController::Instance()->InitWords("foo\nbar");
  RankingUIItem& card = *panel.selfUnit;
  EXPECT_TRUE(card.forUserName->node().active_self()) << "first-use hint";
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The cases build on each other: a blank entry must leave the name stored by the case before it.
  // In "xfooyfoo" each "foo" turns into three stars, giving "x***y***", which the three spaces
  // then leave alone.
  const Case cases[] = {{"xfooyfoo", "x***y***"}, {"   ", "x***y***"}, {"Lua", "Lua"}, {"", "Lua"}};
  for (const auto& c : cases) {
    card.nameInput->set_text(c.typed);
    card.nameInput->deactivate();
    card.EditName(*card.nameInput);
    EXPECT_EQ(engine::Storage::secure().get_string("userName"), c.stored) << c.typed;
    // The store and the panel's own copy must agree after each edit, as the rows are drawn from
    // the copy.
    EXPECT_EQ(panel.selfInfo.userName, c.stored) << c.typed;
  }
  // The hint is for first use only, so it goes after an edit, and the stored marks remember that
  // the name was clicked.
  EXPECT_FALSE(card.forUserName->node().active_self());
  EXPECT_EQ(engine::Storage::prefs().get_int("click_edit_username"), 1);
  EXPECT_EQ(engine::Storage::prefs().get_int("if_click_edit"), 1);
  EXPECT_NE(std::find(events.begin(), events.end(), "ranking:action=name_click"), events.end());
  // The rebuilt board carries the new name on the player's row.
  EXPECT_EQ(card.username->text, "Lua");
}

TEST_F(RankingPanelTest, CountryPickerHasLetterHeadingsAndAnIndexAndSetsTheCountry) {
  RankingList& panel = OpenRanking();
  ASSERT_FALSE(panel.countryName.empty());
  EXPECT_EQ(panel.countryName[0], "A");
  EXPECT_FALSE(panel.clistObj.get()->active_self());
  std::size_t headings = 0;
  // Headings and countries share one list, and an entry of a single character is a heading.
  for (const auto& e : panel.countryName) headings += e.size() == 1;
  ASSERT_EQ(panel.indexButtons.size(), 26u);
  // Letters without countries (before the last letter that has some) are greyed.
  const char last = panel.countryName[panel.countryName.size() - 1][0];
  for (std::size_t j = 0; j < 26; ++j) {
    const std::string letter(1, static_cast<char>('A' + j));
    const bool has = std::find(panel.countryName.begin(), panel.countryName.end(), letter) != panel.countryName.end();
    auto* label = panel.indexButtons[j]->node().get_component_in_children<engine::Text>();
    EXPECT_EQ(label->text, letter);
    // Full strength is expected for a letter with a heading and for one past the last heading; a
    // gap in between is drawn at half strength.
    EXPECT_EQ(label->color.a, has || letter[0] > last ? 1.0f : 0.5f) << letter;
  }
  EXPECT_GE(headings, 20u);

  RankingUIItem& card = *panel.selfUnit;
  card.countryBtn->on_click.invoke();
  ASSERT_TRUE(panel.clistObj.get()->active_self());
  EXPECT_NE(std::find(events.begin(), events.end(), "ranking:action=nationality_click"), events.end());
  EXPECT_EQ(engine::Storage::prefs().get_int("click_edit_country"), 1);
  eng.step();
  // The position in countryName is also the row's index in the list, so it can be compared with
  // CurIndex() after the jump.
  const auto bIndex = std::find(panel.countryName.begin(), panel.countryName.end(), "B") - panel.countryName.begin();
  // Button 1 is the letter B, as the buttons run from A at 0.
  panel.indexButtons[1]->on_click.invoke();
  eng.step();
  UIList& list = *panel.clist->uiList;
  EXPECT_EQ(list.CurIndex(), bIndex);
  // A tap on the heading does nothing; a tap on the country below it takes it.
  for (UIListElement* e : list.GetRendererElements()) {
    auto* unit = dynamic_cast<CountryUnit*>(e->Com);
    if (unit && e->Index == bIndex) {
      unit->button->on_click.invoke();
      EXPECT_TRUE(panel.clistObj.get()->active_self()) << "a heading";
    }
  }
  // A second pass, so that the heading's tap is checked before the country's tap closes the
  // picker. If the row were not on show, nothing would be tapped and the checks below would fail.
  for (UIListElement* e : list.GetRendererElements()) {
    auto* unit = dynamic_cast<CountryUnit*>(e->Com);
    if (unit && e->Index == bIndex + 1) unit->button->on_click.invoke();
  }
  const std::string chosen = panel.countryName[static_cast<std::size_t>(bIndex + 1)];
  EXPECT_FALSE(panel.clistObj.get()->active_self());
  EXPECT_EQ(engine::Storage::secure().get_string("rankingCountry"), chosen);
  EXPECT_EQ(panel.selfInfo.country, chosen);
  EXPECT_EQ(card.country->sprite.texture, "res:22排行-切图/国旗/" + chosen);
}

TEST_F(RankingPanelTest, AvatarButtonOpensThePickerWhichSetsTheAvatar) {
  // The song ids must be in place before the panel opens, because it takes its avatar choices from
  // this list.
  auto center = std::make_unique<MusicCenter>();
  center->searchMusicInfoList = {"EN001", "EN002", "EN003"};
  GameManager::Instance()->musicCenter = std::move(center);
  RankingList& panel = OpenRanking();
  EXPECT_EQ(panel.avatarId, (std::vector<std::string>{"EN001", "EN002", "EN003"}));
  panel.selfUnit->avatarBtn->on_click.invoke();
  ASSERT_TRUE(panel.alistObj.get()->active_self());
  eng.step();
  AvatarUnit* second = nullptr;
  // Index 1 is the second choice, EN002; if no such row is on show, the pointer stays null and the
  // assertion stops the test.
  for (UIListElement* e : panel.alist->uiList->GetRendererElements())
    if (e->Index == 1) second = dynamic_cast<AvatarUnit*>(e->Com);
  ASSERT_NE(second, nullptr);
  second->button->on_click.invoke();
  EXPECT_FALSE(panel.alistObj.get()->active_self());
  EXPECT_EQ(engine::Storage::secure().get_string("rankingAvatar"), "EN002");
  EXPECT_EQ(panel.selfInfo.head, "EN002");
}

TEST_F(RankingPanelTest, ARecycledRowDropsTheLateCoverOfItsEarlierEntry) {
  RankingList& panel = OpenRanking();
  RankingUIItem& row = *Shown(panel).at(0);
  RankingInfo a = panel.RankingInfos[0], b = panel.RankingInfos[1];
  a.head = "EN001";
  b.head = "EN002";
  // Opening the panel may already have asked for covers, so the list is emptied to leave just the
  // requests made below.
  covers.clear();
  row.Init(a);
  row.Init(b);  // recycled for another entry before the first cover came
  auto cover = [](const std::string& id) {
    CoverTexture t;
    t.name = id;
    t.sprite.texture = "file:" + id;
    return t;
  };
  ASSERT_EQ(covers["EN001"].size(), 1u);
  // The answer for the first entry comes after the row has moved on to the second, so it must be
  // dropped and the placeholder stay. The second answer matches what the row now shows and is
  // taken.
  covers["EN001"][0](cover("EN001"));
  EXPECT_EQ(row.avatar->sprite.texture, RankingUIItem::kNoAvatar);
  covers["EN002"][0](cover("EN002"));
  EXPECT_EQ(row.avatar->sprite.texture, "file:EN002");
}

TEST_F(RankingPanelTest, RowsSlideInOneAfterAnother) {
  RankingList& panel = OpenRanking();
  RankingUIItem& row = *Shown(panel).at(0);
  auto& rt = engine::rect_transform_of(row.node());
  // Lets the slides from opening finish, so the position read next is the row's resting place.
  Frames(60);
  const float target = rt.anchored_position().x;
  row.Play(2);  // starts after 2 × 0.05 s, lasts 0.25 s
  EXPECT_EQ(rt.anchored_position().x, row.posx);
  // At 0.09 s the delay of 0.1 s is not over, so the row has not moved.
  tweens.step(0.09f);
  EXPECT_EQ(rt.anchored_position().x, row.posx);
  // Now 0.22 s in, 0.12 s into a slide of 0.25 s, so the row is strictly between start and rest.
  // The last step brings it to 0.42 s, past the end at 0.35 s.
  tweens.step(0.13f);
  EXPECT_GT(rt.anchored_position().x, target);
  EXPECT_LT(rt.anchored_position().x, row.posx);
  tweens.step(0.2f);
  EXPECT_EQ(rt.anchored_position().x, target);

  // Rows the list opens while scrolling start their slide as they appear.
  panel.uiList->JumpToIndex(50);
  panel.uiList->RefreshItem();
  int opened = 0;
  for (RankingUIItem* r : Shown(panel)) {
    // Rows left from before the jump may still be listed; they are skipped because only newly
    // opened ones stand at the start. No tween step has run since the jump, so those have not
    // moved yet.
    if (r->info.ranking < 50) continue;
    EXPECT_EQ(engine::rect_transform_of(r->node()).anchored_position().x, r->posx) << r->info.ranking;
    ++opened;
  }
  // Guards against the loop passing because it found no new rows to check.
  EXPECT_GT(opened, 3);
}

}  // namespace
}  // namespace cadenza
